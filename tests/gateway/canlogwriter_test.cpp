/*
 * Drives CanLogWriter against real files in a test data folder. A record made by the helpers goes
 * through writecanlog, which picks the file by the record's time, puts the record's offset into
 * its position word and returns a ZvResult; canLogRecords then reads the file back for comparison.
 * Some tests change the file between two writes, since the writer must go by the file as it stands
 * and not by what it wrote before. Failed writes show in the result, in lostRecords and in the
 * captured warnings, whose capture has to be set up before the write.
 */
#include "apps/gateway/canlogwriter.h"

#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvdatetime.h"
#include "tests/gateway/canlogrecords.h"
#include "tests/link/smalldisk.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr qint64 recordSize = sizeof(canmsg20);

ZvDateTime at(int hour, int minute, int second = 0, int msec = 0) {
    return encodeDateTime({2024, 3, 5, hour, minute, second, msec}).value();
}

canmsg20 record(ZvDateTime time, uint8_t line, uint8_t command = 70) {
    canmsg20 m = maketelegram(7, 252, 5, command, {1, 2, 3});
    // The offset starts at 0 and the writer fills in the real one on success; the line in the same
    // word has to survive that.
    m.position = makeCanPosition(0, line);
    m.time = time;
    return m;
}

// A time anywhere in the hour gives the same file, which is why records of 14:10 are looked up
// with at(14, 0).
QString logPath(const TestDataDir& dir, ZvDateTime time) {
    return zvpath::join(dir.dataDir(), canDataFolderName() + "/" + canLogFileName(time));
}

TEST(CanLogWriter, CreatesTheFolderAndWritesEachRecordAtItsOwnOffsetBesideItsLine) {
    const TestDataDir dir;
    CanLogWriter writer(dir.dataDir());
    const uint8_t lines[] = {3, 0, 15};
    for (int k = 0; k < 3; ++k) {
        canmsg20 m = record(at(14, 10, k), lines[k]);
        ASSERT_EQ(writer.writecanlog(m), ZvResult::Done);
        EXPECT_EQ(m.position, makeCanPosition(static_cast<uint32_t>(k * recordSize), lines[k]));
    }
    const std::vector<canmsg20> stored = canLogRecords(logPath(dir, at(14, 0)));
    ASSERT_EQ(stored.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(canOffset(stored[k]), k * recordSize);
        EXPECT_EQ(canLine(stored[k]), lines[k]);
        EXPECT_EQ(stored[k].time, at(14, 10, k));
        EXPECT_EQ(stored[k].command, 70);
    }
}

TEST(CanLogWriter, RecordOfTheNextHourOpensItsFileAndAnOlderTimeReopensTheOlderFile) {
    const TestDataDir dir;
    CanLogWriter writer(dir.dataDir());
    // The file follows the record's own time and not the order of arrival: one millisecond parts
    // the first two records, and 14:30 coming after 15:00 goes back to the older file, appended
    // behind 14:59:59.999 without sorting.
    const ZvDateTime times[] = {at(14, 59, 59, 999), at(15, 0), at(14, 30), at(15, 1)};
    for (const ZvDateTime t : times) {
        canmsg20 m = record(t, 1);
        ASSERT_EQ(writer.writecanlog(m), ZvResult::Done);
        EXPECT_EQ(writer.openpath(), logPath(dir, t));
    }
    const std::vector<canmsg20> older = canLogRecords(logPath(dir, at(14, 0)));
    const std::vector<canmsg20> newer = canLogRecords(logPath(dir, at(15, 0)));
    ASSERT_EQ(older.size(), 2u);
    ASSERT_EQ(newer.size(), 2u);
    EXPECT_EQ(older[0].time, times[0]);
    EXPECT_EQ(older[1].time, times[2]);
    EXPECT_EQ(canOffset(older[1]), recordSize);
    EXPECT_EQ(newer[0].time, times[1]);
    EXPECT_EQ(newer[1].time, times[3]);
    EXPECT_EQ(canOffset(newer[1]), recordSize);
}

