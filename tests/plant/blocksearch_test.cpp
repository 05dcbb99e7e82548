/*
 * Writes blocks telegram by telegram into a real message log and reads them back from the place an
 * event would name. log() returns a telegram with its position word filled in, and these positions
 * and times become the arguments of the search, so the telegrams have to be logged before the
 * search is called. A block comes back valid when its start fits the event, enough data bytes
 * follow, and an end with the block's number and the right byte sum lies before the completing
 * reply. The tests of refused blocks break one of these conditions and expect valid to be false.
 */
#include "shared/plant/blocksearch.h"

#include "shared/link/eventfiles.h"
#include "shared/plant/blockwatch.h"
#include "tests/plant/blocklog.h"
#include "tests/support/capturedwarnings.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace blocktest;

namespace {

constexpr uint8_t zone = 3;
constexpr uint8_t cc = 0;
// 261 in decimal, the number the warning test looks for as text. The two bytes differ, so reading
// them in the wrong order would show there.
constexpr uint16_t blockid = 0x0105;

// The start and the completing reply of a block as logged.
struct Logged {
    // Both telegrams are kept as log() gives them back, because the search needs the offsets taken
    // from their position words.
    canmsg20 start;
    canmsg20 reply;
};

class BlockSearchTest : public BlockLogTest {
  protected:
    // Logs a start announcing `announced` bytes, data telegrams carrying `chunks`, an end with
    // `sum` and the gateway's reply 33, one record a second from 16:10 on, with a telegram of
    // another zone before the start.
    Logged logBlock(uint8_t announced, const std::vector<std::vector<uint8_t>>& chunks,
                    uint16_t sum, uint8_t kind = 49) {
        // With three chunks the records are stamped 16:10:00 to 16:10:06 and, at 32 bytes a
        // record, lie at offsets 0 to 192: the other zone's telegram at 0, the start at 32, the
        // data at 64, 96 and 128, the end at 160 and the reply at 192.
        int second = 0;
        log(maketelegram(1, 0, 255, 71, {2}), at(16, 10, second++));
        Logged logged;
        logged.start = log(start(zone, cc, blockid, kind, announced), at(16, 10, second++));
        for (const std::vector<uint8_t>& chunk : chunks)
            log(data(zone, cc, chunk), at(16, 10, second++));
        log(end(zone, cc, blockid, sum), at(16, 10, second++));
        logged.reply = log(reply(zone, cc, blockid, 33), at(16, 10, second));
        return logged;
    }

    // The start is given by its hour and its offset: at(16, 0) picks the log file although the
    // start was logged at 16:10, and the offset finds the record in it. The completion needs its
    // exact time, since records stamped after it no longer count.
    blockrecord search(const Logged& logged, uint8_t kind = 49,
                       uint16_t address = makeDeviceId(zone, cc)) {
        return searcher.searchevent(kind, address, logged.reply.time, logOffsetOf(logged.reply),
                                    at(16, 0), logOffsetOf(logged.start));
    }

    BlockSearch searcher{dir.dataDir()};
};

// Copies as many bytes as the block claims. In a block that is not valid, length can still be the
// announced count, so the copy may then hold bytes that were never received.
std::vector<uint8_t> dataOf(const blockrecord& block) {
    return std::vector<uint8_t>(block.data, block.data + block.length);
}

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> all;
    for (const auto& c : chunks)
        all.insert(all.end(), c.begin(), c.end());
    return all;
}

// The last data telegram carries five bytes, so 10 + 10 + 5 makes the announced 25. The rest of
// the data array has to be zero, so that nothing stray lies behind length.
TEST_F(BlockSearchTest, ReassemblesTheBlockFromItsDataTelegrams) {
    const std::vector<std::vector<uint8_t>> chunks{counting(10), counting(10, 80), counting(5, 3)};
    const std::vector<uint8_t> bytes = joined(chunks);
    const blockrecord block = search(logBlock(25, chunks, byteSum(bytes)));
    EXPECT_TRUE(block.valid);
    EXPECT_EQ(block.kind, 49);
    EXPECT_EQ(block.zone, zone);
    EXPECT_EQ(block.address, 0);
    EXPECT_EQ(block.length, 25);
    EXPECT_EQ(dataOf(block), bytes);
    EXPECT_TRUE(
        std::all_of(block.data + 25, std::end(block.data), [](uint8_t b) { return b == 0; }));
}

