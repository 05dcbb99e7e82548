/*
 * Drives the station programmer, which sends the user names in blocks to the stations that
 * qualify, one step per tick. The fixture writes users, setup file and status records, has the
 * programmer collect from them, and then ticks it while moving a clock by hand, so that timeouts
 * of a minute take no real time. Two callbacks stand in for the block transfer: one takes a block
 * and the other reports how it went. The results are the blocks taken and the lines logged. One
 * test puts the real block sender in that place and reads the telegrams from the send file.
 */
#include "apps/setuped/stationprog.h"

#include "shared/link/sendfilename.h"
#include "shared/link/sendqueue.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvfe.h"
#include "shared/link/zvsetup.h"
#include "shared/model/statusfile.h"
#include "shared/services/language.h"
#include "tests/plant/blocklog.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace blocktest;
using namespace std::chrono_literals;

namespace {

// Upper byte of each station id here; station 5 has the id 0x0205.
constexpr uint8_t zone = 2;

class StationProgTest : public BlockLogTest {
  protected:
    void SetUp() override {
        // The base class goes first. The status files are reset before any test writes a record to
        // them.
        BlockLogTest::SetUp();
        ASSERT_EQ(status.resetstatusfiles(), ZvResult::Done);
        QObject::connect(&programmer, &StationProgrammer::line,
                         [this](const QString& text) { lines << text; });
    }

    // Users 0 to count - 1 get the targets 0x100 + i, so user 13 appears in a block as the bytes
    // 0, 1, 13.
    void addUsers(int count) {
        for (int i = 0; i < count; ++i) {
            user u = setupfile::defaultuser(static_cast<uint16_t>(i));
            u.valid = true;
            u.dest = 0x100 + i;
            u.name = QStringLiteral("User %1").arg(i).toStdU16String();
            users.setuser(i, u);
        }
    }
    // A station of the setup file with its firmware version in the second status record.
    void addStation(uint8_t address, uint32_t version, uint8_t typ = 23) {
        const uint16_t id = zone << 8 | address;
        ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), [&](IniDocument& setup) {
            zvdevice d;
            // Fields not set below stay filled with 0xFF bytes instead of zeros.
            std::memset(&d, 255, sizeof d);
            d.devnr = id;
            d.cc = 1;
            d.typ = typ;
            d.oben = 0;
            const QString section = setupfile::sectionname(1, zone, address);
            // The current count is the position of the new entry, so repeated calls append and the
            // stations keep the order in which the test adds them.
            setupfile::writedevindex(setup, section, setupfile::devindexcount(setup));
            setupfile::writedevice(setup, d);
        }));
        zvstatus2 s2{};
        s2.id = id;
        s2.version = version;
        ASSERT_EQ(status.writestatus2(s2), ZvResult::Done);
    }
    // Writes a whole status record with the other fields at 0; bit 0x02 of status2 is the busy
    // mark.
    void setBusy(uint8_t address, bool busy) {
        zvstatus s{};
        s.id = zone << 8 | address;
        s.status2 = busy ? 0x02 : 0;
        ASSERT_EQ(status.writestatus(s), ZvResult::Done);
    }
    // The setup file object ends with this call, so the programmer has to take what it needs from
    // the document here.
    void collect() {
        SystemSetupFile file(dir.dataDir());
        file.opensetup();
        programmer.CollectNames(file.document());
    }
    QStringList withoutTimes() const {
        QStringList out;
        // A line counts as stamped when it is longer than 19 characters and has a dot in third
        // place; then its first 19 characters go. The length is tested first, which keeps the
        // index valid.
        for (const QString& l : lines)
            out << (l.size() > 19 && l[2] == u'.' ? l.mid(19) : l);
        return out;
    }
    // Ticks until the run stops, the transfer answering each block with `answer`.
    void runToEnd(int maxTicks = 200) {
        // The limit ends the loop if a run hangs. 200 ticks of 50 ms are 10 seconds of test time,
        // too short for the sixty-second limit of a busy station.
        for (int i = 0; i < maxTicks && programmer.running(); ++i) {
            programmer.tick();
            now += 50ms;
        }
    }

    std::chrono::steady_clock::time_point now{};
    // The programmer is built from the users, the status and lambdas that use the members above
    // it. Members are initialised in the order of declaration, so these have to stay in front.
    StatusFiles status{dir.dataDir()};
    TSetup users{dir.dataDir(), TLanguage::instance()};
    std::vector<blockrecord> sent;
    std::vector<BlockSendStatus> answers; // taken one per block; Complete when none left
    bool refuseNext = false;
    BlockSendStatus current = BlockSendStatus::None;
    StationProgrammer programmer{users, status,
                                 [this](const blockrecord& b) {
                                     // Refuses a single block and does not record it, so sent
                                     // holds just the blocks that were taken.
                                     if (refuseNext) {
                                         refuseNext = false;
                                         return false;
                                     }
                                     sent.push_back(b);
                                     // The block is already in sent, so its size is the block's
                                     // number: the second block gets answers[1]. The result stays
                                     // in current until the next block is taken.
                                     current = answers.size() >= sent.size()
                                                   ? answers[sent.size() - 1]
                                                   : BlockSendStatus::Complete;
                                     return true;
                                 },
                                 [this] { return current; }, [this] { return now; }};
    QStringList lines;
};