// A repair cutting the file back, or a crash leaving a torn record: the next record goes where
// the file really ends, on the record grid.
TEST(CanLogWriter, ContinuesAtTheRealEndOfTheFileAndOverwritesATornRecord) {
    const TestDataDir dir;
    CanLogWriter writer(dir.dataDir());
    for (int k = 0; k < 3; ++k) {
        canmsg20 m = record(at(9, 0, k), 2);
        ASSERT_EQ(writer.writecanlog(m), ZvResult::Done);
    }
    const QString path = logPath(dir, at(9, 0));
    // The writer has written three records, but the file now holds one, so the next offset is
    // recordSize and not 3 * recordSize.
    ASSERT_TRUE(QFile::resize(path, recordSize));
    canmsg20 afterCut = record(at(9, 1), 2, 71);
    ASSERT_EQ(writer.writecanlog(afterCut), ZvResult::Done);
    EXPECT_EQ(canOffset(afterCut), recordSize);

    {
        // The inner block closes the file, so the 11 bytes are flushed before the writer looks at
        // its end: 2 * recordSize + 11, rounded down to the grid, gives 2 * recordSize.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(11, 'x'));
    }
    const CapturedWarnings warnings("zelva.gateway.log");
    canmsg20 afterTear = record(at(9, 2), 2, 72);
    ASSERT_EQ(writer.writecanlog(afterTear), ZvResult::Done);
    EXPECT_EQ(canOffset(afterTear), 2 * recordSize);
    EXPECT_EQ(writer.tornTails(), 1u);
    EXPECT_EQ(warnings.messages().size(), 1);

    qint64 tail = -1;
    const std::vector<canmsg20> stored = canLogRecords(path, &tail);
    EXPECT_EQ(tail, 0);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].command, 71);
    EXPECT_EQ(stored[2].command, 72);
    EXPECT_EQ(canOffset(stored[2]), 2 * recordSize);
}

// A full disk or a broken share takes part of the record: the part goes again, the loss is
// counted and reported, the caller's record stays as it was, and the next record takes its place.
TEST(CanLogWriter, ShortWriteLeavesOnlyWholeRecordsAndReportsTheLoss) {
    const TestDataDir dir;
    CanLogWriter writer(dir.dataDir());
    const QString path = logPath(dir, at(10, 0));
    const CapturedWarnings warnings("zelva.gateway.log");
    {
        // Room for two whole records and 10 bytes of the third, so the third write starts and
        // cannot finish. The limit ends with this block; the next record needs 3 * recordSize and
        // would not fit under it.
        const FileSizeLimit limit(2 * recordSize + 10);
        ASSERT_TRUE(limit.set());
        for (int k = 0; k < 2; ++k) {
            canmsg20 m = record(at(10, 0, k), 4);
            ASSERT_EQ(writer.writecanlog(m), ZvResult::Done);
        }
        canmsg20 lost = record(at(10, 0, 2), 4, 99);
        const canmsg20 before = lost;
        EXPECT_EQ(writer.writecanlog(lost), ZvResult::Refused);
        // Comparing all bytes proves that the position was not touched either, so the caller does
        // not hold an offset for a record that is not on file.
        EXPECT_EQ(std::memcmp(&lost, &before, sizeof lost), 0);
        EXPECT_EQ(QFile(path).size(), 2 * recordSize);
    }
    EXPECT_EQ(writer.lostRecords(), 1u);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains("command 99"))
        << warnings.messages()[0].toStdString();

    canmsg20 next = record(at(10, 0, 3), 4, 100);
    ASSERT_EQ(writer.writecanlog(next), ZvResult::Done);
    EXPECT_EQ(canOffset(next), 2 * recordSize);
    qint64 tail = -1;
    const std::vector<canmsg20> stored = canLogRecords(path, &tail);
    EXPECT_EQ(tail, 0);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].command, 100);
}

// The clean-up tool may delete the open hour's file; records must not vanish into it.
TEST(CanLogWriter, FileDeletedWhileOpenIsCreatedAgain) {
    const TestDataDir dir;
    CanLogWriter writer(dir.dataDir());
    canmsg20 first = record(at(11, 0), 0);
    ASSERT_EQ(writer.writecanlog(first), ZvResult::Done);
    const QString path = logPath(dir, at(11, 0));
    // On a POSIX system a file removed while open can still be written through its old handle, so
    // a write that succeeds does not prove the record can be found by its path.
    ASSERT_TRUE(QFile::remove(path));
    canmsg20 second = record(at(11, 1), 0, 80);
    ASSERT_EQ(writer.writecanlog(second), ZvResult::Done);
    const std::vector<canmsg20> stored = canLogRecords(path);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].command, 80);
    EXPECT_EQ(canOffset(stored[0]), 0u);
}

TEST(CanLogWriter, FolderThatCannotBeMadeGivesNotOpenAndCountsTheLoss) {
    const TestDataDir dir;
    const QString notAFolder = dir.writeFile("plain", "x");
    // A plain file takes the place of the data folder, so the log folder cannot be made below it.
    CanLogWriter writer(notAFolder);
    const CapturedWarnings warnings("zelva.gateway.log");
    canmsg20 m = record(at(12, 0), 0);
    EXPECT_EQ(writer.writecanlog(m), ZvResult::NotOpen);
    EXPECT_EQ(writer.lostRecords(), 1u);
    EXPECT_EQ(warnings.messages().size(), 1);
}

