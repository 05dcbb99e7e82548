/*
 * Runs a SendQueue against send files in a temporary data folder and reads the bytes back.
 * Telegrams go in through sendcan, wait in memory until a flush or a full queue writes them, and
 * land as records of 32 bytes. The tests then compare three things: the result of the call, the
 * position word left in the caller's telegram and what the file holds. Several tests swap, delete,
 * lock or limit the file between two calls, since the queue may keep it open and has to find the
 * right one again.
 */
#include "shared/link/sendqueue.h"

#include "platform/zvpath.h"
#include "shared/link/sendfilename.h"
#include "shared/model/logfilename.h"
#include "tests/link/senttelegrams.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using sent::records;
using sent::sameApartFromPosition;
using sent::telegram;

// A caller's telegram that still carries this value after sendcan was not written by that call;
// success replaces it with the end offset of the telegram's record.
constexpr uint32_t untouched = 0xDEADBEEF; // the position word that sent::telegram brings along

// The queue is a local of each test while the folder is a member here, so the queue is gone before
// the folder is.
class SendQueueTest : public ::testing::Test {
  protected:
    // A fixed day keeps the file names the same on every run. The queue is expected to take such a
    // file although its day is long past.
    static ZvDateTime day() { return encodeDateTime({2024, 3, 5}).value(); }
    QString canData() const { return zvpath::join(dir.dataDir(), canDataFolderName()); }
    QString sendPath(uint16_t counter) const {
        return zvpath::join(canData(), sendFileName(day(), counter));
    }
    // As the gateway makes them.
    QString makeSendFile(uint16_t counter, const QByteArray& content = {}) const {
        // An empty file is enough for the queue to work with; the writer itself does not create
        // one, so a test without this call has no send file.
        return dir.writeFile("Data/CAN-Data/" + sendFileName(day(), counter), content);
    }
    // Fills the queue without a flush, which writes it when the last one arrives and leaves the
    // send file open.
    static void fillWithoutFlush(SendQueue& queue, uint8_t writer) {
        // Each telegram is a fresh copy because sendcan writes into the one it is given. An ASSERT
        // that fails here leaves only this helper, not the test that called it.
        for (int i = 0; i < SendQueue::capacity; ++i) {
            canmsg20 m = telegram(writer, i);
            ASSERT_EQ(queue.sendcan(m, false), ZvResult::Done) << i;
        }
        ASSERT_EQ(queue.queued(), 0);
    }
    static void expectTelegrams(const std::vector<canmsg20>& file,
                                const std::vector<canmsg20>& expected) {
        // The sizes must agree before the loop, which uses the index of one vector on the other.
        ASSERT_EQ(file.size(), expected.size());
        for (size_t i = 0; i < file.size(); ++i) {
            // A record stores the offset at which it starts: record 2 carries 64. The expected
            // telegrams hold the filler value there, so the position is checked by itself and left
            // out of the comparison.
            EXPECT_EQ(file[i].position, i * sizeof(canmsg20)) << "record " << i;
            EXPECT_TRUE(sameApartFromPosition(file[i], expected[i])) << "record " << i;
        }
    }

    TestDataDir dir;
};

// One telegram header and whether sendcan should take it; form is only the text shown when a check
// fails.
struct LengthCase {
    const char* form;
    uint8_t flags;
    uint8_t kind;
    uint8_t length;
    bool accepted;
};

