/*
 * Exercises TZVFahrt, which keeps transport records in a file of fixed 108-byte slots and chains
 * records of one TAN through prevlink and nextlink. An append takes the end of the file as the
 * record's own offset, asks a bounded TAN index for the previous record and links the two; reads
 * move a cursor over the same slots. The cases compare the caller's record with the raw bytes on
 * file, because both have to carry the links. Many of them damage, tear, replace or delete the
 * file behind the component's back and then check where the next read or write lands.
 */
#include "shared/model/zvfahrt.h"

#include "platform/zvpath.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"
#include "tests/support/transportrecords.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Record n lies at n x recordSize. The cases also write offsets out as 108, 216, 324 and so on, so
// a change to the size of transport breaks those numbers too.
constexpr uint32_t recordSize = sizeof(transport);

// gtest builds a new fixture object for each test, but not for each turn of a loop inside one.
// Loops over cases therefore remove the history file themselves, since writeHistory and appendAll
// add to whatever is already there.
class History : public ::testing::Test {
  protected:
    QString historyPath() const { return zvpath::join(dir.dataDir(), historyFileName()); }

    QByteArray fileBytes() const { return fileContent(historyPath()); }
    transport onFile(uint32_t offset) const { return transportOnFile(historyPath(), offset); }
    // Writes the raw record past TZVFahrt, so neither its links nor its index take part. ReadWrite
    // keeps the rest of the file, where WriteOnly alone would truncate it. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void putOnFile(uint32_t offset, const transport& t) const {
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(offset));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(&t), recordSize), recordSize);
    }
    // Appends through the given history component and returns the records as stored.
    std::vector<transport> appendAll(TZVFahrt& history, const std::vector<uint32_t>& tans) const {
        std::vector<transport> stored;
        for (const uint32_t tan : tans) {
            // writefahrt fills in the own offset, the prevlink and a made-up TAN in the caller's
            // record, so the copy is taken after the call. The nextlink in that copy stays as it
            // was then; a later append changes it on file only.
            transport t = withTan(tan);
            EXPECT_EQ(history.writefahrt(t), ZvResult::Done);
            stored.push_back(t);
        }
        return stored;
    }
    // Appends records of the given TANs to the file at path as another program does, through a
    // history component of its own.
    void writeHistory(const QString& path, const std::vector<uint32_t>& tans) const {
        // The writer has its own index and cursor, so a TZVFahrt under test learns of these
        // records only through the file.
        TZVFahrt writer;
        writer.init(path);
        appendAll(writer, tans);
    }
    // Gives the record at offset another own offset, as damage on the share or a record still in
    // writing does.
    void setOwnOffset(uint32_t offset, uint32_t ownoffset) const {
        // A record counts as sound when its own offset equals the place it lies at, so changing
        // this one field is enough to make it a damaged one.
        transport t = onFile(offset);
        t.ownoffset = ownoffset;
        putOnFile(offset, t);
    }
    // TANs 1 to 4, the second record's own offset damaged.
    void writeDamagedHistory() const {
        writeHistory(historyPath(), {1, 2, 3, 4});
        setOwnOffset(108, 999);
    }

    TestDataDir dir;
};

} // namespace

TEST_F(History, AppendsLinkRecordsOfOneTan) {
    TZVFahrt history;
    history.init(historyPath());
    const std::vector<transport> stored = appendAll(history, {7, 9, 7, 7});

    const uint32_t own[] = {0, 108, 216, 324};
    // The first record of a chain points to itself, because 0 is a real offset and cannot mean
    // "none": the record at 216 has prevlink 0 since TAN 7 was first written there, while TAN 9 at
    // 108 has 108.
    const uint32_t prev[] = {0, 108, 0, 216};
    // Here 0 does mean "none", as no record can be followed by the one at the start of the file.
    // The values other than 0 are written into older records by later appends: 216 into the record
    // at 0, then 324 into the one at 216.
    const uint32_t next[] = {216, 0, 324, 0};
    ASSERT_EQ(fileBytes().size(), 4 * 108);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stored[i].ownoffset, own[i]) << i;
        EXPECT_EQ(stored[i].prevlink, prev[i]) << i;
        const transport t = onFile(own[i]);
        EXPECT_EQ(t.ownoffset, own[i]) << i;
        EXPECT_EQ(t.prevlink, prev[i]) << i;
        EXPECT_EQ(t.nextlink, next[i]) << i;
        EXPECT_EQ(t.sendstation, 0x0105) << "the rest of the record stays as given";
    }
}

TEST_F(History, TanZeroTakesTheOwnOffsetAndJoinsNoChain) {
    TZVFahrt history;
    history.init(historyPath());
    const std::vector<transport> stored = appendAll(history, {0, 0, 0});
    for (int i = 0; i < 3; ++i) {
        const uint32_t own = i * recordSize;
        EXPECT_EQ(stored[i].tan, own);
        EXPECT_EQ(stored[i].prevlink, own);
        EXPECT_EQ(onFile(own).nextlink, 0u);
    }
    // A search returns the offset last kept for the TAN, or the given offset if there is none, and
    // keeps the given one as the latest. Had TAN 0 been kept by the first call, the second would
    // return 500.
    EXPECT_EQ(history.searchTANindex(Tan{0}, HistoryOffset{500}), HistoryOffset{500});
    EXPECT_EQ(history.searchTANindex(Tan{0}, HistoryOffset{600}), HistoryOffset{600})
        << "TAN 0 is never kept, so it never matches";
}