// Past 2^28 bytes the position word cannot name the offset, and readers would refuse the record.
TEST(CanLogWriter, FileWhoseEndNoLongerFitsThePositionWordRefusesTheRecord) {
    const TestDataDir dir;
    const QString path = logPath(dir, at(13, 0));
    dir.writeFile("Data/" + canDataFolderName() + "/" + canLogFileName(at(13, 0)), {});
    // The mask is the highest offset the position word can hold, so a record starting at mask + 1
    // is one byte too far. One recordSize earlier the start fits, and the record may end right at
    // the limit.
    const qint64 full = qint64{canPositionOffsetMask} + 1;
    ASSERT_TRUE(QFile::resize(path, full));
    CanLogWriter writer(dir.dataDir());
    canmsg20 m = record(at(13, 0), 0);
    EXPECT_EQ(writer.writecanlog(m), ZvResult::Refused);
    EXPECT_EQ(QFile(path).size(), full);
    EXPECT_EQ(writer.lostRecords(), 1u);

    ASSERT_TRUE(QFile::resize(path, full - recordSize));
    EXPECT_EQ(writer.writecanlog(m), ZvResult::Done);
    EXPECT_EQ(canOffset(m), full - recordSize);
}

// The data folder fills up: every record is lost until there is room again. The log says so
// once, then counts at most once a minute, then tells the end with how long it lasted; the
// writer's state says so from the first lost record to the next one on file.
TEST(CanLogWriter, AFullDiskIsToldOnceThenCountedThenItsEndAndShownMeanwhile) {
    const TestDataDir dir;
    const QString folder = zvpath::join(dir.dataDir(), canDataFolderName());
    ASSERT_TRUE(QDir().mkpath(folder));
    // Objects go in the reverse order of their declaration, so the writer is destroyed before
    // disk, and disk before dir, which holds the folder.
    SmallDisk disk(folder, 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system can be mounted only with the right to mount";
    ASSERT_TRUE(disk.fillLeaving(0));

    using namespace std::chrono_literals;
    auto now = std::chrono::steady_clock::time_point{} + 1000s;
    // The writer reads now through a reference, so the test moves its clock by adding to now
    // instead of waiting.
    CanLogWriter writer(dir.dataDir(), [&now] { return now; });
    std::vector<bool> changes;
    writer.setOnWritableChanged([&changes](bool writable) { changes.push_back(writable); });
    CapturedWarnings warnings("zelva.gateway.log");

    for (int k = 0; k < 100; ++k) {
        // For k = 57 the time is 14:10:05.700. The hundred records cover ten seconds, less than
        // the minute between two reports, so one warning is all that appears.
        canmsg20 m = record(at(14, 10, k / 10, k % 10 * 100), 1);
        EXPECT_NE(writer.writecanlog(m), ZvResult::Done) << k;
        now += 100ms;
    }
    EXPECT_FALSE(writer.writable());
    EXPECT_EQ(changes, std::vector<bool>{false});
    ASSERT_EQ(warnings.messages().size(), 1) << warnings.messages().join('\n').toStdString();
    EXPECT_TRUE(warnings.messages()[0].contains(u"not logged: write failed (1 lost)"))
        << warnings.messages()[0].toStdString();

    // The first loss was reported alone; the 99 that followed in the loop and the one below make
    // the 100 more, 101 in all.
    now += 60s;
    canmsg20 late = record(at(14, 11), 1);
    EXPECT_NE(writer.writecanlog(late), ZvResult::Done);
    ASSERT_EQ(warnings.messages().size(), 2);
    EXPECT_EQ(warnings.messages()[1], u"100 more records not logged, the last: write failed "
                                      u"(101 lost)");

    disk.freeRoom();
    // From the first loss to the next record on file pass 10 s in the loop, then 60 s and 5 s: the
    // 75 s of the last warning.
    now += 5s;
    canmsg20 again = record(at(14, 12), 1);
    ASSERT_EQ(writer.writecanlog(again), ZvResult::Done);
    EXPECT_TRUE(writer.writable());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    ASSERT_EQ(warnings.messages().size(), 3);
    EXPECT_EQ(warnings.messages()[2], u"records reach the log again; 101 were lost in 75 s "
                                      u"(101 lost)");
    EXPECT_EQ(writer.lostRecords(), 101u);

    const std::vector<canmsg20> stored = canLogRecords(logPath(dir, at(14, 0)));
    ASSERT_EQ(stored.size(), 1u) << "a failed record left a part of itself on file";
    EXPECT_EQ(stored[0].time, at(14, 12));
}

} // namespace