TEST_F(SendQueueTest, DataLengthIsCheckedByLineForm) {
    // Without the extended flag the limit is 6 bytes whatever the kind says. With it the limit
    // depends on the kind: 9 for kind 8, 10 for kinds 9 and 10, and 7 for the two others tried
    // here.
    const LengthCase cases[] = {
        {"normal at its limit", 0, canKindNormal, 6, true},
        {"normal beyond", 0, canKindNormal, 7, false},
        {"normal of a block kind", 0, canKindBlockDataToAll, 7, false},
        {"flag bit 1 alone is normal", 0x02, canKindPcMessage, 7, false},
        {"extended kind 8 at its limit", canFlagExtended, canKindBlockDataWithReceiver, 9, true},
        {"extended kind 8 beyond", canFlagExtended, canKindBlockDataWithReceiver, 10, false},
        {"extended kind 9 at its limit", canFlagExtended, canKindBlockDataToAll, 10, true},
        {"extended kind 9 beyond", canFlagExtended, canKindBlockDataToAll, 11, false},
        {"extended kind 10 at its limit", canFlagExtended, canKindPcMessage, 10, true},
        {"extended kind 5 at its limit", canFlagExtended, canKindNormal, 7, true},
        {"extended kind 5 beyond", canFlagExtended, canKindNormal, 8, false},
        {"extended with error bits", canFlagExtended | canFlagNotEvaluated, 0, 7, true},
    };
    const QString path = makeSendFile(0);
    SendQueue queue(dir.dataDir());
    // Grows by 32 for each accepted case only, so a refused telegram that reached the file after
    // all would show up in the size check of its own case.
    qint64 expectedSize = 0;
    for (const LengthCase& c : cases) {
        canmsg20 m = telegram(1, 0);
        m.flags = c.flags;
        m.kind = c.kind;
        m.length = c.length;
        const ZvResult result = queue.sendcan(m, true);
        qint64 size = 0;
        records(path, &size);
        if (c.accepted) {
            expectedSize += sizeof(canmsg20);
            EXPECT_EQ(result, ZvResult::Done) << c.form;
            // The caller gets the end of its record, which in a file written by one sender equals
            // the new file size.
            EXPECT_EQ(int64_t{m.position}, expectedSize) << c.form;
        } else {
            EXPECT_EQ(result, ZvResult::Refused) << c.form;
            EXPECT_EQ(m.position, untouched) << c.form;
        }
        EXPECT_EQ(size, expectedSize) << c.form;
        // A telegram refused for its length is not kept for later, unlike one refused because no
        // file was found.
        EXPECT_EQ(queue.queued(), 0) << c.form;
    }
}

TEST_F(SendQueueTest, EachRecordCarriesItsOffsetAndTheCallerTheEndOfItsOwn) {
    const QString path = makeSendFile(0);
    SendQueue queue(dir.dataDir());
    canmsg20 a = telegram(1, 1);
    canmsg20 b = telegram(1, 2);
    ASSERT_EQ(queue.sendcan(a, true), ZvResult::Done);
    ASSERT_EQ(queue.sendcan(b, true), ZvResult::Done);
    // The two views differ by one record: the first telegram starts at 0 and the caller is told
    // 32, the second starts at 32 and the caller is told 64.
    EXPECT_EQ(a.position, 32u);
    EXPECT_EQ(b.position, 64u);
    expectTelegrams(records(path), {telegram(1, 1), telegram(1, 2)});
}

// The block transfer queues the data telegrams of a block and flushes with the last one, so that
// the whole block lands unbroken behind what others wrote before.
TEST_F(SendQueueTest, QueuedTelegramsGoOutWithTheFlushedOneBehindWhatIsThere) {
    const canmsg20 earlier = telegram(9, 0);
    const QString path = makeSendFile(0, QByteArray(reinterpret_cast<const char*>(&earlier), 32));
    SendQueue queue(dir.dataDir());
    std::vector<canmsg20> block{telegram(1, 1), telegram(1, 2), telegram(1, 3), telegram(1, 4)};
    // Three calls without a flush report Done although nothing is in the file yet, so Done here
    // means taken into the queue.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(queue.sendcan(block[i], false), ZvResult::Done);
        EXPECT_EQ(block[i].position, untouched);
    }
    qint64 size = 0;
    records(path, &size);
    EXPECT_EQ(size, 32);
    EXPECT_EQ(queue.queued(), 3);

    ASSERT_EQ(queue.sendcan(block[3], true), ZvResult::Done);
    // One earlier record and four of the block make 5 * 32 = 160, the end of the telegram that
    // caused the flush.
    EXPECT_EQ(block[3].position, 160u);
    EXPECT_EQ(queue.queued(), 0);
    const std::vector<canmsg20> file = records(path);
    ASSERT_EQ(file.size(), 5u);
    // Starts at 1 because the test put record 0 there as raw bytes, with the filler still in its
    // position word.
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(file[i].position, i * 32) << i;
        EXPECT_TRUE(sameApartFromPosition(file[i], telegram(1, static_cast<int>(i)))) << i;
    }
}

