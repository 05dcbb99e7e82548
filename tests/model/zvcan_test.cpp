/*
 * Drives TZVCAN, which reads hourly log files of 32-byte records, against real files in a scratch
 * folder, and checks the functions that map an hour to a file name and back. A typical reader test
 * writes some hours, places the reader with AtOffset, then calls readcan with Next and checks the
 * result, the record handed back and skippedrecords. The reader keeps its position, its open file
 * and its run of failed reads between calls, so the order and number of reads matter. Tests change
 * the files through handles of their own, as the gateway would while a reader waits.
 */
#include "shared/model/zvcan.h"

#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvclock.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/logtestrecords.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using logtest::at;
using logtest::bytesOf;
using logtest::hour;
using logtest::message;
using logtest::sameRecord;

// A log of whole records in order, each stamped a minute after the hour plus its index.
std::vector<canmsg20> hourOfRecords(ZvDateTime hour, int count) {
    // The tests rely on record i lying at byte 32 * i with a matching position, so offsets 0, 32
    // and 64 name the first three records.
    return logtest::hourOfRecords(hour, count, 10, logtest::minutesPerDay);
}

// Gives each test its own log folder below Data/CAN-Data and the means to write, extend or damage
// the files in it. The folder comes into being with the first file written, so a test that writes
// nothing starts without it.
class MessageLog : public logtest::LogTest {
  protected:
    QString logFolder() const { return logtest::logFolder(dir); }
    QString logPath(const QString& name) const { return zvpath::join(logFolder(), name); }

    // An empty list makes an empty file, which stands for an hour that has begun but has no record
    // yet. Writing the same hour again puts the new content in place of the old.
    QString writeLog(ZvDateTime hour, const std::vector<canmsg20>& records) const {
        return writeNamed(canLogFileName(hour), bytesOf(records));
    }
    QString writeNamed(const QString& name, const QByteArray& bytes) const {
        return dir.writeFile("Data/CAN-Data/" + name, bytes);
    }
    // Append mode creates the file if it is not there. The QFile closes at the end of the function
    // and so flushes its buffer; the reader's next call then finds the whole record. ASSERT needs
    // a void function and, on failure, leaves only this helper, not the test.
    void append(ZvDateTime hour, const canmsg20& record) const {
        QFile file(logPath(canLogFileName(hour)));
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(&record), sizeof record),
                  qint64(sizeof record));
    }
    void overwrite(ZvDateTime hour, const canmsg20& record, qint64 pos) const {
        QFile file(logPath(canLogFileName(hour)));
        // ReadWrite keeps the existing content. WriteOnly alone would truncate the file and lose
        // the records around the one replaced here.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(pos));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(&record), sizeof record),
                  qint64(sizeof record));
    }

    // Start 0 sets no lower limit that the test records could miss. The rule for invalid records
    // is left to init's default, which gives up on a damaged record after repeated reads; tests
    // that need a certain rule call init themselves.
    TZVCAN reader(ZvDateTime start = 0) const {
        TZVCAN can;
        can.init(dir.dataDir(), start);
        return can;
    }
};

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The time covers the whole poll, so a test can tell a record that came too late from one that
// never came.
struct Polled {
    ZvResult result;
    SteadyClock::duration took;
};

// Polls with Next, as a scanner thread does, until a record comes or `within` has passed.
Polled pollNext(TZVCAN& can, canmsg20& m, SteadyClock::duration within) {
    // The read comes before the deadline check, so there is at least one read, and a record found
    // by the last read still counts even if the time has run out. The 5 ms sleep is well below the
    // reader's own interval between looks at the folder, so the measured time is mostly the
    // reader's.
    const auto start = SteadyClock::now();
    ZvResult result;
    while ((result = can.readcan(m, CanReadMode::Next)) != ZvResult::Done &&
           SteadyClock::now() - start < within)
        std::this_thread::sleep_for(5ms);
    return {result, SteadyClock::now() - start};
}

// Polls an idle reader for a while, so that it has taken no record for seconds and has looked at
// the folder since its last change as often as it wants to.
void letSettle(TZVCAN& can) {
    // 2.5 seconds is longer than any delay the callers go on to allow. The reader must already be
    // at the end of its log, because any result but NoMore ends the wait with a failure.
    const auto until = SteadyClock::now() + 2500ms;
    canmsg20 m{};
    while (SteadyClock::now() < until) {
        ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore);
        std::this_thread::sleep_for(50ms);
    }
}

} // namespace

TEST(LogFileName, NamesFollowTheHour) {
    // The hour is cut off, not rounded: 14:59:59.999 still belongs to file 14, and only 15:00
    // begins file 15. The 2009 case shows month, day and hour padded with zeros to two digits
    // each.
    EXPECT_EQ(canLogFileName(at(3, 14, 0)), "ZV20CAN2015030314.CAN");
    EXPECT_EQ(canLogFileName(at(3, 14, 59, 59, 999)), "ZV20CAN2015030314.CAN");
    EXPECT_EQ(canLogFileName(at(3, 15)), "ZV20CAN2015030315.CAN");
    EXPECT_EQ(canLogFileName(encodeDateTime({2009, 1, 5, 0, 0, 0, 0}).value()),
              "ZV20CAN2009010500.CAN");
}