TEST_F(History, IndexIsRebuiltFromTheFile) {
    writeHistory(historyPath(), {0, 7, 9, 7});
    TZVFahrt history;
    history.init(historyPath());
    // The new component has seen none of the four appends, so the link to 216 can come only from
    // reading the file. TAN 9 was third there, at 2 x 108.
    transport t = withTan(9);
    ASSERT_EQ(history.writefahrt(t), ZvResult::Done);
    EXPECT_EQ(t.ownoffset, 432u);
    EXPECT_EQ(t.prevlink, 216u);
    EXPECT_EQ(onFile(216).nextlink, 432u);

    // Each search also enters its own offset: TAN 7 was last on file at 324, and the next search
    // for it finds the 540 given here. The order of these lines matters.
    EXPECT_EQ(history.searchTANindex(Tan{7}, HistoryOffset{540}), HistoryOffset{324});
    EXPECT_EQ(history.searchTANindex(Tan{7}, HistoryOffset{648}), HistoryOffset{540});
    EXPECT_EQ(history.searchTANindex(Tan{9}, HistoryOffset{756}), HistoryOffset{432});
    EXPECT_EQ(history.searchTANindex(Tan{12}, HistoryOffset{864}), HistoryOffset{864});
}

TEST_F(History, TanOutOfTheLatest1024StartsANewChain) {
    struct Case {
        int newTansBetween;
        bool chained;
    };
    // The index holds 1024 TANs. TAN 5 takes one place, so 1023 new TANs still fit beside it, and
    // the 1024th takes over its place. The last record then starts a chain of its own, and the
    // record at 0 keeps nextlink 0.
    for (const Case c : {Case{1023, true}, Case{1024, false}}) {
        QFile::remove(historyPath());
        TZVFahrt history;
        history.init(historyPath());
        std::vector<uint32_t> tans{5};
        for (int i = 0; i < c.newTansBetween; ++i)
            tans.push_back(static_cast<uint32_t>(100 + i));
        tans.push_back(5);
        const std::vector<transport> stored = appendAll(history, tans);
        const transport& last = stored.back();
        EXPECT_EQ(last.prevlink, c.chained ? 0u : last.ownoffset) << c.newTansBetween;
        EXPECT_EQ(onFile(0).nextlink, c.chained ? last.ownoffset : 0u) << c.newTansBetween;
    }
}

TEST_F(History, EachInstanceHasItsOwnInsertPlace) {
    TZVFahrt first;
    TZVFahrt second;
    // No init is called: the index works in memory without a history file, which lets the case
    // look at the insert place alone.
    EXPECT_EQ(first.searchTANindex(Tan{1}, HistoryOffset{10}), HistoryOffset{10});
    // These are 1023 entries. A place shared by both instances would stand at 1 + 1023 = 1024
    // afterwards, which wraps round to the first slot.
    for (uint32_t tan = 2; tan <= 1024; ++tan)
        second.searchTANindex(Tan{tan}, HistoryOffset{tan});
    // With one insert place for both, this would land on the slot of TAN 1.
    first.searchTANindex(Tan{2}, HistoryOffset{20});
    EXPECT_EQ(first.searchTANindex(Tan{1}, HistoryOffset{30}), HistoryOffset{10});
}

TEST_F(History, EditsOnlyOnTheRecordGrid) {
    TZVFahrt history;
    history.init(historyPath());
    std::vector<transport> stored = appendAll(history, {7, 9});
    const QByteArray before = fileBytes();

    struct Case {
        uint32_t offset;
        ZvResult result;
    };
    // The file ends at 216. Offset 50 is off the grid, 324 is on the grid but leaves a gap of one
    // record after the end, 217 is just past the end, and 0xFFFFFFFF would overflow 32 bits if a
    // record size were added to it.
    for (const Case c : {Case{50, ZvResult::Refused}, Case{324, ZvResult::Refused},
                         Case{217, ZvResult::Refused}, Case{0xFFFFFFFF, ZvResult::Refused}}) {
        transport t = stored[0];
        t.ownoffset = c.offset;
        t.flags = transportFlagConfirmed;
        EXPECT_EQ(history.editfahrt(t), c.result) << c.offset;
        EXPECT_EQ(fileBytes(), before) << "nothing written at " << c.offset;
    }

    transport confirmed = stored[1];
    confirmed.flags |= transportFlagConfirmed;
    ASSERT_EQ(history.editfahrt(confirmed), ZvResult::Done);
    EXPECT_EQ(onFile(108).flags, transportFlagConfirmed);
    EXPECT_EQ(fileBytes().size(), before.size());

    // 216 is exactly the end of the file, the one offset without a record that an edit accepts.
    transport appended = withTan(11);
    appended.ownoffset = 216;
    ASSERT_EQ(history.editfahrt(appended), ZvResult::Done) << "the end of the file appends";
    EXPECT_EQ(fileBytes().size(), 3 * 108);
}

TEST_F(History, EditWithoutAFileIsNotOpen) {
    TZVFahrt history;
    history.init(historyPath());
    transport t = withTan(7);
    EXPECT_EQ(history.editfahrt(t), ZvResult::NotOpen);
    EXPECT_FALSE(QFile::exists(historyPath())) << "an edit never creates the history";
    transport r;
    // Without a file a read is Refused, whereas an existing but empty file gives NoMore. Callers
    // can tell the two apart.
    EXPECT_EQ(history.readfahrt(r, FahrtReadMode::First), ZvResult::Refused);
}