TEST_F(SendQueueTest, WithoutSendFileTheTelegramWaitsForTheFirstFlushThatFindsOne) {
    SendQueue queue(dir.dataDir());
    canmsg20 a = telegram(1, 1);
    // Refused tells that the flush did not happen, not that the telegram is lost: with the default
    // failure mode it stays queued and goes out with a later one.
    EXPECT_EQ(queue.sendcan(a, true), ZvResult::Refused) << "no CAN-Data folder";
    ASSERT_TRUE(QDir().mkpath(canData()));
    canmsg20 b = telegram(1, 2);
    EXPECT_EQ(queue.sendcan(b, true), ZvResult::Refused) << "no send file";
    EXPECT_EQ(a.position, untouched);
    EXPECT_EQ(b.position, untouched);
    EXPECT_EQ(queue.queued(), 2);

    const QString path = makeSendFile(0);
    canmsg20 c = telegram(1, 3);
    ASSERT_EQ(queue.sendcan(c, true), ZvResult::Done);
    // All three records went out in this call, so the end of the third is 3 * 32 = 96.
    EXPECT_EQ(c.position, 96u);
    expectTelegrams(records(path), {telegram(1, 1), telegram(1, 2), telegram(1, 3)});
}

TEST_F(SendQueueTest, DropTakesBackOnlyTheTelegramThatFailed) {
    SendQueue queue(dir.dataDir());
    canmsg20 kept = telegram(1, 1);
    EXPECT_EQ(queue.sendcan(kept, true), ZvResult::Refused);
    canmsg20 command = telegram(2, 2);
    // With Drop the caller takes its own telegram back on failure. The one queued before it
    // belongs to an earlier call and has to stay.
    EXPECT_EQ(queue.sendcan(command, true, SendFailure::Drop), ZvResult::Refused);
    EXPECT_EQ(command.position, untouched);
    EXPECT_EQ(queue.queued(), 1);
    EXPECT_EQ(queue.dropped(), 1u);

    const QString path = makeSendFile(0);
    canmsg20 later = telegram(1, 3);
    // Drop matters only when the write fails. Here it succeeds, so the older waiting telegram goes
    // out first and the drop counter stays at 1.
    ASSERT_EQ(queue.sendcan(later, true, SendFailure::Drop), ZvResult::Done);
    expectTelegrams(records(path), {telegram(1, 1), telegram(1, 3)});
    EXPECT_EQ(queue.dropped(), 1u);
}

TEST_F(SendQueueTest, FullQueueRefusesMoreUntilAFlushEmptiesIt) {
    ASSERT_TRUE(QDir().mkpath(canData()));
    SendQueue queue(dir.dataDir());
    // Stops one short of the capacity, because the telegram that fills the queue starts a write
    // even without a flush.
    for (int i = 0; i < SendQueue::capacity - 1; ++i) {
        canmsg20 m = telegram(1, i);
        ASSERT_EQ(queue.sendcan(m, false), ZvResult::Done) << i;
    }
    canmsg20 filling = telegram(1, SendQueue::capacity - 1);
    // The write it starts fails for want of a file, yet the telegram itself has been taken: the
    // queue then holds its full capacity.
    EXPECT_EQ(queue.sendcan(filling, false), ZvResult::Refused) << "the full queue finds no file";
    EXPECT_EQ(queue.queued(), SendQueue::capacity);
    canmsg20 beyond = telegram(2, 0);
    // With no room left the telegram is not taken at all, with or without a flush. Only these two
    // calls count in refusedfull, not the one that filled the queue.
    EXPECT_EQ(queue.sendcan(beyond, true), ZvResult::Refused);
    EXPECT_EQ(queue.sendcan(beyond, false), ZvResult::Refused);
    EXPECT_EQ(queue.queued(), SendQueue::capacity);
    EXPECT_EQ(queue.refusedfull(), 2u);

    const QString path = makeSendFile(0);
    canmsg20 next = telegram(3, 0);
    // Once a file exists, the same kind of call empties the full queue and puts its own telegram
    // behind it. The telegram refused as beyond does not turn up in the file.
    ASSERT_EQ(queue.sendcan(next, true), ZvResult::Done);
    std::vector<canmsg20> expected;
    for (int i = 0; i < SendQueue::capacity; ++i)
        expected.push_back(telegram(1, i));
    expected.push_back(telegram(3, 0));
    expectTelegrams(records(path), expected);
    EXPECT_EQ(queue.queued(), 0);
}