TEST(LogFileName, OnlyExactNamesAreLogFiles) {
    struct Case {
        const char* name;
        bool log;
    };
    // The match is case-sensitive and covers the whole name: ten digits, neither nine nor eleven,
    // and nothing after the extension. The _new and .bak names matter because such copies can lie
    // beside the real logs.
    const Case cases[] = {
        {"ZV20CAN2015030314.CAN", true},      {"ZV20CAN2015030314_new.CAN", false},
        {"ZV20CAN2015030314.can", false},     {"zv20can2015030314.CAN", false},
        {"ZV20CAN201503031.CAN", false},      {"ZV20CAN20150303144.CAN", false},
        {"ZV20CAN2015030314.CAN.bak", false}, {"ZV20CAN20150303x4.CAN", false},
        {"ZV20SEND2015030314.CAN", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isCanLogFileName(QString::fromLatin1(c.name)), c.log) << c.name;
}

TEST(LogFileName, HourOnlyFromDigitsThatFormAnHour) {
    struct Case {
        const char* path;
        std::optional<ZvDateTime> hour;
    };
    // Ten digits alone are not enough: month 13 and hour 24 have the right shape but form no hour.
    // The last case is shorter than the digits it would need, so the lookup must not reach back
    // before the start of the string.
    const Case cases[] = {
        {"/x/CAN-Data/ZV20CAN2015030314.CAN", hour(14)},
        {"/x/CAN-Data/ZV20CAN20150303x4.CAN", std::nullopt},
        {"/x/CAN-Data/ZV20CANyyyy030314.CAN", std::nullopt},
        {"/x/CAN-Data/ZV20CAN2015133014.CAN", std::nullopt},
        {"/x/CAN-Data/ZV20CAN2015030324.CAN", std::nullopt},
        {"14.CAN", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canLogFileHour(QString::fromLatin1(c.path)), c.hour) << c.path;
}

TEST(LogFileName, NameOfTheNextHour) {
    // A null next means that no following name can be formed.
    struct Case {
        const char* name;
        const char* next;
    };
    // The hour carries into the day, month and year: 23 on 31 December 2015 becomes 00 on 1
    // January 2016, and 2016 is a leap year, so 28 February is followed by the 29th. A full path
    // goes in, but only the bare file name comes out.
    const Case cases[] = {
        {"ZV20CAN2015030314.CAN", "ZV20CAN2015030315.CAN"},
        {"/x/CAN-Data/ZV20CAN2015030323.CAN", "ZV20CAN2015030400.CAN"},
        {"ZV20CAN2015123123.CAN", "ZV20CAN2016010100.CAN"},
        {"ZV20CAN2016022823.CAN", "ZV20CAN2016022900.CAN"},
        {"ZV20CAN20150303x4.CAN", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> next = nextCanLogFileName(QString::fromLatin1(c.name));
        if (c.next) {
            EXPECT_EQ(next, QString::fromLatin1(c.next)) << c.name;
        } else {
            EXPECT_FALSE(next) << c.name;
        }
    }
}

// Both files hold the same record at offset 0, so position and content are equally good in each
// and only the hour of the file decides. At 14:59:59.999 the record fits file 14 and is refused in
// file 15, although it is just a millisecond early.
TEST_F(MessageLog, LastMillisecondOfAnHourBelongsToThatHourOnly) {
    const canmsg20 late = message(0, at(3, 14, 59, 59, 999));
    writeLog(hour(14), {late});
    writeLog(hour(15), {late});
    TZVCAN can = reader();
    canmsg20 m{};
    EXPECT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, late));
    EXPECT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(15)), ZvResult::InvalidRecord);
    EXPECT_TRUE(sameRecord(m, late)) << "the last good record comes back in place of the bad one";
}

TEST_F(MessageLog, RecordChecks) {
    struct Case {
        const char* what;
        canmsg20 record;
        ZvDateTime now;
        ZvDateTime start;
        ZvResult result;
    };
    // Each row changes one thing about a record at 14:30 on the 3rd. With the clock at 14:29 on
    // the 1st the limit is 14:29 on the 3rd, one minute too early for it. Both limits are
    // inclusive, as the two "exactly" rows show. Times count in days, so t - 2.0 is the same time
    // two days before.
    const ZvDateTime t = at(3, 14, 30);
    const Case cases[] = {
        {"plain", message(0, t), at(3, 16), 0, ZvResult::Done},
        {"line index 9 beside the offset", message(0, t, 2, 9), at(3, 16), 0, ZvResult::Done},
        {"line index 15 beside the offset", message(0, t, 2, 15), at(3, 16), 0, ZvResult::Done},
        {"offset does not match", message(32, t), at(3, 16), 0, ZvResult::InvalidRecord},
        {"time 0", message(0, 0), at(3, 16), 0, ZvResult::InvalidRecord},
        {"later than now + 2 days", message(0, t), at(1, 14, 29), 0, ZvResult::InvalidRecord},
        {"exactly now + 2 days", message(0, t), t - 2.0, 0, ZvResult::Done},
        {"earlier than the start", message(0, t), at(3, 16), at(3, 14, 31),
         ZvResult::InvalidRecord},
        {"exactly the start", message(0, t), at(3, 16), t, ZvResult::Done},
    };
    for (const Case& c : cases) {
        // Each case writes the same file anew and makes a new reader, so neither the last good
        // record nor the run of failed reads carries over from the row before.
        writeLog(hour(14), {c.record});
        zvclock::setFixed(c.now);
        TZVCAN can = reader(c.start);
        canmsg20 m{};
        EXPECT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), c.result) << c.what;
    }
}