TEST_F(StationProgTest, ThirtyNamesGoToTwoQualifyingStationsInThreeBlocksEach) {
    addUsers(30);
    // A valid user with a name but the target -1. The log below still counts 30 names, so this one
    // is left out.
    user noDest = setupfile::defaultuser(30);
    noDest.valid = true;
    noDest.dest = -1;
    noDest.name = u"Nobody";
    users.setuser(30, noDest);
    // The versions lie on both sides of the limits: 0x51001 and 0x06FFFF are accepted, 0x51000 and
    // 0x70000 are not.
    addStation(5, 0x51001);
    addStation(6, 0x51000); // too old
    addStation(7, 0x70000); // too new
    addStation(8, 0x06FFFF);
    addStation(9, 0x60000, 12); // a diverter: no station
    setBusy(5, false);
    setBusy(8, false);
    collect();
    runToEnd();

    EXPECT_EQ(withoutTimes(),
              (QStringList{"Names found: 30", "Blocks per Station (V5.xx/V6.xx): 3",
                           "Stations V5.xx/V6.xx found: 2",
                           "  Send Block #1 to Station 1 = " + programmer.stations()[0].name,
                           "  Send Block #2 to Station 1 = " + programmer.stations()[0].name,
                           "  Send Block #3 to Station 1 = " + programmer.stations()[0].name,
                           "  Send Block #1 to Station 2 = " + programmer.stations()[1].name,
                           "  Send Block #2 to Station 2 = " + programmer.stations()[1].name,
                           "  Send Block #3 to Station 2 = " + programmer.stations()[1].name,
                           "Transfer complete"}));
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].zone, zone);
    EXPECT_EQ(sent[0].address, 5);
    EXPECT_EQ(sent[5].address, 8);
    // The last block: offset 494, entries 26 to 29 and nine empty ones.
    const blockrecord& last = sent[5];
    EXPECT_EQ(last.kind, 128);
    EXPECT_EQ(last.length, 251);
    // Two zero bytes, then the offset of the block with the high byte first. An entry is 3 bytes
    // of target and 16 of name, so 13 entries take 247 bytes and block 3 starts at 2 * 247 = 494 =
    // 0x01EE. With these 4 bytes the block is 251 long.
    std::vector<uint8_t> expected{0, 0, 0x01, 0xEE};
    for (int k = 0; k < 13; ++k) {
        const int n = 26 + k;
        const QByteArray name = QStringLiteral("User %1").arg(n).toLatin1();
        if (n < 30) {
            expected.insert(expected.end(), {0, 0x01, static_cast<uint8_t>(n)});
            expected.insert(expected.end(), name.begin(), name.end());
            expected.push_back(0);
            // Name, zero byte and filler make 16 bytes: "User 26" has 7, then one zero and 8 times
            // 0xFF.
            expected.insert(expected.end(), static_cast<size_t>(15 - name.size()), 0xFF);
        } else {
            // Three zero bytes of target and an empty name, so an unused entry differs from the
            // filler.
            expected.insert(expected.end(), {0, 0, 0, 0});
            expected.insert(expected.end(), 15, 0xFF);
        }
    }
    EXPECT_EQ(std::vector<uint8_t>(last.data, last.data + last.length), expected);
    EXPECT_FALSE(programmer.running());
}