TEST_F(History, ReadModes) {
    writeHistory(historyPath(), {1, 2, 3});
    TZVFahrt history;
    history.init(historyPath());
    transport t;
    const auto read = [&](FahrtReadMode mode, uint32_t offset = 0) {
        // The record is cleared before each read, so a TAN left over from the read before cannot
        // satisfy the next check.
        t = transport{};
        return history.readfahrt(t, mode, HistoryOffset{offset});
    };
    ASSERT_EQ(read(FahrtReadMode::First), ZvResult::Done);
    EXPECT_EQ(t.tan, 1u);
    // NoMore leaves the cursor where it is: it still stands on TAN 1, so the following Next gives
    // TAN 2.
    EXPECT_EQ(read(FahrtReadMode::Previous), ZvResult::NoMore) << "nothing before the first";
    ASSERT_EQ(read(FahrtReadMode::Next), ZvResult::Done);
    EXPECT_EQ(t.tan, 2u);
    ASSERT_EQ(read(FahrtReadMode::Previous), ZvResult::Done);
    EXPECT_EQ(t.tan, 1u);
    ASSERT_EQ(read(FahrtReadMode::Last), ZvResult::Done);
    EXPECT_EQ(t.tan, 3u);
    EXPECT_EQ(read(FahrtReadMode::Next), ZvResult::NoMore);
    ASSERT_EQ(read(FahrtReadMode::AtOffset, 108), ZvResult::Done);
    EXPECT_EQ(t.tan, 2u);
    ASSERT_EQ(read(FahrtReadMode::Next), ZvResult::Done);
    EXPECT_EQ(t.tan, 3u);
    EXPECT_EQ(read(static_cast<FahrtReadMode>(5)), ZvResult::Refused);

    // 324 is the end of a file of three records. The same offset becomes readable once another
    // component has appended there, without a new init.
    EXPECT_EQ(read(FahrtReadMode::AtOffset, 324), ZvResult::NoMore) << "not written yet";
    writeHistory(historyPath(), {4});
    ASSERT_EQ(read(FahrtReadMode::AtOffset, 324), ZvResult::Done);
    EXPECT_EQ(t.tan, 4u);
}

// The performance statistics and the state window's transport list read Last while a record may
// still be in writing at the end.
TEST_F(History, LastOfAHistoryEndingInAPartRecordIsTheLastWholeOne) {
    // The tails cover a single byte, a middle value and one byte short of a record. With 107 the
    // file has 431 bytes, which still hold only three whole records, so Last has to give the one
    // at 216.
    for (const int tail : {1, 50, static_cast<int>(recordSize) - 1}) {
        SCOPED_TRACE(tail);
        QFile::remove(historyPath());
        writeHistory(historyPath(), {1, 2, 3});
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(QByteArray(tail, 'x')), tail);
        file.close();
        TZVFahrt history(FahrtOptions::readOnly());
        history.init(historyPath());
        transport t;
        ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Last), ZvResult::Done);
        EXPECT_EQ(t.tan, 3u);
        EXPECT_EQ(t.ownoffset, 2 * recordSize);
    }
}

// On a network share the size told may lag behind another PC's write: AtOffset looks again
// before it tells that the offset is not written yet.
TEST_F(History, AtOffsetLooksAgainAtASizeThatLagsBehindAWrite) {
    writeHistory(historyPath(), {1, 2, 3});
    struct Case {
        const char* what;
        int laggingLooks;
        ZvResult expected;
    };
    // The record asked for lies at 216 in a file of 324 bytes. A lagging look tells 324 - 108 =
    // 216, which makes the offset look like the end of the file; a later look telling 324 shows
    // that the record is there.
    const Case cases[] = {
        {"the size grows between two looks", 1, ZvResult::Done},
        {"the size never catches up", std::numeric_limits<int>::max(), ZvResult::NoMore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int looks = 0;
        // The size source refers to looks and to the case, so the options and the history are
        // declared after them and are destroyed first.
        FahrtOptions options = FahrtOptions::readOnly();
        // The size before the last append, until the share has caught up.
        options.sizeSource = [&](const RecordFile& file) {
            return ++looks <= c.laggingLooks ? file.size() - recordSize : file.size();
        };
        TZVFahrt history(options);
        history.init(historyPath());
        transport t{};
        EXPECT_EQ(history.readfahrt(t, FahrtReadMode::AtOffset, HistoryOffset{2 * recordSize}),
                  c.expected);
        if (c.expected == ZvResult::Done) {
            EXPECT_EQ(t.tan, 3u);
        }
        // Holds for both cases: even when the size never catches up, NoMore is told only after
        // more than one look.
        EXPECT_GT(looks, 1);
    }
}

TEST_F(History, ReadsOfAnEmptyFile) {
    // Opening for writing creates the empty file, and the temporary QFile closes it again at the
    // end of the statement.
    QFile(historyPath()).open(QIODevice::WriteOnly);
    TZVFahrt history;
    history.init(historyPath());
    transport t;
    EXPECT_EQ(history.readfahrt(t, FahrtReadMode::First), ZvResult::NoMore);
    EXPECT_EQ(history.readfahrt(t, FahrtReadMode::Next), ZvResult::NoMore);
    EXPECT_EQ(history.readfahrt(t, FahrtReadMode::Last), ZvResult::NoMore);
}

TEST_F(History, DamagedRecordsAreSkippedOrRefused) {
    writeDamagedHistory();
    // Has to stand before init, because the index build already reports the first skip; otherwise
    // the list would hold fewer messages than skippedrecords counts.
    const CapturedWarnings warnings("zelva.history");
    TZVFahrt history;
    history.init(historyPath());
    EXPECT_EQ(history.skippedrecords(), 1u) << "the index build stepped over it";
    transport t;
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::First), ZvResult::Done);
    // The cursor goes from 0 over the damaged record at 108 to TAN 3 at 216, and Previous steps
    // over the same record on the way back to 0.
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Next), ZvResult::Done);
    EXPECT_EQ(t.tan, 3u);
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Previous), ZvResult::Done);
    EXPECT_EQ(t.tan, 1u);
    EXPECT_EQ(history.readfahrt(t, FahrtReadMode::AtOffset, HistoryOffset{108}), ZvResult::Refused);
    EXPECT_EQ(t.tan, 1u) << "the caller's record is left alone";
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Next), ZvResult::Done);
    EXPECT_EQ(t.tan, 3u);
    EXPECT_EQ(history.readfahrt(t, FahrtReadMode::AtOffset, HistoryOffset{50}), ZvResult::Refused);
    EXPECT_EQ(history.skippedrecords(), 3u);
    ASSERT_EQ(warnings.messages().size(), 3) << "each skip is reported";
    EXPECT_TRUE(warnings.messages()[2].contains(QStringLiteral("3 in all")));

    // At the end a damaged record may still be in writing: it is waited for, not skipped.
    setOwnOffset(324, 0);
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::AtOffset, HistoryOffset{216}), ZvResult::Done);
    EXPECT_EQ(history.readfahrt(t, FahrtReadMode::Next), ZvResult::NoMore);
    setOwnOffset(324, 324);
    // NoMore left the cursor on 216, so the same call tries 324 again and finds the record now
    // that its own offset fits.
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Next), ZvResult::Done);
    EXPECT_EQ(t.tan, 4u);
}