TEST_F(SendQueueTest, ANewerSendFileTakesOverFromTheOpenOne) {
    const QString older = makeSendFile(0);
    SendQueue queue(dir.dataDir());
    // Leaves the queue empty and the older file open, so the next call could wrongly go on using
    // that handle.
    fillWithoutFlush(queue, 1);
    const QString newer = makeSendFile(1);
    canmsg20 m = telegram(2, 0);
    ASSERT_EQ(queue.sendcan(m, true), ZvResult::Done);
    EXPECT_EQ(records(older).size(), size_t{SendQueue::capacity});
    expectTelegrams(records(newer), {telegram(2, 0)});
}

// Descriptors of this process that lead to path.
int handlesOn(const QString& path) {
    // On Linux this folder has one link per open descriptor, so counting the links whose target is
    // path counts the handles. The link of a deleted file gets a suffix and would not match.
    int count = 0;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files))
        count += fd.symLinkTarget() == path;
    return count;
}

// Where the gateway runs on Windows, an open handle would keep it from deleting the file.
TEST_F(SendQueueTest, OnlyAFlushOfAFullQueueLeavesTheSendFileOpen) {
    const QString path = makeSendFile(0);
    SendQueue queue(dir.dataDir());
    fillWithoutFlush(queue, 1);
    EXPECT_EQ(handlesOn(path), 1);
    canmsg20 m = telegram(2, 0);
    // A flush asked for by the caller closes the file afterwards, including a handle that a full
    // queue had left open.
    ASSERT_EQ(queue.sendcan(m, true), ZvResult::Done);
    EXPECT_EQ(handlesOn(path), 0);
    fillWithoutFlush(queue, 1);
    queue.closesendfile();
    EXPECT_EQ(handlesOn(path), 0);
}

// The gateway deleted the open file and, restarted, made a new one of the same name.
TEST_F(SendQueueTest, AFileDeletedUnderTheOpenHandleIsLeftForTheOneNowCarryingItsName) {
    const QString path = makeSendFile(0);
    SendQueue queue(dir.dataDir());
    fillWithoutFlush(queue, 1);
    ASSERT_TRUE(QFile::remove(path));
    makeSendFile(0);
    canmsg20 m = telegram(2, 0);
    ASSERT_EQ(queue.sendcan(m, true), ZvResult::Done);
    // An end of 32 proves that the record is the first in the new file. Through the old handle it
    // would have landed behind the earlier telegrams, in a file that no longer has a name.
    EXPECT_EQ(m.position, 32u);
    expectTelegrams(records(path), {telegram(2, 0)});
}

// An NFS client renames a file that is deleted while open instead of removing it, so its link
// count stays 1.
TEST_F(SendQueueTest, AFileMovedAsideUnderTheOpenHandleIsLeftToo) {
    const QString path = makeSendFile(0);
    SendQueue queue(dir.dataDir());
    fillWithoutFlush(queue, 1);
    const QString aside = zvpath::join(canData(), ".nfs000000000001");
    // The open handle still leads to this file and its link count is unchanged, so only a
    // comparison with the file now found under the name can tell the two apart.
    ASSERT_TRUE(QFile::rename(path, aside));
    makeSendFile(0);
    canmsg20 m = telegram(2, 0);
    ASSERT_EQ(queue.sendcan(m, true), ZvResult::Done);
    expectTelegrams(records(path), {telegram(2, 0)});
    EXPECT_EQ(records(aside).size(), size_t{SendQueue::capacity});
}

