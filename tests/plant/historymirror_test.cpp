#include "shared/plant/historymirror.h"

#include "shared/link/transportaccess.h"
#include "tests/plant/historyfiles.h"
#include "tests/support/capturedwarnings.h"

#include <gtest/gtest.h>

using namespace histtest;

namespace {

MirrorOptions withoutSweep() {
    MirrorOptions options;
    options.sweepRecords = 0;
    return options;
}

class HistoryMirrorTest : public ::testing::Test, protected HistoryFiles {
  protected:
    HistoryMirror mirror(const MirrorOptions& options = {}) const {
        return HistoryMirror(master(), copy(), options);
    }
};

// The whole-file copy at the start failed, or the copy was removed: the passes fill it.
TEST_F(HistoryMirrorTest, FirstPassFillsAnEmptyCopy) {
    writeMaster(bytesOf(history(5)));
    HistoryMirror m = mirror();
    EXPECT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(copyBytes(), masterBytes());
    EXPECT_EQ(m.counts().appended, 5u);
    EXPECT_EQ(static_cast<uint32_t>(m.resumeposition()), 432u) << "the last of the closed run";
}

// The main program appends, links and completes transports between the passes, as its event
// processing does; the copy follows byte for byte, also where only the link of a record that
// the copy holds closed changes.
TEST_F(HistoryMirrorTest, CopyFollowsAGrowingHistoryByteForByte) {
    const zvdirectorys dirs{QString(), dir.localDir(), dir.dataDir()};
    TransportAccess writer(dirs, true);
    HistoryMirror m = mirror(withoutSweep());
    std::vector<transport> open;
    for (int round = 0; round < 30; ++round) {
        for (int k = 0; k < 3; ++k) {
            // Every third transport continues the TAN of an earlier, closed one.
            transport t = withTan(k == 2 ? 500 + static_cast<uint32_t>(round / 2) : 0);
            ASSERT_EQ(writer.appendtransport(t), ZvResult::Done);
            open.push_back(t);
        }
        // Complete the oldest open transports, leaving a few running.
        while (open.size() > 4) {
            transport done = open.front();
            open.erase(open.begin());
            transport fresh{};
            ASSERT_EQ(
                writer.readtransport(fresh, FahrtReadMode::AtOffset, HistoryOffset{done.ownoffset}),
                ZvResult::Done);
            fresh.flags |= transportFlagClosed;
            fresh.endtime = 42100.0 + round;
            ASSERT_EQ(writer.edittransport(fresh), ZvResult::Done);
        }
        ASSERT_EQ(m.pass(), ZvResult::Done);
        ASSERT_EQ(copyBytes(), masterBytes()) << "round " << round;
    }
    EXPECT_EQ(m.counts().damaged, 0u);
    EXPECT_GT(static_cast<uint32_t>(m.resumeposition()), 0u);
}

// A record the copy holds closed, behind the resume position, gets the link to the next record
// of its TAN when that one is copied.
TEST_F(HistoryMirrorTest, NextLinkOfARecordTheCopyHoldsClosedArrivesWithTheNextRecord) {
    std::vector<transport> records = history(4);
    records[1].tan = 77;
    writeMaster(bytesOf(records));
    HistoryMirror m = mirror(withoutSweep());
    ASSERT_EQ(m.pass(), ZvResult::Done);
    ASSERT_EQ(static_cast<uint32_t>(m.resumeposition()), 3 * recordSize);
    transport next = stored(4, 0, 77);
    next.prevlink = records[1].ownoffset;
    records[1].nextlink = next.ownoffset;
    records.push_back(next);
    writeMaster(bytesOf(records));
    ASSERT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(recordsOf(copyBytes())[1].nextlink, next.ownoffset);
    EXPECT_EQ(copyBytes(), masterBytes());
}

// What changes in a transport after the copy took it closed (a confirmation) reaches the copy
// through the sweep of the earlier records; without it only a later record of its TAN would
// bring it.
TEST_F(HistoryMirrorTest, ChangeToARecordTheCopyHoldsClosedArrivesWithTheSweep) {
    const struct {
        int sweep;
        bool arrives;
    } cases[] = {{0, false}, {1000, true}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sweep);
        std::vector<transport> records = history(6);
        records[4].flags = 0; // still running
        writeMaster(bytesOf(records));
        writeCopy({});
        MirrorOptions options;
        options.sweepRecords = c.sweep;
        HistoryMirror m = mirror(options);
        ASSERT_EQ(m.pass(), ZvResult::Done);
        transport confirmed = records[1];
        confirmed.flags |= transportFlagConfirmed;
        put(master(), confirmed);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(m.pass(), ZvResult::Done);
        EXPECT_EQ(recordsOf(copyBytes())[1].flags, c.arrives ? confirmed.flags : records[1].flags);
        EXPECT_EQ(copyBytes() == masterBytes(), c.arrives);
    }
}