TEST_F(MessageLog, NextWaitsAtTheEndOfTheNewestFileAndTakesWhatIsAppended) {
    const std::vector<canmsg20> records = hourOfRecords(hour(14), 2);
    writeLog(hour(14), records);
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, records[1]));
    // The end of the newest file is not an error and does not wear off: the reader may ask again
    // and again without losing its place at offset 64.
    EXPECT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore);
    EXPECT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore);

    // Two records of 32 bytes are already there, so the third must carry position 64 to match its
    // place. 0.01 of a day is 14.4 minutes, still within hour 14.
    const canmsg20 later = message(64, hour(14) + 0.01);
    append(hour(14), later);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, later));
}

TEST_F(MessageLog, NextFollowsIntoTheNextHour) {
    const std::vector<canmsg20> first = hourOfRecords(hour(14), 2);
    const std::vector<canmsg20> second = hourOfRecords(hour(15), 1);
    writeLog(hour(14), first);
    writeLog(hour(15), second);
    TZVCAN can = reader();
    canmsg20 m{};
    // Offset 32 is the last record of hour 14, so the very next read has to change files. No
    // NoMore comes in between when the next hour already has a record.
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 32, hour(14)), ZvResult::Done);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, second[0]));
    EXPECT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore);
}

// In the newest file a bad record may only be unfinished, so the reader stays on it, even though a
// good record follows. Passing over it would lose the record once the gateway fills it in.
TEST_F(MessageLog, RecordFinishedLateInTheNewestFileIsNotLost) {
    std::vector<canmsg20> records = hourOfRecords(hour(14), 3);
    const canmsg20 finished = records[1];
    records[1] = canmsg20{}; // the gateway has not filled it in yet
    writeLog(hour(14), records);
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    // The count is exact: 20 reads report InvalidRecord and the 21st is the first to give NoMore.
    // Callers thus stop seeing an error while the reader still checks the same place on each call.
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::InvalidRecord) << "read " << i;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore)
            << "more than 20 invalid reads in a row count as nothing more";
    // Failed reads hand back the last good record, so m still holds the one from offset 0.
    EXPECT_TRUE(sameRecord(m, records[0]));

    overwrite(hour(14), finished, 32);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, finished));
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, records[2]));
    // Nothing counts as skipped, since the reader waited for the record and then took it.
    EXPECT_EQ(can.skippedrecords(), 0u);
}

// Once a newer file exists, nobody will complete the old one, so the reader may give its damaged
// end up. The two records are spoilt in different ways, one by its position and one by its time,
// and both have to be counted.
TEST_F(MessageLog, DamagedTailIsLeftOnceANewerFileExists) {
    std::vector<canmsg20> records = hourOfRecords(hour(14), 3);
    records[1].position = 0;
    records[2].time = 0;
    writeLog(hour(14), records);
    writeLog(hour(15), {}); // the gateway has begun the next hour
    // Must exist before the reads that log the warning, or the message would go by uncaught.
    const CapturedWarnings warnings("zelva.messagelog");
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    // Here it takes 15 failed reads, not 20, until the reader moves on. The 16th finds no good
    // record in the rest of hour 14 and goes on to hour 15, which is still empty and so gives
    // NoMore.
    for (int i = 1; i <= 15; ++i)
        ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::InvalidRecord) << "read " << i;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore) << "next hour still empty";

    const canmsg20 next = message(0, hour(15) + 0.001);
    append(hour(15), next);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, next));
    // The damaged records at offsets 32 and 64 make two. The repeated reads of the first one do
    // not raise the count, nor does the wait in the empty file.
    EXPECT_EQ(can.skippedrecords(), 2u) << "each lost record counted once";
    ASSERT_EQ(warnings.messages().size(), 1) << "and reported once";
    EXPECT_TRUE(warnings.messages()[0].contains(canLogFileName(hour(14))));
    EXPECT_TRUE(warnings.messages()[0].contains(QStringLiteral("2 damaged record(s)")));
}

// The bad record is the first of its file, so the reader has no good record there to go on from.
// Hour 16 shows that hour 15 is finished, which allows the reader to pass over the bad record.
TEST_F(MessageLog, NextIsNotStuckWhenTheNextFileStartsWithAnInvalidRecord) {
    const std::vector<canmsg20> first = hourOfRecords(hour(14), 2);
    std::vector<canmsg20> second = hourOfRecords(hour(15), 3);
    second[0] = canmsg20{};
    const std::vector<canmsg20> third = hourOfRecords(hour(16), 1);
    writeLog(hour(14), first);
    writeLog(hour(15), second);
    writeLog(hour(16), third);
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 32, hour(14)), ZvResult::Done);

    std::vector<canmsg20> got;
    // The limit of 200 reads makes a stuck reader fail the test instead of hanging it. It leaves
    // ample room for the repeated failures at the one damaged record.
    for (int i = 0; i < 200 && got.size() < 3; ++i)
        if (can.readcan(m, CanReadMode::Next) == ZvResult::Done)
            got.push_back(m);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(sameRecord(got[0], second[1]));
    EXPECT_TRUE(sameRecord(got[1], second[2]));
    EXPECT_TRUE(sameRecord(got[2], third[0]));
    EXPECT_EQ(can.skippedrecords(), 1u);
    EXPECT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore);
}

