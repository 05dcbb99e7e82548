/*
 * Checks confirming a whole history, and confirming one record of it, by looking both at what the
 * calls return and at the bytes left on file. The fixture tests place a master history through
 * HistoryFiles, run confirmhistory or confirmrecord on its path and compare the file with what was
 * written. A run changes the file in place, so tests with several cases write it anew for each
 * one. mergeConfirmed works on two flags words alone and is tested without a file.
 */
#include "shared/plant/historyconfirm.h"

#include "tests/plant/historyfiles.h"
#include "tests/support/capturedwarnings.h"

#include <gtest/gtest.h>

using namespace histtest;

namespace {

constexpr uint16_t closed = transportFlagClosed;
constexpr uint16_t arrivedMail = transportFlagArrivalMail;
constexpr uint16_t confirmed = transportFlagConfirmed;
constexpr uint16_t autoConfirmed = transportFlagNoConfirm;

class HistoryConfirmTest : public ::testing::Test, protected HistoryFiles {
  protected:
    // A history of the plant link: the zero record, then transports with these flags; record 4
    // does not carry its own offset.
    std::vector<transport> mixed() const {
        // The zero record takes index 0, so the index of a transport in the vector is also its
        // record number, and flags[n - 1] belongs to record n.
        std::vector<transport> records{transport{}};
        const uint16_t flags[] = {0,
                                  closed,
                                  closed | confirmed,
                                  0,
                                  closed | arrivedMail,
                                  closed | autoConfirmed,
                                  transportFlagOpen};
        for (uint32_t n = 1; n <= std::size(flags); ++n)
            records.push_back(stored(n, flags[n - 1]));
        // Its place in the file is 4 * recordSize, so an own offset of 1 makes a run count it as
        // damaged. Records follow it, so it cannot pass for a last record still in writing.
        records[4].ownoffset = 1;
        return records;
    }