TEST_F(History, DamagedPreviousRecordIsNotOverwritten) {
    struct Case {
        const char* what;
        uint32_t ownoffset;
        uint32_t tan;
    };
    // Either field alone must break the link: the first case keeps the TAN but not the own offset,
    // the second has the right own offset 0 but belongs to TAN 8.
    const Case cases[] = {
        {"own offset damaged", 5000, 7},
        {"another TAN in its place", 0, 8},
    };
    for (const Case& c : cases) {
        QFile::remove(historyPath());
        TZVFahrt history;
        history.init(historyPath());
        appendAll(history, {7, 9});
        // The damage comes after the appends, so the index still names offset 0 for TAN 7. Only a
        // look at the record on file can show that it no longer fits.
        transport damaged = onFile(0);
        damaged.ownoffset = c.ownoffset;
        damaged.tan = c.tan;
        putOnFile(0, damaged);
        const QByteArray before = fileBytes();

        transport t = withTan(7);
        ASSERT_EQ(history.writefahrt(t), ZvResult::Done) << c.what;
        EXPECT_EQ(t.prevlink, t.ownoffset) << c.what << ": a new chain begins";
        // Only the first 216 bytes are compared, as the new record adds 108 behind them. A
        // nextlink written into the damaged record would show up here.
        EXPECT_EQ(fileBytes().left(before.size()), before) << c.what << ": nothing rewritten";
    }
}

TEST_F(History, AppendAfterATornTailStaysOnTheGrid) {
    TZVFahrt history;
    history.init(historyPath());
    appendAll(history, {1, 2});
    QFile file(historyPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(QByteArray(50, 'x')), 50);
    file.close();

    transport t = withTan(3);
    // The file has 216 + 50 = 266 bytes, of which two records are whole. The append starts at 216
    // and covers the torn bytes; starting at 266 would put this record and those after it off the
    // grid.
    ASSERT_EQ(history.writefahrt(t), ZvResult::Done);
    EXPECT_EQ(t.ownoffset, 216u);
    EXPECT_EQ(fileBytes().size(), 3 * 108);
    EXPECT_EQ(onFile(216).tan, 3u);
}

TEST_F(History, FileReplacedUnderItsNameIsFollowed) {
    TZVFahrt history;
    history.init(historyPath());
    appendAll(history, {1, 2, 3});
    transport t;
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Last), ZvResult::Done);

    // Another program builds a new file (here: TAN 7 at 0, TAN 8 at 108) and renames it in.
    const QString fresh = zvpath::join(dir.dataDir(), "JobHist20_new.zvw");
    writeHistory(fresh, {7, 8});
    // QFile::rename does not replace an existing file, so the old one is removed first.
    ASSERT_TRUE(QFile::remove(historyPath()));
    ASSERT_TRUE(QFile::rename(fresh, historyPath()));

    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Last), ZvResult::Done);
    EXPECT_EQ(t.tan, 8u);
    transport appended = withTan(7);
    ASSERT_EQ(history.writefahrt(appended), ZvResult::Done);
    EXPECT_EQ(appended.ownoffset, 216u) << "appended to the new file, not the deleted one";
    // The old index knew only TANs 1 to 3 and would have started a new chain with prevlink 216.
    // The link to 0 shows that the index was read again from the new file.
    EXPECT_EQ(appended.prevlink, 0u) << "linked by the new file's index";
    EXPECT_EQ(onFile(0).nextlink, 216u);
    EXPECT_EQ(fileBytes().size(), 3 * 108);
}