// The same damage as in the test before, but hour 15 is now the newest file, so its first record
// may still be filled in and must be waited for.
TEST_F(MessageLog, FirstRecordOfTheNewestFileFinishedLateIsNotLost) {
    writeLog(hour(14), hourOfRecords(hour(14), 1));
    std::vector<canmsg20> second = hourOfRecords(hour(15), 2);
    const canmsg20 finished = second[0];
    second[0] = canmsg20{};
    writeLog(hour(15), second);
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    // 30 reads go past both the 15 and the 20 failures at which the reader changes its behaviour.
    // The result may be InvalidRecord or NoMore, but second[1] must not be handed out ahead of the
    // record before it.
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(can.readcan(m, CanReadMode::Next), ZvResult::Done) << "read " << i;

    overwrite(hour(15), finished, 0);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, finished));
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, second[1]));
    EXPECT_EQ(can.skippedrecords(), 0u);
}

TEST_F(MessageLog, NextAndPreviousMoveOnWhenTheOpenFileLosesItsName) {
    const std::vector<canmsg20> first = hourOfRecords(hour(14), 1);
    const std::vector<canmsg20> third = hourOfRecords(hour(16), 1);
    writeLog(hour(14), first);
    writeLog(hour(15), hourOfRecords(hour(15), 1));
    writeLog(hour(16), third);
    // Two readers are needed, because a step in one direction would move a single reader off the
    // removed hour before the other direction was tried.
    TZVCAN forward = reader();
    TZVCAN backward = reader();
    canmsg20 m{};
    ASSERT_EQ(forward.readcan(m, CanReadMode::AtOffset, 0, hour(15)), ZvResult::Done);
    ASSERT_EQ(backward.readcan(m, CanReadMode::AtOffset, 0, hour(15)), ZvResult::Done);
    // An archiver takes the hour away while the readers still have it open.
    ASSERT_TRUE(QFile::remove(logPath(canLogFileName(hour(15)))));

    // The removed name is no longer in the folder, so the reader cannot look up its place in the
    // list. It must find the neighbours by order: 16 is the next name after 15, and 14 the one
    // before.
    EXPECT_EQ(forward.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, third[0]));
    EXPECT_EQ(backward.readcan(m, CanReadMode::Previous), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[0]));
}

TEST_F(MessageLog, DamagedRecordInsideAnOldFileCostsOnlyItself) {
    std::vector<canmsg20> records = hourOfRecords(hour(14), 4);
    // The record lies at offset 32, so position 0 does not match its place, while its time stays
    // good.
    records[1].position = 0;
    writeLog(hour(14), records);
    writeLog(hour(15), hourOfRecords(hour(15), 1));
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    // After 15 failures the 16th read looks further in the same file and finds records[2] at
    // offset 64. The rest of the hour is not given up with the damaged record.
    for (int i = 1; i <= 15; ++i)
        ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::InvalidRecord) << "read " << i;
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, records[2]));
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, records[3]));
    EXPECT_EQ(can.skippedrecords(), 1u);
}

TEST_F(MessageLog, PreviousStepsBackAcrossFilesAndStopsAtTheOldest) {
    const std::vector<canmsg20> first = hourOfRecords(hour(14), 2);
    const std::vector<canmsg20> second = hourOfRecords(hour(15), 2);
    writeLog(hour(14), first);
    writeLog(hour(15), second);
    TZVCAN can = reader();
    canmsg20 m{};
    // Starting at the first record of hour 15 forces the first step back into the file before it,
    // where the reader must land on the last record, not the first.
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(15)), ZvResult::Done);
    ASSERT_EQ(can.readcan(m, CanReadMode::Previous), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[1]));
    ASSERT_EQ(can.readcan(m, CanReadMode::Previous), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[0]));
    EXPECT_EQ(can.readcan(m, CanReadMode::Previous), ZvResult::NoMore);

    // First leaves the reader with a good record, so stepping back from there is the end of the
    // log, NoMore, and not a missing start, NotFound.
    TZVCAN fresh = reader();
    ASSERT_EQ(fresh.readcan(m, CanReadMode::First), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[0]));
    EXPECT_EQ(fresh.readcan(m, CanReadMode::Previous), ZvResult::NoMore);
}

// Next and Previous count from the last good record. Without one they report NotFound even though
// the log has records, so a caller has to begin with another mode.
TEST_F(MessageLog, ModesThatNeedAGoodRecordFailBeforeTheFirst) {
    writeLog(hour(14), hourOfRecords(hour(14), 2));
    TZVCAN can = reader();
    canmsg20 m{};
    EXPECT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NotFound);
    EXPECT_EQ(can.readcan(m, CanReadMode::Previous), ZvResult::NotFound);
}