// The blocks through the real block transfer: the telegrams in the send file, the station's
// replies in the message log.
TEST_F(StationProgTest, NameBlocksReachTheSendFileAsBlockTelegrams) {
    log(maketelegram(1, 0, 255, 71, {2}), at(16, 29));
    const QString sendPath = dir.writeFile("Data/CAN-Data/" + sendFileName(at(0), 0), {});
    // The fixture's own programmer stays idle here; a second one is joined to the real sender, and
    // both use the same clock.
    SendQueue queue{dir.dataDir()};
    BlockSender sender{queue, dir.dataDir(), [this] { return now; }};
    StationProgrammer real{users, status, [&](const blockrecord& b) { return sender.sendblock(b); },
                           [&] { return sender.sendstatus(); }, [this] { return now; }};
    addUsers(14);
    addStation(5, 0x60000);
    setBusy(5, false);
    SystemSetupFile file(dir.dataDir());
    file.opensetup();
    real.CollectNames(file.document());
    int second = 0;
    for (uint8_t counter : {1, 2}) {
        real.tick(); // hands the block over: its start goes out
        // The reply has to be in the log before the sender's tick, which looks for it there. 17
        // answers the start and 33 the end, each with the counter of the block, and the seconds
        // rise from reply to reply.
        log(maketelegram(zone, 5, 252, 208, {zone, counter, 17}), at(16, 30, ++second));
        sender.tick(); // data and end
        log(maketelegram(zone, 5, 252, 208, {zone, counter, 33}), at(16, 30, ++second));
        sender.tick();
        ASSERT_EQ(sender.sendstatus(), BlockSendStatus::Complete);
        real.tick(); // the block is done
    }
    // One more tick after the last block lets the programmer see that nothing is left.
    real.tick();
    EXPECT_FALSE(real.running());

    const auto records = recordsOf(sendPath);
    // Per block: start, 26 data telegrams (25 of 10 bytes and one of 1), end.
    ASSERT_EQ(records.size(), 2u * 28u);
    // Block numbers count from 0 here, so 1 is the second block, while its start telegram carries
    // the counter 2.
    const blockrecord second_block = stationprog::buildnameblock(zone << 8 | 5, real.names(), 1);
    const canmsg20& start = records[28];
    EXPECT_EQ(start.command, 200);
    EXPECT_EQ(start.zone, zone);
    EXPECT_EQ(start.receiver, 5);
    EXPECT_EQ(std::vector<uint8_t>(start.data, start.data + start.length),
              (std::vector<uint8_t>{zone, 2, 16, 128, 0, 251}));
    std::vector<uint8_t> carried;
    // The start of the second block is record 28, its data are records 29 to 54 and its end is
    // record 55.
    for (size_t i = 29; i < 55; ++i) {
        EXPECT_EQ(records[i].command, 202);
        carried.insert(carried.end(), records[i].data, records[i].data + records[i].length);
    }
    EXPECT_EQ(carried, std::vector<uint8_t>(second_block.data, second_block.data + 251));
    // Entry 13 is the last name; entries 14 to 25 are empty.
    EXPECT_EQ(std::vector<uint8_t>(carried.begin(), carried.begin() + 4),
              (std::vector<uint8_t>{0, 0, 0, 247}));
    EXPECT_EQ(std::vector<uint8_t>(carried.begin() + 4, carried.begin() + 7),
              (std::vector<uint8_t>{0, 0x01, 13}));
    EXPECT_EQ(std::vector<uint8_t>(carried.end() - 19, carried.end()),
              (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255}));
    const canmsg20& end = records[55];
    EXPECT_EQ(end.command, 206);
    // The sum covers all 251 bytes, the offset in front included, and is sent with the high byte
    // first.
    const uint16_t sum = byteSum(carried);
    EXPECT_EQ(end.data[2], sum >> 8);
    EXPECT_EQ(end.data[3], sum & 0xFF);
}

TEST_F(StationProgTest, NamesAreCutAtSixteenBytesInWindows1252) {
    const std::vector<stationprog::NameEntry> names{
        {0x123456, QStringLiteral("ABCDEFGHIJKLMNOPQRST")}, {1, QString::fromUtf8("€uro Ω")}};
    const blockrecord b = stationprog::buildnameblock(0x0205, names, 0);
    // The target goes out as three bytes, high byte first. A name cut at 16 bytes fills its field
    // and has no zero byte behind it.
    EXPECT_EQ(std::vector<uint8_t>(b.data + 4, b.data + 23),
              (std::vector<uint8_t>{0x12, 0x34, 0x56, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I',
                                    'J', 'K', 'L', 'M', 'N', 'O', 'P'}));
    // The second entry starts at 4 + 19 = 23. The euro sign is the single byte 0x80 in
    // Windows-1252, and the omega, which that code page lacks, becomes a question mark.
    EXPECT_EQ(std::vector<uint8_t>(b.data + 23, b.data + 33),
              (std::vector<uint8_t>{0, 0, 1, 0x80, 'u', 'r', 'o', ' ', '?', 0}));
    EXPECT_EQ(stationprog::blocksperstation(0), 1);
    EXPECT_EQ(stationprog::blocksperstation(12), 1);
    // 13 names fill a block exactly and still take a second one, so an empty entry follows the
    // last name.
    EXPECT_EQ(stationprog::blocksperstation(13), 2);
}