TEST_F(History, AppendGoesToTheFileNowUnderTheNameNotIntoTheOldOne) {
    struct Case {
        const char* what;
        std::vector<uint32_t> renamedIn; // TANs of the file put in place; none: the name is gone
        uint32_t own;
    };
    // The component has appended up to 324 in the old file. The renamed-in file ends at 216, so
    // the record belongs there; with the name gone, a new file is created and the record becomes
    // its first, at 0.
    const Case cases[] = {
        {"another file renamed over it", {8, 9}, 216},
        {"the file deleted", {}, 0},
    };
    for (const Case& c : cases) {
        QFile::remove(historyPath());
        writeHistory(historyPath(), {1, 2});
        TZVFahrt history;
        history.init(historyPath());
        appendAll(history, {3});
        // Keeps the old file reachable, to see what lands in it.
        const int old = ::open(QFile::encodeName(historyPath()).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(old, 0);
        if (c.renamedIn.empty()) {
            ASSERT_TRUE(QFile::remove(historyPath()));
        } else {
            const QString fresh = zvpath::join(dir.dataDir(), "JobHist20_new.zvw");
            QFile::remove(fresh);
            writeHistory(fresh, c.renamedIn);
            // The POSIX rename replaces the target in one step, so the name leads to either the
            // old or the new file at every moment.
            ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(),
                               QFile::encodeName(historyPath()).constData()),
                      0);
        }

        transport t = withTan(7);
        ASSERT_EQ(history.writefahrt(t), ZvResult::Done) << c.what;
        EXPECT_EQ(t.ownoffset, c.own) << c.what;
        EXPECT_EQ(fileBytes().size(), c.own + recordSize) << c.what;
        EXPECT_EQ(onFile(c.own).tan, 7u) << c.what;
        struct stat info {};
        ASSERT_EQ(::fstat(old, &info), 0);
        // The descriptor opened before the change still reaches the old file. Its size must stay
        // at the three records it had, which shows that the append did not go through a handle
        // left open on it.
        EXPECT_EQ(info.st_size, 3 * recordSize) << c.what << ": nothing went into the old file";
        ::close(old);
        transport next;
        // Next has to give the record just appended, at 216 or at 0. In the newly created file, a
        // cursor carried over from the old one would lie at or past the end.
        ASSERT_EQ(history.readfahrt(next, FahrtReadMode::Next), ZvResult::Done) << c.what;
        EXPECT_EQ(next.ownoffset, c.own) << c.what << ": the reader goes on in the new file";
    }
}

// The event processing holds the history lock for a tick of writes; the held history keeps the
// size itself, so every write of the tick must still land where the file's end is.
TEST_F(History, HeldHistoryWritesAtTheEndItKeepsAndFollowsTheNameAgainWhenReleased) {
    writeHistory(historyPath(), {1, 2});
    {
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(QByteArray(30, 'x')), 30); // a torn tail of a crashed writer
    }
    TZVFahrt history;
    history.init(historyPath());
    // The file has 2 x 108 + 30 = 246 bytes at this point, so the size kept from here on has to
    // leave out the torn tail: TAN 3 goes to 216 and TAN 4 to 324.
    history.holdfile();

    EXPECT_EQ(appendAll(history, {3, 4}).back().ownoffset, 2 * recordSize + recordSize);
    transport byEdit = withTan(5);
    byEdit.ownoffset = 4 * recordSize; // the end of the file: the edit appends it
    // This edit appends, so it must move the kept end from 432 to 540. Otherwise the next append
    // would land on 432 and overwrite TAN 5.
    ASSERT_EQ(history.editfahrt(byEdit), ZvResult::Done);
    EXPECT_EQ(appendAll(history, {6}).back().ownoffset, 5 * recordSize);
    byEdit.flags = 1;
    // Now the record exists and the edit works in place. The kept end must not move, or TAN 7
    // would leave a gap at 648.
    ASSERT_EQ(history.editfahrt(byEdit), ZvResult::Done);
    EXPECT_EQ(appendAll(history, {7}).back().ownoffset, 6 * recordSize);
    ASSERT_EQ(fileBytes().size(), 7 * recordSize);
    const uint32_t tans[] = {1, 2, 3, 4, 5, 6, 7};
    for (uint32_t k = 0; k < 7; ++k)
        EXPECT_EQ(onFile(k * recordSize).tan, tans[k]) << k;
    EXPECT_EQ(onFile(4 * recordSize).flags, 1);

    history.releasefile();
    // Once released, every write looks at the name again.
    const QString fresh = zvpath::join(dir.dataDir(), "JobHist20_new.zvw");
    // The replacement is once shorter and once longer than the file before it: 2 records after 7,
    // then 5 after 3. A size kept from the old file would be wrong in either direction. The TANs
    // start at 20, so TAN 10 is new to both.
    for (const uint32_t kept : {2u, 5u}) {
        std::vector<uint32_t> tans(kept);
        std::iota(tans.begin(), tans.end(), 20u);
        writeHistory(fresh, tans);
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(),
                           QFile::encodeName(historyPath()).constData()),
                  0);
        EXPECT_EQ(appendAll(history, {10}).back().ownoffset, kept * recordSize)
            << "a file of " << kept << " records put in place under the name";
    }
}