// Blocks as central controls send them, and whether the PC takes them.
TEST_F(BlockSearchTest, KeepsAndSumsOnlyTheAnnouncedBytes) {
    // The log holds 30 data bytes while 25 are announced. The first 25 sum to 325 + 1115 + 85 =
    // 1525 and all 30 to 1785, so an end carrying 1785 has to be refused although it fits what was
    // on the line.
    const std::vector<std::vector<uint8_t>> full{counting(10), counting(10, 80), counting(10, 3)};
    const std::vector<uint8_t> all = joined(full);
    const std::vector<uint8_t> first25(all.begin(), all.begin() + 25);
    // The 255-byte case logs 26 chunks of ten, 260 bytes, of which the last five are padding. Its
    // sum is 25 times 325 plus 75, which is 8200 and still fits the 16-bit checksum.
    const struct {
        const char* what;
        uint8_t announced;
        std::vector<std::vector<uint8_t>> chunks;
        uint16_t sum;
        bool valid;
        // The bytes expected at the front of the data, also where the block is not valid: the
        // short case keeps the 24 that came. The 255-byte case leaves this empty because its bytes
        // are not compared.
        std::vector<uint8_t> kept;
    } cases[] = {
        {"padding past the announced bytes", 25, full, byteSum(first25), true, first25},
        {"padding summed into the checksum", 25, full, byteSum(all), false, first25},
        {"fewer bytes than announced",
         25,
         {counting(10), counting(10, 80), counting(4, 3)},
         byteSum(joined({counting(10), counting(10, 80), counting(4, 3)})),
         false,
         joined({counting(10), counting(10, 80), counting(4, 3)})},
        {"wrong checksum", 25, full, static_cast<uint16_t>(byteSum(first25) + 1), false, first25},
        {"empty block", 0, {}, 0, true, {}},
        {"255 bytes",
         255,
         {counting(10), counting(10), counting(10), counting(10), counting(10), counting(10),
          counting(10), counting(10), counting(10), counting(10), counting(10), counting(10),
          counting(10), counting(10), counting(10), counting(10), counting(10), counting(10),
          counting(10), counting(10), counting(10), counting(10), counting(10), counting(10),
          counting(10), counting(10)},
         static_cast<uint16_t>(byteSum(counting(10)) * 25 + byteSum(counting(5))),
         true,
         {}},
    };
    int minute = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps the earlier cases' telegrams out of the log, and the start
        // is then the first record of its file.
        const TestDataDir fresh;
        CanLogWriter freshWriter(fresh.dataDir());
        // Takes the telegram by value, so the position word is filled into the copy, and it is
        // this copy that the offsets must be read from.
        const auto put = [&](canmsg20 m, int second) {
            m.time = at(16, minute, second);
            EXPECT_EQ(freshWriter.writecanlog(m), ZvResult::Done);
            return m;
        };
        int second = 0;
        const canmsg20 s = put(start(zone, cc, blockid, 49, c.announced), second++);
        for (const auto& chunk : c.chunks)
            put(data(zone, cc, chunk), second++);
        put(end(zone, cc, blockid, c.sum), second++);
        const canmsg20 r = put(reply(zone, cc, blockid, 33), second);
        BlockSearch own(fresh.dataDir());
        const blockrecord block = own.searchevent(49, makeDeviceId(zone, cc), r.time,
                                                  logOffsetOf(r), at(16), logOffsetOf(s));
        EXPECT_EQ(block.valid, c.valid);
        // The length is the announced count even when fewer bytes came or the checksum is wrong,
        // so it cannot stand in for valid.
        EXPECT_EQ(block.length, c.announced);
        if (c.announced != 255) {
            EXPECT_EQ(std::vector<uint8_t>(block.data, block.data + c.kept.size()), c.kept);
        }
        ++minute;
    }
}