    // Three records a batch make the eight records of mixed() take more than one batch, so the
    // counts must add up across batches. Without a pause the tests do not wait between them.
    static ConfirmOptions quick(uint16_t mask) {
        ConfirmOptions options;
        options.excludeMask = mask;
        options.batchRecords = 3;
        options.pause = std::chrono::milliseconds{0};
        return options;
    }
};

TEST_F(HistoryConfirmTest, ConfirmsEveryTransportTheMaskLetsThroughAndNothingElse) {
    // Record 4 is damaged, so confirmed and left add up to 6 in each case. Whether record 3,
    // confirmed beforehand, is left depends on the mask alone. With the confirmed bit in the mask
    // it is the one left; with arrivedMail | autoConfirmed it counts among the four confirmed (1,
    // 2, 3 and 7), and records 5 and 6 are left.
    const struct {
        const char* what;
        uint16_t mask;
        std::vector<uint16_t> flags; // records 1 to 7 afterwards
        uint64_t confirmedCount;
        uint64_t left;
    } cases[] = {
        {"main program: all",
         confirmed,
         {confirmed, closed | confirmed, closed | confirmed, 0, closed | arrivedMail | confirmed,
          closed | autoConfirmed | confirmed, transportFlagOpen | confirmed},
         5,
         1},
        {"station panel: not arrived nor confirmed automatically",
         arrivedMail | autoConfirmed,
         {confirmed, closed | confirmed, closed | confirmed, 0, closed | arrivedMail,
          closed | autoConfirmed, transportFlagOpen | confirmed},
         4,
         2},
        {"station panel: all but those confirmed automatically",
         autoConfirmed,
         {confirmed, closed | confirmed, closed | confirmed, 0, closed | arrivedMail | confirmed,
          closed | autoConfirmed, transportFlagOpen | confirmed},
         5,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CapturedWarnings warnings("zelva.plant");
        const std::vector<transport> before = mixed();
        writeMaster(bytesOf(before));
        const ConfirmCounts counts = confirmhistory(master(), quick(c.mask));
        EXPECT_EQ(counts.result, ZvResult::Done);
        EXPECT_EQ(counts.confirmed, c.confirmedCount);
        EXPECT_EQ(counts.left, c.left);
        EXPECT_EQ(counts.damaged, 1u);
        std::vector<transport> expected = before;
        // The loop starts at 1 because the zero record must stay as it was; it is in none of the
        // three counts either. Record 4 keeps its flags of 0 in every case.
        for (size_t n = 1; n < expected.size(); ++n)
            expected[n].flags = c.flags[n - 1];
        EXPECT_EQ(masterBytes(), bytesOf(expected)) << "only flags words change";
    }
}

TEST_F(HistoryConfirmTest, EmptyOrMissingHistoryIsDoneAtOnce) {
    // The missing file has to come first, as writeMaster creates it for the second round. The last
    // check shows that a run does not create a history that was not there.
    for (const bool exists : {false, true}) {
        if (exists)
            writeMaster({});
        const ConfirmCounts counts = confirmhistory(master(), quick(confirmed));
        EXPECT_EQ(counts.result, ZvResult::Done);
        EXPECT_EQ(counts.confirmed, 0u);
        EXPECT_EQ(QFile::exists(master()), exists);
    }
}

TEST_F(HistoryConfirmTest, RecordStillInWritingAtTheEndIsLeftForNow) {
    const struct {
        const char* what;
        QByteArray tail;
    } cases[] = {{"whole record without its own offset yet", QByteArray(recordSize, '\0')},
                 {"half a record", bytesOf(stored(4, 0)).left(60)}};
    for (const auto& c : cases) {
        // Record 0 comes from stored() here and carries a TAN, so it is confirmed too and the
        // count is 4. The zero tail would be record 4, but its own offset reads 0 instead of 4 *
        // recordSize. At the end of the file that means not yet written, so it is not counted as
        // damaged.
        const QByteArray bytes = bytesOf(history(4, closed)) + c.tail;
        writeMaster(bytes);
        const ConfirmCounts counts = confirmhistory(master(), quick(confirmed));
        EXPECT_EQ(counts.confirmed, 4u) << c.what;
        EXPECT_EQ(counts.damaged, 0u) << c.what;
        EXPECT_EQ(masterBytes().mid(4 * recordSize), c.tail) << c.what;
    }
}

TEST_F(HistoryConfirmTest, WaitsForTheLockAndGivesUpWhenAnotherProgramKeepsIt) {
    const CapturedWarnings warnings("zelva.plant");
    writeMaster(bytesOf(history(5, closed)));
    // The lock is re-entrant on one thread, so it must be held on another one for the calls below
    // to be refused.
    LockHeldElsewhere other(master());
    ASSERT_TRUE(other.locked());
    ConfirmOptions options = quick(confirmed);
    options.lockTimeoutMs = 50;
    const ConfirmCounts counts = confirmhistory(master(), options);
    EXPECT_EQ(counts.result, ZvResult::NotOpen);
    EXPECT_EQ(masterBytes(), bytesOf(history(5, closed)));
    // Offset 108 is record 1 and its TAN is 1001, so the record itself would match and only the
    // lock can cause this result.
    EXPECT_EQ(confirmrecord(master(), HistoryOffset{108}, Tan{1001}, 0, 50), ZvResult::NotOpen);
}

TEST_F(HistoryConfirmTest, InterruptEndsTheRunAfterItsBatch) {
    writeMaster(bytesOf(history(10, closed)));
    // The flag is set before the run starts, so not even the first batch of three is confirmed and
    // the file stays as written.
    const std::atomic<bool> interrupt{true};
    const ConfirmCounts counts = confirmhistory(master(), quick(confirmed), &interrupt);
    EXPECT_TRUE(counts.interrupted);
    EXPECT_EQ(masterBytes(), bytesOf(history(10, closed)));
}

TEST_F(HistoryConfirmTest, ConfirmsOneTransportOnlyWhenItIsTheOneMeant) {
    // The history has records 0 to 4 with TANs 1000 to 1004, and record 3 is confirmed beforehand.
    // Offset and TAN must both fit: 1003 exists, but at record 3 and not at record 2. NotFound
    // means no such record, NoMore that the record was found but there was nothing to confirm.
    const struct {
        const char* what;
        uint32_t offset;
        uint32_t tan;
        uint16_t mask;
        ZvResult result;
        bool set;
    } cases[] = {
        {"the record", 2 * recordSize, 1002, arrivedMail, ZvResult::Done, true},
        {"another TAN", 2 * recordSize, 1003, 0, ZvResult::NotFound, false},
        {"off the grid", 2 * recordSize + 1, 1002, 0, ZvResult::NotFound, false},
        {"past the end", 9 * recordSize, 1009, 0, ZvResult::NotFound, false},
        {"kept by the mask", 2 * recordSize, 1002, closed, ZvResult::NoMore, false},
        {"confirmed already", 3 * recordSize, 1003, 0, ZvResult::NoMore, true},
    };
    for (const auto& c : cases) {
        std::vector<transport> records = history(5, closed);
        records[3].flags |= confirmed;
        writeMaster(bytesOf(records));
        EXPECT_EQ(confirmrecord(master(), HistoryOffset{c.offset}, Tan{c.tan}, c.mask), c.result)
            << c.what;
        // Picks the record to look at afterwards. One byte off the grid still divides down to
        // record 2, and offset 9 * recordSize is capped to 4, the last record, which must be
        // unchanged.
        const uint32_t n = std::min<uint32_t>(c.offset / recordSize, 4);
        EXPECT_EQ((recordsOf(masterBytes())[n].flags & confirmed) != 0, c.set || n == 3) << c.what;
    }
}

TEST(MergeConfirmed, KeepsAConfirmationMadeOnFile) {
    EXPECT_EQ(mergeConfirmed(closed, confirmed), closed | confirmed);
    // Only the confirmed bit is taken over from the flags on file, so arrivedMail there does not
    // reach the result. The next line shows the other direction: a file without the confirmation
    // does not clear one already held.
    EXPECT_EQ(mergeConfirmed(closed, arrivedMail), closed);
    EXPECT_EQ(mergeConfirmed(closed | confirmed, 0), closed | confirmed);
}

} // namespace