TEST_F(History, InitOnAnotherPathLeavesTheOldFile) {
    const QString copyPath = zvpath::join(dir.localDir(), historyCopyFileName());
    TZVFahrt history;
    history.init(historyPath());
    appendAll(history, {1});
    // A second init switches the file without a shutdown in between. The append after it must go
    // to the copy alone.
    history.init(copyPath);
    appendAll(history, {2, 3});
    // Both sizes are read before shutdown, so the records have to be on file while the history is
    // still open.
    EXPECT_EQ(fileBytes().size(), 108);
    EXPECT_EQ(QFileInfo(copyPath).size(), 2 * 108);
    history.shutdown();
}

TEST_F(History, OffGridAtOffsetLeavesTheNextCursorAlone) {
    writeHistory(historyPath(), {1, 2, 3});
    TZVFahrt history;
    history.init(historyPath());
    transport t;
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::First), ZvResult::Done);
    EXPECT_EQ(history.readfahrt(t, FahrtReadMode::AtOffset, HistoryOffset{50}), ZvResult::Refused);
    EXPECT_EQ(t.tan, 1u) << "the caller's record is left alone";
    // The cursor still stands on 0. Had it taken over 50, Next would look at 50 + 108 = 158, find
    // no matching own offset there and count a sound record as damaged.
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Next), ZvResult::Done);
    EXPECT_EQ(t.tan, 2u);
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Previous), ZvResult::Done);
    EXPECT_EQ(t.tan, 1u);
    EXPECT_EQ(history.skippedrecords(), 0u) << "no sound record was taken for a damaged one";
}

TEST_F(History, RelinkKeepsAFlagAnotherProgramSetMeanwhile) {
    // Mass confirm marks each record as soon as the next one is on file, which is just when the
    // appending side links the two.
    constexpr int records = 4000;
    TZVFahrt history;
    history.init(historyPath());
    // The first record is written before the thread starts, so the file exists when the thread
    // opens it.
    appendAll(history, {7});
    std::atomic<bool> appending{true};
    std::thread confirmer([&] {
        const int fd = ::open(QFile::encodeName(historyPath()).constData(), O_RDWR | O_CLOEXEC);
        for (int r = 0; fd >= 0 && r + 1 < records; ++r) {
            struct stat info {};
            // Waits until record r + 1 is whole on file, which takes (r + 2) x 108 bytes. Looking
            // at appending as well ends the wait if the appends stop short, so that join cannot
            // hang.
            while (::fstat(fd, &info) == 0 && info.st_size < (r + 2) * off_t{recordSize} &&
                   appending)
                ;
            const uint16_t flags = transportFlagConfirmed;
            // Writes the two bytes of the flags and nothing else, so the confirmer cannot itself
            // undo a nextlink that the appending side sets in the same record.
            if (::pwrite(fd, &flags, sizeof flags, r * recordSize + offsetof(transport, flags)) !=
                sizeof flags)
                break;
        }
        if (fd >= 0)
            ::close(fd);
    });
    for (int i = 1; i < records; ++i) {
        transport t = withTan(7);
        EXPECT_EQ(history.writefahrt(t), ZvResult::Done);
    }
    // Cleared after the last append and before the join: the thread may still be waiting for a
    // size that failed appends would never reach.
    appending = false;
    confirmer.join();

    const QByteArray bytes = fileBytes();
    ASSERT_EQ(bytes.size(), records * qsizetype{recordSize});
    int lostFlags = 0;
    // The last record is left out, as it has no successor: nothing links it and the confirmer does
    // not mark it.
    for (int r = 0; r + 1 < records; ++r) {
        transport t;
        std::memcpy(&t, bytes.constData() + r * recordSize, recordSize);
        EXPECT_EQ(t.nextlink, (r + 1) * recordSize) << r;
        // A relink that wrote the whole record back would restore flags of 0 over the mark set in
        // between. Such records are counted, so a run gives one message and not thousands.
        lostFlags += t.flags != transportFlagConfirmed;
    }
    EXPECT_EQ(lostFlags, 0) << "the relink wrote back flags it had read before the edit";
    EXPECT_EQ(history.failedrelinks(), 0u);
}

TEST_F(History, IndexFollowsAFileThatChangedSinceInit) {
    // The index was built from no file or from another file than the one the first append meets.
    struct Case {
        const char* what;
        std::vector<uint32_t> atInit;   // empty: no file at init
        std::vector<uint32_t> appended; // by another program into a fresh file after init
        uint32_t expectedPrev;
    };
    // In the second case the index from init names offset 0 for TAN 7, but the new file holds TAN
    // 8 there and TAN 7 at 108. The expected 108 therefore needs an index read from the new file.
    const Case cases[] = {
        {"missing at init, then created", {}, {7}, 0},
        {"replaced after init", {7}, {8, 7}, 108},
    };
    for (const Case& c : cases) {
        QFile::remove(historyPath());
        if (!c.atInit.empty())
            writeHistory(historyPath(), c.atInit);
        TZVFahrt history;
        history.init(historyPath());

        const QString fresh = zvpath::join(dir.dataDir(), "JobHist20_new.zvw");
        writeHistory(fresh, c.appended);
        QFile::remove(historyPath());
        ASSERT_TRUE(QFile::rename(fresh, historyPath())) << c.what;

        transport t = withTan(7);
        ASSERT_EQ(history.writefahrt(t), ZvResult::Done) << c.what;
        EXPECT_EQ(t.prevlink, c.expectedPrev) << c.what;
        // The link must be in the file now under the name, in the record of TAN 7 there; the
        // appended record lies at 108 in the first case and at 216 in the second.
        EXPECT_EQ(onFile(c.expectedPrev).nextlink, t.ownoffset) << c.what;
    }
}