TEST_F(SendQueueTest, AWriterNeverBringsBackADeletedSendFile) {
    const QString path = makeSendFile(0);
    SendQueue queue(dir.dataDir());
    fillWithoutFlush(queue, 1);
    ASSERT_TRUE(QFile::remove(path));
    canmsg20 m = telegram(2, 0);
    // The open handle would still accept a write, but the bytes would vanish with the deleted
    // file. The call has to refuse and keep the telegram queued.
    EXPECT_EQ(queue.sendcan(m, true), ZvResult::Refused);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(queue.queued(), 1);

    // The same rule one level down: opening a path that does not exist must fail and must not
    // create it.
    SendFile file;
    EXPECT_FALSE(file.open(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SendQueueTest, ATornRecordAtTheEndIsReplaced) {
    const canmsg20 earlier = telegram(9, 0);
    QByteArray content(reinterpret_cast<const char*>(&earlier), 32);
    // Makes the file 40 bytes long, one whole record and a quarter of another.
    content.append(QByteArray(8, '\x55'));
    const QString path = makeSendFile(0, content);
    SendQueue queue(dir.dataDir());
    canmsg20 m = telegram(1, 1);
    ASSERT_EQ(queue.sendcan(m, true), ZvResult::Done);
    // The new record starts at 32, over the 8 stray bytes, and ends at 64. Appending at the old
    // end would have given 72 and put every later record off the 32-byte grid.
    EXPECT_EQ(m.position, 64u);
    qint64 size = 0;
    const std::vector<canmsg20> file = records(path, &size);
    EXPECT_EQ(size, 64);
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[1].position, 32u);
    EXPECT_TRUE(sameApartFromPosition(file[1], telegram(1, 1)));
    EXPECT_EQ(queue.torntails(), 1u);
}

TEST_F(SendQueueTest, AShortWriteLeavesOnlyWholeRecordsAndKeepsTheRestQueued) {
    const QString path = makeSendFile(0);
    SendQueue queue(dir.dataDir());
    canmsg20 first = telegram(1, 1);
    canmsg20 second = telegram(1, 2);
    ASSERT_EQ(queue.sendcan(first, false), ZvResult::Done);
    {
        // 48 bytes lie between the end of the first record (32) and that of the second (64), so
        // the write stops in the middle of the second. The limit must end with this block, since
        // the last send grows the file to 96 bytes.
        const FileSizeLimit limit(48);
        ASSERT_TRUE(limit.set());
        EXPECT_EQ(queue.sendcan(second, true), ZvResult::Refused);
    }
    EXPECT_EQ(second.position, untouched);
    qint64 size = 0;
    expectTelegrams(records(path, &size), {telegram(1, 1)});
    // The half record was cut off again, from 48 back to 32, and only the telegram it belonged to
    // is still queued; sending both again would repeat the first.
    EXPECT_EQ(size, 32);
    EXPECT_EQ(queue.queued(), 1);

    canmsg20 third = telegram(1, 3);
    ASSERT_EQ(queue.sendcan(third, true), ZvResult::Done);
    expectTelegrams(records(path), {telegram(1, 1), telegram(1, 2), telegram(1, 3)});
}

// The gateway holds the lock while it deletes a finished file; another program, while it writes.
TEST_F(SendQueueTest, ALockHeldTooLongKeepsTheTelegramQueued) {
    const QString path = makeSendFile(0);
    // flock belongs to the open file description, so a second descriptor in the same process holds
    // the queue off just as another program would.
    const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    SendQueue queue(dir.dataDir());
    canmsg20 waiting = telegram(1, 1);
    // NotOpen, where a missing file gives Refused: the file is there but could not be had in time.
    EXPECT_EQ(queue.sendcan(waiting, true), ZvResult::NotOpen);
    EXPECT_EQ(queue.queued(), 1);
    canmsg20 dropped = telegram(1, 2);
    EXPECT_EQ(queue.sendcan(dropped, true, SendFailure::Drop), ZvResult::NotOpen);
    EXPECT_EQ(queue.queued(), 1);
    qint64 size = 0;
    records(path, &size);
    EXPECT_EQ(size, 0);

    ::close(other);
    // Closing the other descriptor released the lock. The file then gets telegrams 1 and 3, as the
    // second was dropped.
    canmsg20 next = telegram(1, 3);
    ASSERT_EQ(queue.sendcan(next, true), ZvResult::Done);
    expectTelegrams(records(path), {telegram(1, 1), telegram(1, 3)});
}

// The main program sends from its two scanner threads and its window at the same time.
TEST_F(SendQueueTest, ThreadsSharingTheQueueLoseAndRepeatNothing) {
    const QString path = makeSendFile(0);
    SendQueue queue(dir.dataDir());
    constexpr int threads = 4;
    constexpr int perThread = 300;
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&queue, t] {
            for (int i = 0; i < perThread; ++i) {
                // Writers count from 1, so a record of zeros would not pass for one of theirs.
                canmsg20 m = telegram(static_cast<uint8_t>(t + 1), i);
                // Every third one waits for the next, as the data of a block do.
                if (queue.sendcan(m, i % 3 != 0) != ZvResult::Done)
                    ADD_FAILURE() << "thread " << t << " telegram " << i;
            }
            // Sent with a flush, so whatever this thread left waiting is written by the end at the
            // latest. A flush from another thread may have taken it along earlier.
            canmsg20 last = telegram(static_cast<uint8_t>(t + 1), perThread);
            if (queue.sendcan(last, true) != ZvResult::Done)
                ADD_FAILURE() << "thread " << t << " last telegram";
        });
    for (std::thread& s : senders)
        s.join();

    const std::vector<canmsg20> file = records(path);
    ASSERT_EQ(file.size(), size_t{threads * (perThread + 1)});
    std::set<std::pair<int, int>> seen;
    // Indexed by writer number, 1 to 4, so entry 0 stays unused. Each entry is the number expected
    // next from that writer.
    std::vector<int> next(threads + 1, 0);
    for (size_t i = 0; i < file.size(); ++i) {
        const canmsg20& r = file[i];
        EXPECT_EQ(r.position, i * sizeof(canmsg20));
        // Puts the number together from its two bytes: telegram 300 has sender 44 and receiver 1,
        // and 44 + 256 is 300.
        const int n = r.sender | r.receiver << 8;
        // An ASSERT, because the zone read from the file is used as an index into next below.
        ASSERT_TRUE(r.zone >= 1 && r.zone <= threads) << i;
        EXPECT_TRUE(sameApartFromPosition(r, telegram(r.zone, n))) << i;
        EXPECT_TRUE(seen.emplace(r.zone, n).second) << "repeated " << i;
        // Threads may interleave freely, but the telegrams of one thread have to stay in the order
        // in which it sent them.
        EXPECT_EQ(n, next[r.zone]++) << "out of order " << i;
    }
}