TEST_F(MessageLog, AtOffset) {
    const std::vector<canmsg20> records = hourOfRecords(hour(14), 3);
    writeLog(hour(14), records);
    struct Case {
        uint32_t offset;
        ZvDateTime time;
        ZvResult result;
    };
    // Three records make 96 bytes. Offset 96 is where the next record will be written, so it means
    // nothing yet, NoMore, whereas 128 would leave a gap and gives NotFound. Both good rows name
    // offset 64 and so yield records[2]; any time within the hour picks the file.
    const Case cases[] = {
        {64, hour(14) + 0.01, ZvResult::Done},
        {makeCanPosition(64, 7), hour(14), ZvResult::Done}, // the line bits are not part of it
        {96, hour(14), ZvResult::NoMore},                   // exactly the size
        {128, hour(14), ZvResult::NotFound},                // beyond the size
        {0, hour(15), ZvResult::NotFound},                  // no such file
    };
    for (const Case& c : cases) {
        TZVCAN can = reader();
        canmsg20 m{};
        EXPECT_EQ(can.readcan(m, CanReadMode::AtOffset, c.offset, c.time), c.result) << c.offset;
        if (c.result == ZvResult::Done) {
            EXPECT_TRUE(sameRecord(m, records[2]));
        }
    }
}

TEST_F(MessageLog, OffGridOffsetIsRefusedAndLeavesTheReaderWhereItWas) {
    // A record crafted to look valid at offset 16, across the grid places 0 and 32: read there,
    // it would be taken and every later read would fall between two records.
    const canmsg20 good = message(64, hour(14) + 0.02);
    const canmsg20 after = message(96, hour(14) + 0.03);
    // The crafted record covers bytes 16 to 47, the good ones begin at 64 and 96, and the
    // remaining bytes are zero.
    QByteArray bytes(128, '\0');
    const canmsg20 crafted = message(16, hour(14) + 0.01);
    std::memcpy(bytes.data() + 16, &crafted, sizeof crafted);
    std::memcpy(bytes.data() + 64, &good, sizeof good);
    std::memcpy(bytes.data() + 96, &after, sizeof after);
    writeNamed(canLogFileName(hour(14)), bytes);

    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 64, hour(14)), ZvResult::Done);
    // 16 and 48 are not multiples of 32. In the last value the line bits are taken off first,
    // which leaves 16, so they cannot hide an offset that is off the grid.
    for (const uint32_t offset : {16u, 48u, makeCanPosition(16, 3)}) {
        EXPECT_EQ(can.readcan(m, CanReadMode::AtOffset, offset, hour(14)), ZvResult::Refused)
            << offset;
        EXPECT_TRUE(sameRecord(m, good)) << offset << ": the caller's record is left alone";
    }
    // Next goes from 64 to 96. Had a refused offset been kept as the reader's place, this read
    // would start somewhere else.
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, after)) << "Next goes on from the last good record";
    EXPECT_EQ(can.skippedrecords(), 0u);
}

TEST_F(MessageLog, FirstLastAndLastOfHour) {
    const std::vector<canmsg20> first = hourOfRecords(hour(14), 3);
    const std::vector<canmsg20> second = hourOfRecords(hour(15), 2);
    writeLog(hour(14), first);
    writeLog(hour(15), second);
    // A torn record at the end of the newest file: the last whole one counts.
    append(hour(15), message(999, 0));
    QFile torn(logPath(canLogFileName(hour(15))));
    // The cut leaves 74 bytes: two whole records and 10 bytes of the third. The last whole record
    // therefore begins at 32.
    ASSERT_TRUE(torn.resize(2 * 32 + 10));

    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::First), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[0]));
    ASSERT_EQ(can.readcan(m, CanReadMode::Last), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, second[1]));
    // 0.02 of a day is 28.8 minutes, so the time lies inside hour 14 but after its records. It
    // only chooses the file; the last record of that file comes back.
    ASSERT_EQ(can.readcan(m, CanReadMode::LastOfHour, 0, hour(14) + 0.02), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[2]));
    EXPECT_EQ(can.readcan(m, CanReadMode::LastOfHour, 0, 0), ZvResult::NotFound);
    EXPECT_EQ(can.readcan(m, CanReadMode::LastOfHour, 0, hour(16)), ZvResult::NotFound);
    // A value that names no mode is answered with NotFound.
    EXPECT_EQ(can.readcan(m, static_cast<CanReadMode>(6)), ZvResult::NotFound);

    // Last looks at the newest file only. It does not fall back to hour 15 when that file has no
    // record.
    writeLog(hour(16), {});
    EXPECT_EQ(can.readcan(m, CanReadMode::Last), ZvResult::NotFound) << "newest file is empty";
    EXPECT_EQ(can.readcan(m, CanReadMode::LastOfHour, 0, hour(16)), ZvResult::NotFound);
}