TEST_F(History, IndexBuildReadsAcrossBlocksOfRecords) {
    // More than one block of records, a damaged record first in the second block, and the TANs
    // of both blocks still chained afterwards.
    constexpr uint32_t count = 1100;
    std::vector<uint32_t> tans;
    // 300 different TANs stay well below the 1024 places of the index, so none falls out and a
    // wrong answer can come only from the reading.
    for (uint32_t i = 0; i < count; ++i)
        tans.push_back(1 + i % 300);
    writeHistory(historyPath(), tans);
    setOwnOffset(1024 * recordSize, 1);

    TZVFahrt history;
    history.init(historyPath());
    EXPECT_EQ(history.skippedrecords(), 1u);
    // The latest record of TAN 1 + 1099 % 300 is the last one; of TAN 1 + 1024 % 300 (damaged)
    // the one before it.
    EXPECT_EQ(history.searchTANindex(Tan{1 + 1099 % 300}, HistoryOffset{count * recordSize}),
              HistoryOffset{1099 * recordSize});
    // TAN 125 lies at records 124, 424, 724 and 1024. The last of them is damaged, so 724 is the
    // latest sound one.
    EXPECT_EQ(history.searchTANindex(Tan{1 + 1024 % 300}, HistoryOffset{count * recordSize}),
              HistoryOffset{724 * recordSize});
    transport t;
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Previous), ZvResult::Done)
        << "the reader stands on the last record, as after reading the file record by record";
    EXPECT_EQ(t.ownoffset, 1098 * recordSize);
}

TEST_F(History, FailedAppendLeavesFileAndRecordAsTheyWere) {
    TZVFahrt history;
    history.init(historyPath());
    appendAll(history, {7, 9});
    const QByteArray before = fileBytes();

    // The record carries values that a successful append would replace: TAN 0 would become 216,
    // and so would the own offset and the prevlink. Finding them unchanged shows that the caller's
    // record is touched only after the write has succeeded.
    transport t = withTan(0);
    t.ownoffset = 0xAAAA;
    t.prevlink = 0xBBBB;
    {
        // Room for half a record: the write stops in the middle of it.
        const FileSizeLimit limit(before.size() + recordSize / 2);
        EXPECT_EQ(history.writefahrt(t), ZvResult::Refused);
    }
    EXPECT_EQ(fileBytes(), before) << "the torn record is cut off again";
    EXPECT_EQ(t.ownoffset, 0xAAAAu);
    EXPECT_EQ(t.tan, 0u);
    EXPECT_EQ(t.prevlink, 0xBBBBu);

    transport again = withTan(7);
    ASSERT_EQ(history.writefahrt(again), ZvResult::Done);
    // The retry takes the same offset 216 and still finds TAN 7 at 0, so the failed append left
    // neither bytes nor an index entry in its way.
    EXPECT_EQ(again.ownoffset, 216u);
    EXPECT_EQ(again.prevlink, 0u);
    EXPECT_EQ(onFile(0).nextlink, 216u);
}

TEST_F(History, AppendedRecordIsTheLatestOfItsTan) {
    TZVFahrt history;
    history.init(historyPath());
    transport t = withTan(7);
    // The caller may hand over a record with an old link in it. As the newest of its TAN it has no
    // successor, so the append clears the field both in the caller's record and on file.
    t.nextlink = 4711;
    ASSERT_EQ(history.writefahrt(t), ZvResult::Done);
    EXPECT_EQ(t.nextlink, 0u);
    EXPECT_EQ(onFile(0).nextlink, 0u) << "no link to a record that does not exist";
}

TEST_F(History, FindTanAsksTheIndexWithoutChangingIt) {
    TZVFahrt history;
    history.init(historyPath());
    appendAll(history, {7, 9, 7});
    EXPECT_EQ(history.findTAN(Tan{7}), HistoryOffset{216});
    EXPECT_EQ(history.findTAN(Tan{9}), HistoryOffset{108});
    EXPECT_EQ(history.findTAN(Tan{12}), std::nullopt);
    // searchTANindex would return a kept offset if there were one; getting back its own argument
    // shows that TAN 12 was unknown until this call.
    EXPECT_EQ(history.searchTANindex(Tan{12}, HistoryOffset{324}), HistoryOffset{324})
        << "the question did not take TAN 12 in";
}

TEST_F(History, IndexLeftToTheFirstAppend) {
    writeHistory(historyPath(), {7, 9});
    FahrtOptions options;
    options.indexAtInit = false;
    TZVFahrt history(options);
    history.init(historyPath());
    EXPECT_EQ(history.findTAN(Tan{7}), std::nullopt) << "init read nothing";
    transport t;
    // With an index build at init the cursor would stand on the last record and Next would give
    // NoMore. Without it, reading begins with the record at 0.
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::Next), ZvResult::Done)
        << "the reader stands at the start";
    EXPECT_EQ(t.tan, 7u);

    transport appended = withTan(7);
    ASSERT_EQ(history.writefahrt(appended), ZvResult::Done);
    // The index has to be read before the link is chosen. An append with an empty index would
    // start a new chain, with prevlink 216.
    EXPECT_EQ(appended.prevlink, 0u) << "the append read the index first";
    EXPECT_EQ(history.findTAN(Tan{9}), HistoryOffset{108});
}