TEST_F(SendQueueTest, AFolderWithoutTrailingSeparatorServesTheSame) {
    const QString path = makeSendFile(0);
    QString folder = dir.dataDir();
    // dataDir ends with a separator, and this takes it off.
    folder.chop(1);
    SendQueue queue(folder);
    QString found;
    ASSERT_EQ(queue.findsendcan(SendFindMode::Last, found), ZvResult::Done);
    // Comparing the whole path also catches a separator that is missing or doubled.
    EXPECT_EQ(found, path);
    canmsg20 m = telegram(1, 1);
    ASSERT_EQ(queue.sendcan(m, true), ZvResult::Done);
    expectTelegrams(records(path), {telegram(1, 1)});
}

TEST_F(SendQueueTest, TelegramsStillQueuedAtTheEndAreReported) {
    const CapturedWarnings warnings("zelva.sendqueue");
    {
        makeSendFile(0);
        SendQueue queue(dir.dataDir());
        canmsg20 m = telegram(1, 1);
        ASSERT_EQ(queue.sendcan(m, false), ZvResult::Done);
        // The same telegram can go in twice because a call that only queues leaves it as it was.
        ASSERT_EQ(queue.sendcan(m, false), ZvResult::Done);
    }
    // Read after the inner block, since the queue reports as it is destroyed: one message that
    // gives the number of telegrams, not one for each.
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().front().startsWith("2 queued telegram(s)"))
        << warnings.messages().front().toStdString();
}

} // namespace