// The files are written out of order, so the walk shows that the reader sorts them. The decoys
// dated 2099 would come out as Last if either the case of the extension or the difference between
// file and folder were ignored.
TEST_F(MessageLog, FindcanWalksTheSortedLogFilesOnly) {
    writeLog(hour(15), {});
    writeLog(hour(14), {});
    writeLog(hour(16), {});
    writeNamed("ZV20CAN2015030314_new.CAN", {});
    writeNamed("ZV20CAN2015030399.CAN.tmp", {});
    writeNamed("ZV20CAN20150303x4.CAN", {});
    writeNamed("ZV20CAN2099123123.can", {});
    QDir().mkpath(logPath("ZV20CAN2099123123.CAN")); // a folder, not a file

    TZVCAN can = reader();
    // The file the reader has settled on, read again at each call. It is checked after failed
    // moves too, because those must leave it unchanged.
    const auto settled = [&] { return QFileInfo(can.canpath()).fileName(); };
    ASSERT_EQ(can.findcan(0, CanFindMode::First), ZvResult::Done);
    EXPECT_EQ(settled(), canLogFileName(hour(14)));
    EXPECT_EQ(can.canpath(), logPath(canLogFileName(hour(14))));
    EXPECT_EQ(can.findcan(0, CanFindMode::Previous), ZvResult::NotFound);
    EXPECT_EQ(settled(), canLogFileName(hour(14)));
    ASSERT_EQ(can.findcan(0, CanFindMode::Next), ZvResult::Done);
    EXPECT_EQ(settled(), canLogFileName(hour(15)));
    ASSERT_EQ(can.findcan(0, CanFindMode::Next), ZvResult::Done);
    EXPECT_EQ(settled(), canLogFileName(hour(16)));
    EXPECT_EQ(can.findcan(0, CanFindMode::Next), ZvResult::NotFound);
    EXPECT_EQ(settled(), canLogFileName(hour(16)));
    ASSERT_EQ(can.findcan(hour(15) + 0.01, CanFindMode::OfTime), ZvResult::Done);
    EXPECT_EQ(settled(), canLogFileName(hour(15)));
    // Previous counts from the file that OfTime settled on, so a lookup by time and the steps can
    // be mixed.
    ASSERT_EQ(can.findcan(0, CanFindMode::Previous), ZvResult::Done);
    EXPECT_EQ(settled(), canLogFileName(hour(14)));
    EXPECT_EQ(can.findcan(at(3, 17), CanFindMode::OfTime), ZvResult::NotFound);
    ASSERT_EQ(can.findcan(0, CanFindMode::Last), ZvResult::Done);
    EXPECT_EQ(settled(), canLogFileName(hour(16)));
    EXPECT_EQ(can.findcan(0, static_cast<CanFindMode>(9)), ZvResult::NotFound);
}

TEST_F(MessageLog, FindcanWithoutTheLogFolder) {
    TZVCAN can = reader();
    // The working directory belongs to the whole process. A reader that changed into the log
    // folder, or failed half way through doing so, would disturb other code.
    const QString before = QDir::currentPath();
    EXPECT_EQ(can.findcan(0, CanFindMode::First), ZvResult::FolderMissing);
    canmsg20 m{};
    EXPECT_EQ(can.readcan(m, CanReadMode::First), ZvResult::NotFound);
    EXPECT_EQ(QDir::currentPath(), before);

    // The same reader is asked again, so it must notice that the folder has since appeared. The
    // two results tell a missing folder from one without logs.
    QDir().mkpath(logFolder());
    EXPECT_EQ(can.findcan(0, CanFindMode::First), ZvResult::NotFound) << "present but empty";
}

// A record must fall within the hour of its file. A name that gives no hour sets the file time to
// 0, so the check refuses even a record that is good under a proper name, as the second half
// shows.
TEST_F(MessageLog, FileNamedWithoutDigitsAcceptsNoRecord) {
    const canmsg20 record = message(0, at(3, 14, 30));
    const QString path = writeNamed("ZV20CAN20150303x4.CAN", bytesOf({record}));
    TZVCAN can = reader();
    ASSERT_EQ(can.opencanfilebyname(path), ZvResult::Done);
    EXPECT_EQ(can.filetime(), 0.0);
    EXPECT_FALSE(can.checkcanmsgtime(record.time));
    EXPECT_EQ(can.filesize(), 32);

    ASSERT_EQ(can.opencanfilebyname(writeLog(hour(14), {record})), ZvResult::Done);
    EXPECT_EQ(can.filetime(), hour(14));
    EXPECT_TRUE(can.checkcanmsgtime(record.time));
    can.setcanfiletime(QString(), hour(15));
    EXPECT_EQ(can.filetime(), hour(15));
    // The file opened before had 32 bytes, so a size of 0 afterwards shows that it was closed and
    // is not read on by mistake.
    EXPECT_EQ(can.opencanfilebyname(logPath("ZV20CAN2015030313.CAN")), ZvResult::NotFound);
    EXPECT_EQ(can.filesize(), 0) << "a failed open leaves no file open";
}

TEST_F(MessageLog, ReaderFollowsAFileReplacedUnderItsName) {
    const std::vector<canmsg20> records = hourOfRecords(hour(14), 3);
    writeLog(hour(14), {records[0], records[1]});
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore);

    // A repair writes the file anew beside the old one and renames it into place. A waiting
    // reader sees the folder change at its next look, a tenth of a second later at most.
    const QString target = logPath(canLogFileName(hour(14)));
    // The _new name is not a log name, so the reader does not take the copy for an hour of its own
    // while it is being written.
    const QString fresh = writeNamed("ZV20CAN2015030314_new.CAN", bytesOf(records));
    // QFile::rename does not replace an existing file, so the old one has to go first. The
    // reader's open handle still leads to the removed file, which ends at 64 bytes; only opening
    // the name again reaches the third record.
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QFile::rename(fresh, target));
    const Polled polled = pollNext(can, m, 1s);
    ASSERT_EQ(polled.result, ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, records[2]));
    EXPECT_LT(polled.took, 1s);
}