TEST_F(StationProgTest, ABusyStationIsGivenUpSixtySecondsAfterTheLastBlock) {
    addUsers(2);
    addStation(5, 0x60000);
    addStation(6, 0x60000);
    setBusy(5, true);
    setBusy(6, false);
    collect();
    programmer.tick();
    // The timeout line is absent at 8 s and present at 8.7 s. It is just a notice; the programmer
    // goes on waiting for the station.
    now += 8s;
    programmer.tick();
    EXPECT_FALSE(withoutTimes().contains("  Transfer-Timeout"));
    now += 700ms;
    programmer.tick();
    programmer.tick();
    EXPECT_EQ(withoutTimes().count("  Transfer-Timeout"), 1) << "logged once";
    // The clock is now at 59.7 s and the station still has its chance; the next step takes it to
    // 60.1 s. No block was sent yet, so the time counts from the start of the run.
    now += 51s;
    programmer.tick();
    EXPECT_TRUE(sent.empty());
    now += 400ms;
    programmer.tick();
    runToEnd();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 6);
    // The first four lines are the three of the summary and the timeout notice.
    EXPECT_EQ(withoutTimes().mid(4),
              (QStringList{"  Station given up (busy): " + programmer.stations()[0].name,
                           "  Send Block #1 to Station 2 = " + programmer.stations()[1].name,
                           "Transfer complete"}));
}

TEST_F(StationProgTest, AFailedLastBlockMovesOnToTheNextStation) {
    addUsers(13); // two blocks per station
    for (uint8_t a : {5, 6, 7}) {
        addStation(a, 0x60000);
        setBusy(a, false);
    }
    answers = {BlockSendStatus::Complete, BlockSendStatus::Failed};
    collect();
    runToEnd();
    // Two blocks for each of three stations: the failed block is not repeated, and no station is
    // skipped.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[2].address, 6) << "station 2 follows the failed last block of station 1";
    EXPECT_EQ(withoutTimes().count("  Block-Send-Timeout"), 1);
}

TEST_F(StationProgTest, AFailedFirstBlockGivesTheStationUp) {
    addUsers(13);
    for (uint8_t a : {5, 6}) {
        addStation(a, 0x60000);
        setBusy(a, false);
    }
    answers = {BlockSendStatus::Failed};
    collect();
    runToEnd();
    // One failed block for station 5 and two for station 6. The second block of station 5 is
    // dropped, since a station without its first block is given up.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].address, 6);
}

TEST_F(StationProgTest, ARefusedBlockIsSentAgainAfterThePause) {
    addUsers(1);
    addStation(5, 0x60000);
    setBusy(5, false);
    collect();
    refuseNext = true;
    programmer.tick();
    EXPECT_TRUE(sent.empty());
    now += 400ms;
    // Two ticks at each time leave open whether the tick that ends the pause also sends. The pause
    // ends between 400 and 440 ms.
    programmer.tick();
    programmer.tick();
    EXPECT_TRUE(sent.empty()) << "still pausing";
    now += 40ms;
    programmer.tick();
    programmer.tick();
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(StationProgTest, CancelEndsTheRunOnTheNextTick) {
    addUsers(40);
    addStation(5, 0x60000);
    setBusy(5, false);
    collect();
    programmer.tick();
    // 40 names would need four blocks. The cancel takes effect at the next tick, before a second
    // block goes out, and the log ends with the same line as a full run.
    programmer.cancel();
    programmer.tick();
    EXPECT_FALSE(programmer.running());
    EXPECT_EQ(withoutTimes().back(), "Transfer complete");
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(StationProgTest, AStatusThatCannotBeReadEndsTheRun) {
    addUsers(1);
    addStation(5, 0x60000);
    addStation(6, 0x60000);
    setBusy(5, false);
    setBusy(6, false);
    collect();
    ASSERT_EQ(programmer.stations().size(), 2u);
    // Cut after collecting, so both stations are already in the list and the failure comes during
    // the run.
    QFile::resize(statusFilePath(dir.dataDir()), 10);
    // Closed so that the next read has to open the shortened file again.
    status.close();
    runToEnd();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(withoutTimes().back(), "Transfer complete");
}

} // namespace