TEST_F(HistoryMirrorTest, OpenRecordIsRewrittenUntilTheCopyHoldsItClosed) {
    std::vector<transport> records = history(3);
    records[2].flags = 0;
    writeMaster(bytesOf(records));
    HistoryMirror m = mirror(withoutSweep());
    ASSERT_EQ(m.pass(), ZvResult::Done);
    records[2].endtime = 42200.0;
    put(master(), records[2]);
    ASSERT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(copyBytes(), masterBytes()) << "open in the copy: rewritten";
    records[2].flags = transportFlagClosed;
    put(master(), records[2]);
    ASSERT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(copyBytes(), masterBytes()) << "closing it is copied";
    records[2].flags |= transportFlagConfirmed;
    put(master(), records[2]);
    ASSERT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(recordsOf(copyBytes())[2].flags, transportFlagClosed) << "closed in the copy: left";
}

// A transport still running while a later one is already closed holds the resume position
// before it, so its closing reaches the copy with the next pass, not only with the sweep.
TEST_F(HistoryMirrorTest, ClosingOfAnOpenRecordBeforeAClosedOneArrivesWithTheNextPass) {
    std::vector<transport> records = history(5);
    records[2].flags = 0;
    writeMaster(bytesOf(records));
    HistoryMirror m = mirror(withoutSweep());
    ASSERT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(static_cast<uint32_t>(m.resumeposition()), recordSize)
        << "the last of the closed run before the open record";
    records[2].flags = transportFlagClosed;
    records[2].endtime = 42300.0;
    put(master(), records[2]);
    ASSERT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(recordsOf(copyBytes())[2].flags, transportFlagClosed);
    EXPECT_EQ(copyBytes(), masterBytes());
    EXPECT_EQ(static_cast<uint32_t>(m.resumeposition()), 4 * recordSize);
}

// A record that does not carry its own offset must not hold up the records after it.
TEST_F(HistoryMirrorTest, DamagedRecordInTheMiddleIsCopiedAsFoundAndTheRestFollows) {
    const CapturedWarnings warnings("zelva.plant");
    std::vector<transport> records = history(6);
    records[2].ownoffset = 4711;
    records[4].flags = 0;
    writeMaster(bytesOf(records));
    HistoryMirror m = mirror(withoutSweep());
    ASSERT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(copyBytes(), masterBytes());
    EXPECT_EQ(m.counts().damaged, 1u);

    records.push_back(stored(6, 0));
    writeMaster(bytesOf(records));
    ASSERT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(copyBytes(), masterBytes());
    EXPECT_EQ(m.counts().damaged, 1u) << "counted once, when it was copied";
}