// A block that an event announced and that is not read back is told with its number and why;
// a start announcing more bytes than the PC holds is not read by the low byte of its count.
TEST_F(BlockSearchTest, BlockThatIsNotReadBackIsReportedWithItsNumberAndWhy) {
    std::vector<std::vector<uint8_t>> thirty(30, counting(10));
    const std::vector<uint8_t> all = joined(thirty);
    // 300 is 0x012C and its low byte 0x2C is 44. The end carries the sum of exactly these 44
    // bytes, so a reader that looked at the low byte alone would find a block that adds up.
    const std::vector<uint8_t> first44(all.begin(), all.begin() + 44);
    // start() takes the count as one byte and writes 0 as the high byte, so a count above 255 has
    // to be patched in afterwards.
    canmsg20 long300 = start(zone, cc, blockid, 49, 44);
    long300.data[4] = 1; // 300 = 0x012C bytes
    // In the case with data of another kind the end sums all twelve bytes, but nine came in
    // telegrams that do not count, which leaves three. The reason told must then be the missing
    // bytes and not the checksum.
    const struct {
        const char* what;
        canmsg20 start;
        std::vector<canmsg20> data;
        uint16_t sum;
        const char* why;
    } cases[] = {
        {"more bytes announced than the PC holds", long300,
         [&] {
             std::vector<canmsg20> d;
             for (const auto& chunk : thirty)
                 d.push_back(data(zone, cc, chunk));
             return d;
         }(),
         byteSum(first44), "more data bytes announced"},
        {"data of another kind",
         start(zone, cc, blockid, 49, 12),
         {data(zone, cc, counting(9), canKindBlockDataWithReceiver),
          data(zone, cc, counting(3, 60))},
         byteSum(joined({counting(9), counting(3, 60)})),
         "fewer data bytes"},
        {"wrong checksum",
         start(zone, cc, blockid, 49, 12),
         {data(zone, cc, counting(10)), data(zone, cc, counting(2, 60))},
         static_cast<uint16_t>(byteSum(joined({counting(10), counting(2, 60)})) + 1),
         "checksum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TestDataDir fresh;
        CanLogWriter freshWriter(fresh.dataDir());
        int second = 0;
        // Stamps the records one second apart. The longest case has 33 of them, so the seconds
        // stay below 60, as a valid time needs.
        const auto put = [&](canmsg20 m) {
            m.time = at(16, 10, second++);
            EXPECT_EQ(freshWriter.writecanlog(m), ZvResult::Done);
            return m;
        };
        const canmsg20 s = put(c.start);
        for (const canmsg20& d : c.data)
            put(d);
        put(end(zone, cc, blockid, c.sum));
        const canmsg20 r = put(reply(zone, cc, blockid, 33));
        const CapturedWarnings warnings("zelva.plant");
        BlockSearch own(fresh.dataDir());
        EXPECT_FALSE(own.searchevent(49, makeDeviceId(zone, cc), r.time, logOffsetOf(r), at(16),
                                     logOffsetOf(s))
                         .valid);
        // One failed search gives one warning, not one for each passed-over record. The assertion
        // also guards the indexing below.
        ASSERT_EQ(warnings.messages().size(), 1);
        EXPECT_TRUE(warnings.messages()[0].contains("block 261 of zone 3 from device 0"))
            << warnings.messages()[0].toStdString();
        EXPECT_TRUE(warnings.messages()[0].contains(c.why)) << warnings.messages()[0].toStdString();
    }
}

// Each stray data telegram differs from the block's own in a single respect, so each filter is
// tested by itself. The sum covers the twelve real bytes, 325 + 87 = 412, and a single stray 99
// taken in would spoil both the bytes and the sum.
TEST_F(BlockSearchTest, PassesOverTelegramsThatAreNotPartOfTheBlock) {
    log(maketelegram(1, 0, 255, 71, {2}), at(16, 10, 0));
    const canmsg20 s = log(start(zone, cc, blockid, 50, 12), at(16, 10, 1));
    log(data(zone, cc, counting(10)), at(16, 10, 2));
    log(data(zone, 5, {99, 99}), at(16, 10, 3));                                // another sender
    log(data(4, cc, {99, 99}), at(16, 10, 3));                                  // another zone
    log(data(zone, cc, {99, 99}, canKindBlockDataWithReceiver), at(16, 10, 3)); // another kind
    log(data(zone, cc, {99, 99}, blocktransfer::dataKind, 7), at(16, 10, 3));   // to one device
    // An end matched by zone and sender alone would close the block here, two bytes short and with
    // the wrong sum.
    log(end(zone, cc, 0x0999, 1), at(16, 10, 4)); // end of another block
    log(data(zone, cc, counting(2, 40)), at(16, 10, 5));
    const std::vector<uint8_t> bytes = joined({counting(10), counting(2, 40)});
    log(end(zone, cc, blockid, byteSum(bytes)), at(16, 10, 6));
    const canmsg20 r = log(reply(zone, cc, blockid, 33), at(16, 10, 7));
    const blockrecord block = search({s, r}, 50);
    EXPECT_TRUE(block.valid);
    EXPECT_EQ(dataOf(block), bytes);
}

// The logged block is a good one with its start at offset 32, and each case changes one argument
// of the search. Offset 64 hits a whole record that is no start, 4096 lies behind the 160 bytes of
// the file, and 33 falls inside a record.
TEST_F(BlockSearchTest, StartThatDoesNotMatchTheEventGivesNoBlock) {
    const Logged logged = logBlock(10, {counting(10)}, byteSum(counting(10)));
    const struct {
        const char* what;
        uint8_t kind;
        uint16_t address;
        LogOffset startoffset;
        ZvDateTime starttime;
    } cases[] = {
        {"another kind", 50, makeDeviceId(zone, cc), logOffsetOf(logged.start), at(16)},
        {"another zone", 49, makeDeviceId(4, cc), logOffsetOf(logged.start), at(16)},
        {"another sender", 49, makeDeviceId(zone, 1), logOffsetOf(logged.start), at(16)},
        {"offset of a data telegram", 49, makeDeviceId(zone, cc), LogOffset{64}, at(16)},
        {"offset past the end", 49, makeDeviceId(zone, cc), LogOffset{4096}, at(16)},
        {"offset off the grid", 49, makeDeviceId(zone, cc), LogOffset{33}, at(16)},
        {"hour without a log file", 49, makeDeviceId(zone, cc), logOffsetOf(logged.start), at(15)},
    };
    for (const auto& c : cases) {
        const blockrecord block =
            searcher.searchevent(c.kind, c.address, logged.reply.time, logOffsetOf(logged.reply),
                                 c.starttime, c.startoffset);
        EXPECT_FALSE(block.valid) << c.what;
    }
}

// The log stops after 64 bytes. Offset 96 is where the reply would lie had the end and the reply
// been logged, so the search runs out of records before it reaches the completion.
TEST_F(BlockSearchTest, LogThatEndsBeforeTheEndTelegramGivesNoBlock) {
    const canmsg20 s = log(start(zone, cc, blockid, 49, 10), at(16, 10, 1));
    log(data(zone, cc, counting(10)), at(16, 10, 2));
    const blockrecord block = searcher.searchevent(49, makeDeviceId(zone, cc), at(16, 10, 3),
                                                   LogOffset{96}, at(16), logOffsetOf(s));
    EXPECT_FALSE(block.valid);
}

// The end has the right number and sum, and it is its place at offset 96, behind the reply at 64,
// that rules it out.
TEST_F(BlockSearchTest, EndTelegramLoggedAfterTheCompletionDoesNotCount) {
    const canmsg20 s = log(start(zone, cc, blockid, 49, 10), at(16, 10, 1));
    log(data(zone, cc, counting(10)), at(16, 10, 2));
    const canmsg20 r = log(reply(zone, cc, blockid, 33), at(16, 10, 3));
    log(end(zone, cc, blockid, byteSum(counting(10))), at(16, 10, 4));
    EXPECT_FALSE(search({s, r}).valid);
}

// In a later hour's file offsets start again at 0: a record there lies after the completion by
// its time alone, and the search ends instead of reading on to the end of the log.
TEST_F(BlockSearchTest, EndsAtTheFirstRecordStampedAfterTheCompletionInALaterHour) {
    // The fillers push the start to offset 640 and the reply to 672, while the data and the end
    // lie at 0 and 32 of the next file. Compared by offset alone, these two would seem to come
    // before the completion and make the block valid.
    for (int i = 0; i < 20; ++i)
        log(maketelegram(1, 0, 255, 71, {2}), at(16, 59, 0, i));
    const canmsg20 s = log(start(zone, cc, blockid, 49, 10), at(16, 59, 58));
    const canmsg20 r = log(reply(zone, cc, blockid, 33), at(16, 59, 59));
    log(data(zone, cc, counting(10)), at(17, 0, 1));
    log(end(zone, cc, blockid, byteSum(counting(10))), at(17, 0, 2));
    EXPECT_FALSE(search({s, r}).valid);
}

// The start's offset counts in the 16 o'clock file and the reply's in the 17 o'clock file, where
// the rest of the data is at 0, the end at 32 and the reply at 64.
TEST_F(BlockSearchTest, FollowsTheBlockIntoTheNextHoursFile) {
    const canmsg20 s = log(start(zone, cc, blockid, 49, 12), at(16, 59, 59));
    log(data(zone, cc, counting(10)), at(16, 59, 59, 500));
    log(data(zone, cc, counting(2, 9)), at(17, 0, 0, 100));
    const std::vector<uint8_t> bytes = joined({counting(10), counting(2, 9)});
    log(end(zone, cc, blockid, byteSum(bytes)), at(17, 0, 0, 200));
    const canmsg20 r = log(reply(zone, cc, blockid, 33), at(17, 0, 0, 300));
    const blockrecord block = searcher.searchevent(49, makeDeviceId(zone, cc), r.time,
                                                   logOffsetOf(r), at(16), logOffsetOf(s));
    EXPECT_TRUE(block.valid);
    EXPECT_EQ(dataOf(block), bytes);
}

// A record that fails its checks stays where it is for the plant link's reader: the search must
// end on it instead of asking again and again.
TEST_F(BlockSearchTest, DamagedRecordInTheBlockEndsTheSearchAsNotValid) {
    const Logged logged = logBlock(20, {counting(10), counting(10, 5)},
                                   byteSum(joined({counting(10), counting(10, 5)})));
    // Shows that the block is good before the damage, so the failure below can come from nothing
    // but the changed record.
    ASSERT_TRUE(search(logged).valid);
    QFile file(logPath(at(16)));
    // ReadWrite leaves the contents in place; opening with WriteOnly would empty the log.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const uint32_t wrongOffset = 4000;
    // Records 0 to 2 are the other zone's telegram, the start and the first data telegram. This
    // one lies at offset 96, and its first four bytes are made to say 4000.
    file.seek(3 * sizeof(canmsg20)); // the second data telegram
    file.write(reinterpret_cast<const char*>(&wrongOffset), sizeof wrongOffset);
    file.close();
    EXPECT_FALSE(search(logged).valid);
}

// The way the event processing and the setup editor's download reach a block: through the event
// that the watch wrote for it.
TEST_F(BlockSearchTest, FindsTheBlockOfTheEventTheWatchWrote) {
    EventFiles events(dir.dataDir());
    BlockWatch watch(events);
    // The bytes go up by 7 from 2, so the eleventh is 2 + 70 = 72, where the second data telegram
    // starts.
    const std::vector<uint8_t> bytes = counting(14, 2);
    int second = 0;
    // Each telegram is logged before the watch sees it, because the event can point back into the
    // log only by the positions log() fills in.
    for (canmsg20 m : {start(zone, cc, blockid, 96, 14), data(zone, cc, counting(10, 2)),
                       data(zone, cc, counting(4, 72)), end(zone, cc, blockid, byteSum(bytes)),
                       reply(zone, cc, blockid, 33)})
        watch.handlemessage(log(m, at(16, 20, second++)));
    const std::vector<event20> written = eventsOnFile(eventPath());
    ASSERT_EQ(written.size(), 1u);
    const blockrecord block = searcher.searchevent(written[0]);
    EXPECT_TRUE(block.valid);
    EXPECT_EQ(block.kind, 96);
    EXPECT_EQ(dataOf(block), bytes);

    event20 other = written[0];
    other.type = 15; // does not tell the block's kind
    EXPECT_FALSE(searcher.searchevent(other).valid);
}

} // namespace