TEST_F(MessageLog, EveryModeReadsTheFileThatReplacedTheOpenOne) {
    std::vector<canmsg20> repaired = hourOfRecords(hour(14), 3);
    // Marks the repaired records, so that one read from the old file cannot pass for its
    // replacement at the same offset.
    for (canmsg20& record : repaired)
        record.command = 99;
    struct Case {
        const char* what;
        CanReadMode mode;
        uint32_t offset;
        // Refers into repaired, which must therefore keep its size while the cases are in use.
        const canmsg20& expected;
    };
    const Case cases[] = {
        {"First", CanReadMode::First, 0, repaired[0]},
        {"AtOffset", CanReadMode::AtOffset, 64, repaired[2]},
        {"Last", CanReadMode::Last, 0, repaired[2]},
        {"LastOfHour", CanReadMode::LastOfHour, 0, repaired[2]},
    };
    const QString target = logPath(canLogFileName(hour(14)));
    for (const Case& c : cases) {
        writeLog(hour(14), hourOfRecords(hour(14), 2));
        TZVCAN can = reader();
        canmsg20 m{};
        // Opens the old file before it is replaced. Without this read the reader would have
        // nothing outdated to hold on to, and the test would prove nothing.
        ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done) << c.what;
        const QString fresh = writeNamed("ZV20CAN2015030314_new.CAN", bytesOf(repaired));
        ASSERT_TRUE(QFile::remove(target));
        ASSERT_TRUE(QFile::rename(fresh, target));
        // Unlike the waiting Next, these modes get no polling: the first call must already read
        // the new file. Offset 64 exists only there, since the old file has two records.
        EXPECT_EQ(can.readcan(m, c.mode, c.offset, hour(14)), ZvResult::Done) << c.what;
        EXPECT_TRUE(sameRecord(m, c.expected)) << c.what;
    }
}

TEST_F(MessageLog, FixedClockDecidesTheUpperEnd) {
    const canmsg20 record = message(0, at(3, 14, 30));
    writeLog(hour(14), {record});
    zvclock::setFixed(at(1, 14, 29));
    TZVCAN can = reader();
    canmsg20 m{};
    EXPECT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::InvalidRecord);
    // Two days after 14:29 on the 1st is one minute short of the record, and after 14:31 one
    // minute past it. The same reader is used for both reads, so the limit must be worked out anew
    // at each check and not kept from init.
    zvclock::setFixed(at(1, 14, 31));
    EXPECT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done)
        << "a clock moved on is seen at once";
}

TEST_F(MessageLog, TornRecordAtTheEndOfAFinishedFileIsLeft) {
    // Both rules must act alike here. A torn end can hold no whole record, so there is nothing to
    // read again: the first Next already goes on to hour 15 and counts the remnant as one skipped
    // record.
    for (const CanInvalidRecords invalid :
         {CanInvalidRecords::GiveUpAfterRepeats, CanInvalidRecords::ReportEachTime}) {
        const std::vector<canmsg20> first = hourOfRecords(hour(14), 2);
        const std::vector<canmsg20> second = hourOfRecords(hour(15), 1);
        // The gateway stopped in the middle of a record, then went on in the next hour.
        writeNamed(canLogFileName(hour(14)), bytesOf(first) + QByteArray(10, '\x07'));
        writeLog(hour(15), second);
        const CapturedWarnings warnings("zelva.messagelog");
        TZVCAN can;
        can.init(dir.dataDir(), 0, invalid);
        canmsg20 m{};
        ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 32, hour(14)), ZvResult::Done);
        ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done) << int(invalid);
        EXPECT_TRUE(sameRecord(m, second[0])) << int(invalid);
        EXPECT_EQ(can.skippedrecords(), 1u) << int(invalid);
        ASSERT_EQ(warnings.messages().size(), 1) << int(invalid);
        EXPECT_TRUE(warnings.messages()[0].contains(QStringLiteral("1 damaged record(s)")));
    }
}

TEST_F(MessageLog, TornRecordAtTheEndOfTheNewestFileIsWaitedFor) {
    const std::vector<canmsg20> records = hourOfRecords(hour(14), 2);
    const QByteArray whole = bytesOf(records);
    // 42 bytes: the first record and 10 bytes of the second. With no newer file the rest may still
    // come, so Next reports NotFound, which differs from the NoMore of a clean end, and keeps its
    // place at offset 32.
    writeNamed(canLogFileName(hour(14)), whole.left(32 + 10));
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NotFound) << "still being written";
    writeNamed(canLogFileName(hour(14)), whole);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, records[1]));
    EXPECT_EQ(can.skippedrecords(), 0u);
}