TEST_F(History, OptionsOfAnotherUser) {
    FahrtOptions options;
    options.tanIndexSize = 3;
    options.zeroRecordFirst = true;
    TZVFahrt history(options);
    history.init(historyPath());
    // The zero record takes offset 0, so append i lands at (i + 1) x 108. TANs 5, 6 and 7 fill the
    // index and TAN 8 pushes out TAN 5, so the last record, at 648, starts a chain of its own.
    const std::vector<transport> stored = appendAll(history, {0, 5, 6, 7, 8, 5});
    EXPECT_EQ(fileBytes().left(recordSize), QByteArray(recordSize, '\0'))
        << "the file begins with the zero record";
    EXPECT_EQ(stored[0].ownoffset, 108u);
    EXPECT_EQ(stored[0].tan, 108u);
    EXPECT_EQ(stored[5].ownoffset, 648u);
    EXPECT_EQ(stored[5].prevlink, 648u) << "TAN 5 fell out of an index of three";
}

TEST_F(History, IndexWalkHandsOnEverySoundRecord) {
    writeDamagedHistory();
    const CapturedWarnings quiet("zelva.history");
    TZVFahrt history;
    history.init(historyPath());
    std::vector<uint32_t> seen;
    // Walks the file a second time after init, and hands each record over while the walk is still
    // going on. The edit inside the callback uses the same history, and TAN 4 must still be
    // reached after it.
    history.initTANindex([&](const transport& t) {
        seen.push_back(t.tan);
        if (t.tan == 3) {
            transport edited = t;
            edited.flags = transportFlagConfirmed;
            EXPECT_EQ(history.editfahrt(edited), ZvResult::Done);
        }
    });
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(onFile(216).flags, transportFlagConfirmed) << "an edit on the way lands";
    EXPECT_EQ(history.findTAN(Tan{4}), HistoryOffset{324});
}

TEST_F(History, MadeUpTanJoinsNoChainOfAPlantTan) {
    // TAN 0 asks for a made-up TAN; a restart opens the history afresh and reads its index.
    constexpr uint32_t restart = 0xFFFFFFFF;
    struct Case {
        const char* what;
        std::vector<uint32_t> tans; // the record of append i lands at i x 108
        std::vector<uint32_t> prev;
        std::vector<uint32_t> next;
    };
    // In the first case the append of TAN 0 at 108 gets TAN 108. The plant's own TAN 108 then
    // comes at 216 and must start a chain there instead of linking back to 108; the next one, at
    // 324, links to 216.
    const Case cases[] = {
        {"plant TAN equal to the made-up TAN of the record before",
         {5, 0, 108, 108},
         {0, 108, 216, 216},
         {0, 0, 324, 0}},
        {"made-up TAN after a plant TAN with that number",
         {216, 5, 0, 216},
         {0, 108, 216, 0},
         {324, 0, 0, 0}},
        {"the same across a restart",
         {5, 0, restart, 108, 216, 0, restart, 216},
         {0, 108, 216, 324, 432, 324},
         {0, 0, 0, 540, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(historyPath());
        // Held by pointer so that a restart can put a new component in its place.
        auto history = std::make_unique<TZVFahrt>();
        history->init(historyPath());
        std::vector<transport> stored;
        for (const uint32_t tan : c.tans) {
            if (tan == restart) {
                // The assignment destroys the old component before init runs on the new one, so
                // the index is read from a file that no other component still has open.
                history = std::make_unique<TZVFahrt>();
                history->init(historyPath());
                continue;
            }
            transport t = withTan(tan);
            ASSERT_EQ(history->writefahrt(t), ZvResult::Done);
            stored.push_back(t);
        }
        ASSERT_EQ(fileBytes().size(), stored.size() * recordSize);
        // The restart markers write no record, so i counts appends only and matches both the slot
        // in the file and the places in prev and next.
        for (size_t i = 0; i < stored.size(); ++i) {
            const transport t = onFile(static_cast<uint32_t>(i * recordSize));
            EXPECT_EQ(t.prevlink, c.prev[i]) << i;
            EXPECT_EQ(t.nextlink, c.next[i]) << i;
            EXPECT_EQ(stored[i].prevlink, c.prev[i]) << i << ": the caller's record";
        }
    }
}

TEST_F(History, RecordWithoutTanTakesTheLow24BitsOfItsOffsetAsThePlantLinkDoes) {
    // A history grown past 16 MiB: the next record lies at 155345 x 108 = 0x100002C. With more
    // bits the made-up TAN would carry a zone in its top byte.
    constexpr int64_t records = 155345;
    {
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize fills the file with zero bytes, which is far quicker than 155345 appends. Apart
        // from the first, these records carry an own offset of 0 that does not match their place,
        // hence the captured warnings.
        ASSERT_TRUE(file.resize(records * recordSize));
    }
    const CapturedWarnings quiet("zelva.history");
    FahrtOptions options;
    options.indexAtInit = false;
    TZVFahrt history(options);
    history.init(historyPath());
    transport t = withTan(0);
    ASSERT_EQ(history.writefahrt(t), ZvResult::Done);
    EXPECT_EQ(t.ownoffset, 0x100002Cu);
    // 0x100002C cut to its low 24 bits is 0x2C, or 44. The own offset keeps its full value, so
    // from 16 MiB on the made-up TAN and the own offset differ.
    EXPECT_EQ(t.tan, 0x2Cu);
}