// The last record may still be in writing: the copy waits for it instead of taking a torn one.
TEST_F(HistoryMirrorTest, LastRecordStillInWritingIsWaitedFor) {
    const std::vector<transport> records = history(4);
    const struct {
        const char* what;
        QByteArray tail;
    } cases[] = {{"whole record without its own offset yet", QByteArray(recordSize, '\0')},
                 {"half a record", bytesOf(stored(4, 0)).left(50)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeMaster(bytesOf(records) + c.tail);
        writeCopy({});
        HistoryMirror m = mirror();
        ASSERT_EQ(m.pass(), ZvResult::Done);
        EXPECT_EQ(copyBytes(), bytesOf(records));
        EXPECT_EQ(m.counts().damaged, 0u);
        writeMaster(bytesOf(records) + bytesOf(stored(4, 0)));
        ASSERT_EQ(m.pass(), ZvResult::Done);
        EXPECT_EQ(copyBytes(), masterBytes());
    }
}

TEST_F(HistoryMirrorTest, FirstPassAfterAStartLooksAtTheLastThousandRecordsAgain) {
    // Every record open, so the resume position stays where the first pass begins.
    std::vector<transport> records = history(5000, 0);
    writeCopy(bytesOf(records));
    const uint32_t firstLooked = (4999 * recordSize - 108000) / recordSize;
    records[firstLooked - 1].endtime = 1.0;
    records[firstLooked].endtime = 2.0;
    writeMaster(bytesOf(records));
    HistoryMirror m = mirror(withoutSweep());
    ASSERT_EQ(m.pass(), ZvResult::Done);
    const std::vector<transport> copied = recordsOf(copyBytes());
    EXPECT_EQ(double{copied[firstLooked - 1].endtime}, 0.0);
    EXPECT_EQ(copied[firstLooked].endtime, 2.0);
    EXPECT_EQ(m.counts().rewritten, 1u);
}

TEST_F(HistoryMirrorTest, InitialCopyMakesTheCopyEqualInPlace) {
    const struct {
        const char* what;
        QByteArray copy;
    } cases[] = {{"no copy", {}},
                 {"older copy", bytesOf(history(3000, 0))},
                 {"longer copy", bytesOf(history(1300)) + "torn"},
                 {"equal copy", bytesOf(history(1200))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeMaster(bytesOf(history(1200)));
        writeCopy(c.copy);
        const ino_t before = inodeOf(copy());
        HistoryMirror m = mirror();
        ASSERT_EQ(m.initialcopy(), ZvResult::Done);
        EXPECT_EQ(copyBytes(), masterBytes());
        EXPECT_EQ(inodeOf(copy()), before) << "the copy is never replaced";
    }
}

TEST_F(HistoryMirrorTest, WithoutAHistoryNothingIsCopied) {
    writeCopy(bytesOf(history(3)));
    HistoryMirror m = mirror();
    EXPECT_EQ(m.initialcopy(), ZvResult::NoMore);
    EXPECT_EQ(m.pass(), ZvResult::NoMore);
    EXPECT_EQ(copyBytes(), bytesOf(history(3)));
}

TEST_F(HistoryMirrorTest, HistoryShorterThanItsCopyCutsTheCopy) {
    const CapturedWarnings warnings("zelva.plant");
    writeMaster(bytesOf(history(4)));
    writeCopy(bytesOf(history(9)));
    HistoryMirror m = mirror();
    ASSERT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(copyBytes(), masterBytes());
    EXPECT_EQ(m.counts().cut, 1u);
}

// Two copiers of one PC (the main program's and the station panel's) never write at once.
TEST_F(HistoryMirrorTest, PassWaitsForNoOtherCopierAndChangesNothingWhileOneHoldsTheCopy) {
    const CapturedWarnings warnings("zelva.plant");
    writeMaster(bytesOf(history(5)));
    MirrorOptions options;
    options.copyLockTimeoutMs = 50;
    HistoryMirror m = mirror(options);
    {
        LockHeldElsewhere other(copy());
        ASSERT_TRUE(other.locked());
        EXPECT_EQ(m.pass(), ZvResult::NotOpen);
        EXPECT_EQ(m.initialcopy(), ZvResult::NotOpen);
        EXPECT_TRUE(copyBytes().isEmpty());
        EXPECT_EQ(m.counts().failedpasses, 1u);
    }
    EXPECT_EQ(m.pass(), ZvResult::Done);
    EXPECT_EQ(copyBytes(), masterBytes());
}

} // namespace