TEST_F(MessageLog, EachInvalidRecordsRuleInTheMiddleOfAFinishedFile) {
    struct Case {
        CanInvalidRecords invalid;
        ZvResult afterManyReads;
        bool skipped;
    };
    const Case cases[] = {
        // The scanners pass the damaged record over once a newer file shows the hour is done.
        {CanInvalidRecords::GiveUpAfterRepeats, ZvResult::Done, true},
        // The plant link's callers see it every time and step past it themselves.
        {CanInvalidRecords::ReportEachTime, ZvResult::InvalidRecord, false},
    };
    for (const Case& c : cases) {
        std::vector<canmsg20> records = hourOfRecords(hour(14), 3);
        records[1].time = 0;
        writeLog(hour(14), records);
        writeLog(hour(15), hourOfRecords(hour(15), 1));
        TZVCAN can;
        can.init(dir.dataDir(), 0, c.invalid);
        canmsg20 m{};
        ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
        ZvResult result = ZvResult::NotFound;
        // 40 reads are well past the 15 failures after which the first rule moves on, so that case
        // ends early with Done. Under the second rule the loop runs out with InvalidRecord still
        // the answer.
        for (int i = 0; i < 40 && result != ZvResult::Done; ++i) {
            result = can.readcan(m, CanReadMode::Next);
            if (result != ZvResult::Done) {
                ASSERT_EQ(result, ZvResult::InvalidRecord) << int(c.invalid) << " read " << i;
                EXPECT_TRUE(sameRecord(m, records[0]));
            }
        }
        EXPECT_EQ(result, c.afterManyReads) << int(c.invalid);
        EXPECT_EQ(can.skippedrecords(), c.skipped ? 1u : 0u) << int(c.invalid);
        if (c.skipped) {
            EXPECT_TRUE(sameRecord(m, records[2]));
        } else {
            // Stepping past the damage is the caller's task under this rule: it asks for offset 64
            // itself, and Next then works as usual from that record.
            ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 64, hour(14)), ZvResult::Done);
            ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
            EXPECT_EQ(m.time, hourOfRecords(hour(15), 1)[0].time) << "on into the next hour";
        }
    }
}

TEST_F(MessageLog, NextHourBegunRightAfterARecordIsFoundAtOnce) {
    const std::vector<canmsg20> first = hourOfRecords(hour(14), 2);
    const std::vector<canmsg20> second = hourOfRecords(hour(15), 1);
    writeLog(hour(14), {first[0]});
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore);
    // This record matters: taking it is what lets the reader look at the folder again straight
    // away. The NoMore before it has already used up a look.
    append(hour(14), first[1]);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore);
    // The gateway ends the hour and begins the next one at once; a reader that has just taken a
    // record does not wait for its next look at the folder.
    writeLog(hour(15), second);
    // A single read without polling, so any delay before the next look at the folder would fail
    // here.
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, second[0]));
}

// A reader that has had nothing for a while finds a new file within a second, whichever hour it
// is for: not only the hour after its last record, and not by this PC's clock.
TEST_F(MessageLog, NewFileIsFoundWithinASecondWhateverItsHour) {
    struct Case {
        const char* what;
        ZvDateTime lastRecordHour;
        ZvDateTime newHour;
    };
    // The reader's clock stands at 16:30 on 3 March.
    const Case cases[] = {
        {"after six hours without traffic", hour(10), hour(16)},
        {"an hour ahead of this PC's clock", hour(16), hour(19)},
    };
    for (const Case& c : cases) {
        // Each case needs a folder of its own, since files left by the case before would be found
        // as newer hours.
        const TestDataDir own;
        const std::vector<canmsg20> last = hourOfRecords(c.lastRecordHour, 1);
        own.writeFile("Data/CAN-Data/" + canLogFileName(c.lastRecordHour), bytesOf(last));
        TZVCAN can;
        can.init(own.dataDir(), 0);
        canmsg20 m{};
        ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, c.lastRecordHour), ZvResult::Done);
        // Brings the reader into its idle state, in which it has seen the folder unchanged for a
        // while. A file that appeared sooner would only test the quick look after a record.
        letSettle(can);

        const std::vector<canmsg20> arrived = hourOfRecords(c.newHour, 1);
        own.writeFile("Data/CAN-Data/" + canLogFileName(c.newHour), bytesOf(arrived));
        // The poll may run for 2 seconds although 1 is the limit, so a late find shows up as a
        // time that is too long and not as a missing record.
        const Polled polled = pollNext(can, m, 2s);
        ASSERT_EQ(polled.result, ZvResult::Done) << c.what;
        EXPECT_TRUE(sameRecord(m, arrived[0])) << c.what;
        EXPECT_LT(polled.took, 1s) << c.what;
    }
}

TEST_F(MessageLog, FileBegunInTheSameTickAsTheLastChangeIsFound) {
    const std::vector<canmsg20> last = hourOfRecords(hour(10), 1);
    writeLog(hour(10), last);
    const std::filesystem::path folder = QFileInfo(logFolder()).filesystemFilePath();
    // Taken after the first file is written, so this is the time the reader sees when it looks at
    // the folder below.
    const auto stamp = std::filesystem::last_write_time(folder);
    TZVCAN can = reader();
    canmsg20 m{};
    ASSERT_EQ(can.readcan(m, CanReadMode::AtOffset, 0, hour(10)), ZvResult::Done);
    // The reader has now looked at the folder and found nothing after hour 10. From here on, an
    // unchanged folder time could wrongly tell it that nothing is new.
    ASSERT_EQ(can.readcan(m, CanReadMode::Next), ZvResult::NoMore);

    // A file system that keeps the folder's time only to the second shows the same time after a
    // file is begun within that second.
    const std::vector<canmsg20> arrived = hourOfRecords(hour(13), 1);
    writeLog(hour(13), arrived);
    // Creating the file has moved the folder's time on, so it is set back only afterwards. The
    // reader then has to find hour 13 without any help from a changed time.
    std::filesystem::last_write_time(folder, stamp);
    const Polled polled = pollNext(can, m, 2s);
    ASSERT_EQ(polled.result, ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, arrived[0]));
    EXPECT_LT(polled.took, 1s);
}
