/*
 * Tests how LinkLogReader moves through a log that has one file per hour, each a row of 32-byte
 * canmsg20 records. The tests write hour files with the logtest helpers, then step a reader
 * through them and compare the result code and the record. Next and Previous start from the last
 * good record the reader delivered and cross into the neighbouring file at either end, so another
 * mode has to set a position first. Limits on record times are measured against a clock that
 * stands at 16:30 on the 3rd.
 */
#include "shared/link/linklogreader.h"

#include "shared/link/validtime.h"
#include "tests/link/linklogtest.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace logtest;

using LinkLog = LinkLogTest;

// InvalidRecord has to stay distinct from NoMore. A caller that polls with Next would otherwise
// wait at a damaged record as if it were the end of the log, and never learn that it must step
// over it.
TEST_F(LinkLog, InvalidRecordIsReportedOnEveryReadNeverAsNothingMore) {
    // A good record, twenty damaged ones of every kind, a good one; the next hour has begun.
    std::vector<canmsg20> records = hourOfRecords(hour(14), 22);
    // Damages records 1 to 20, five of each kind, and leaves 0 and 21 good. Record 4, for example,
    // stands at offset 128 but claims position 0; record 3 gets the 5th at 16:31, one minute past
    // the limit of two days.
    for (int i = 1; i <= 20; ++i) {
        canmsg20& r = records[static_cast<size_t>(i)];
        switch (i % 4) {
        case 0:
            r.position = 0;
            break;
        case 1:
            r.time = 0;
            break;
        case 2:
            r.time = hour(15) + 0.001; // another hour than the file's
            break;
        case 3:
            r.time = at(5, 16, 31); // more than two days ahead
            break;
        }
    }
    writeLog(dir, hour(14), bytesOf(records));
    writeLog(dir, hour(15), bytesOf(hourOfRecords(hour(15), 1)));
    LinkLogReader log = reader();
    canmsg20 m{};
    ASSERT_EQ(log.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    // A failed read does not move the position, so all thirty reads stop at record 1. Next does
    // not skip damage by itself.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(log.readcan(m, CanReadMode::Next), ZvResult::InvalidRecord) << "read " << i;
        EXPECT_TRUE(sameRecord(m, records[0])) << "the last good record in its place";
    }
    // The caller steps past the damage itself.
    for (uint32_t i = 1; i <= 20; ++i)
        ASSERT_EQ(log.readcan(m, CanReadMode::AtOffset, i * 32, hour(14)), ZvResult::InvalidRecord)
            << i;
    ASSERT_EQ(log.readcan(m, CanReadMode::AtOffset, 21 * 32, hour(14)), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, records[21]));
    // Record 21 is the last of its file, so Next has to go on to the file of 15:00.
    ASSERT_EQ(log.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_EQ(m.time, hourOfRecords(hour(15), 1)[0].time);
    EXPECT_EQ(log.readcan(m, CanReadMode::Next), ZvResult::NoMore) << "end of the newest file";
}

TEST_F(LinkLog, RecordTimes) {
    struct Case {
        const char* what;
        ZvDateTime fileHour;
        ZvDateTime time;
        ZvResult result;
    };
    const ZvDateTime earliestHour = encodeDateTime({2007, 1, 1, 1, 0, 0, 0}).value();
    // The record one millisecond too early belongs to the hour from 00:00. It needs the file of
    // that hour, so that it fails on the lower limit alone and not for standing in the wrong file.
    const ZvDateTime hourBefore = encodeDateTime({2007, 1, 1, 0, 0, 0, 0}).value();
    const ZvDateTime now = at(3, 16, 30);
    // Both limits are tried from either side: the limit itself is still good, a millisecond beyond
    // it is not. Times count in days, so now + 2.0 is the 5th at 16:30, within the file of 16:00.
    const Case cases[] = {
        {"in its file's hour", hour(14), at(3, 14, 30), ZvResult::Done},
        {"14:30 in the file of 15:00", hour(15), at(3, 14, 30), ZvResult::InvalidRecord},
        {"1 January 2007, 01:00", earliestHour, earliestHour, ZvResult::Done},
        {"a millisecond earlier", hourBefore, earliestHour - 1.0 / msecsPerDay,
         ZvResult::InvalidRecord},
        {"now + 2 days", at(5, 16), now + 2.0, ZvResult::Done},
        {"a millisecond later", at(5, 16), now + 2.0 + 1.0 / msecsPerDay, ZvResult::InvalidRecord},
    };
    EXPECT_EQ(earliestHour, earliestValidTime);
    for (const Case& c : cases) {
        writeLog(dir, c.fileHour, bytesOf({message(0, c.time)}));
        LinkLogReader log = reader();
        canmsg20 m{};
        EXPECT_EQ(log.readcan(m, CanReadMode::AtOffset, 0, c.fileHour), c.result) << c.what;
        // canrecordvalid judges a time against the file that is open, so the file is opened first.
        // Its answer has to agree with what readcan made of the same record.
        ASSERT_EQ(log.opencanfilebytime(c.fileHour), ZvResult::Done) << c.what;
        EXPECT_EQ(log.canrecordvalid(c.time), c.result == ZvResult::Done) << c.what;
    }
}

TEST_F(LinkLog, ModesAcrossTheFiles) {
    const std::vector<canmsg20> first = hourOfRecords(hour(14), 3);
    // There is no file for 15:00, so crossing over has to find the next file that exists; adding
    // one hour to the name would not do.
    const std::vector<canmsg20> second = hourOfRecords(hour(16), 2, 50);
    writeLog(dir, hour(14), bytesOf(first));
    writeLog(dir, hour(16), bytesOf(second));
    LinkLogReader log = reader();
    canmsg20 m{};
    EXPECT_EQ(log.readcan(m, CanReadMode::Next), ZvResult::NotFound) << "no good record yet";
    EXPECT_EQ(log.readcan(m, CanReadMode::Previous), ZvResult::NotFound) << "no good record yet";

    ASSERT_EQ(log.readcan(m, CanReadMode::Last), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, second[1]));
    // NoMore does not lose the place: Previous goes on from second[1] and delivers second[0].
    EXPECT_EQ(log.readcan(m, CanReadMode::Next), ZvResult::NoMore);
    ASSERT_EQ(log.readcan(m, CanReadMode::Previous), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, second[0]));
    ASSERT_EQ(log.readcan(m, CanReadMode::Previous), ZvResult::Done) << "into the older file";
    EXPECT_TRUE(sameRecord(m, first[2]));
    ASSERT_EQ(log.readcan(m, CanReadMode::Next), ZvResult::Done) << "and back";
    EXPECT_TRUE(sameRecord(m, second[0]));

    ASSERT_EQ(log.readcan(m, CanReadMode::First), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[0]));
    EXPECT_EQ(log.readcan(m, CanReadMode::Previous), ZvResult::NoMore) << "start of the log";
    // Any time within the hour will do. 0.01 of a day is 14.4 minutes, so this asks with 14:14:24.
    ASSERT_EQ(log.readcan(m, CanReadMode::LastOfHour, 0, hour(14) + 0.01), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[2]));
    EXPECT_EQ(log.readcan(m, CanReadMode::LastOfHour, 0, 0), ZvResult::NotFound);
    EXPECT_EQ(log.readcan(m, CanReadMode::LastOfHour, 0, hour(15)), ZvResult::NotFound);
    // The three records take 96 bytes. Offset 96 is exactly the end, where the next record would
    // go, and gives NoMore; 128 lies beyond the end and gives NotFound.
    EXPECT_EQ(log.readcan(m, CanReadMode::AtOffset, 96, hour(14)), ZvResult::NoMore);
    EXPECT_EQ(log.readcan(m, CanReadMode::AtOffset, 128, hour(14)), ZvResult::NotFound);
    EXPECT_EQ(log.readcan(m, static_cast<CanReadMode>(9)), ZvResult::NotFound);
}

TEST_F(LinkLog, FileTimeOfAnOpenedFile) {
    const QString path = writeLog(dir, hour(14), bytesOf(hourOfRecords(hour(14), 1)));
    // The hour part of this name is x4, from which no hour can be read.
    const QString odd = dir.writeFile("Data/CAN-Data/ZV20CAN20150303x4.CAN", {});
    LinkLogReader log = reader();
    ASSERT_EQ(log.opencanfilebyname(path), ZvResult::Done);
    EXPECT_EQ(log.filetime(), hour(14)) << "the hour in the name";
    EXPECT_EQ(log.filesize(), 32);
    // The same file gets a different file time depending on how it was opened: 14:00 from its
    // name, 14:30 when that is the time asked for.
    ASSERT_EQ(log.opencanfilebytime(at(3, 14, 30)), ZvResult::Done);
    EXPECT_EQ(log.filetime(), at(3, 14, 30)) << "the asked time itself";
    ASSERT_EQ(log.opencanfilebyname(odd), ZvResult::Done);
    EXPECT_EQ(log.filetime(), 0.0) << "a name without an hour";
    // Without a file hour there is nothing a record could belong to, so even a time that suits the
    // clock is refused.
    EXPECT_FALSE(log.canrecordvalid(at(3, 14, 30)));
    log.setcanfiletime(QString(), hour(16));
    EXPECT_EQ(log.filetime(), hour(16));
    // No file of 17:00 exists. The file that was open is closed all the same while the file time
    // stays, so filetime alone does not tell whether a file is open.
    EXPECT_EQ(log.opencanfilebytime(hour(17)), ZvResult::NotFound);
    EXPECT_EQ(log.filesize(), 0) << "a failed open leaves no file open";
    EXPECT_EQ(log.filetime(), hour(16)) << "nor a new file time";
}

TEST_F(LinkLog, DataFolderWithOrWithoutTrailingSeparator) {
    const std::vector<canmsg20> records = hourOfRecords(hour(14), 2);
    writeLog(dir, hour(14), bytesOf(records));
    const QString expected = logPath(dir, hour(14));
    // The loop relies on this: chopped(1) must take off the separator and nothing else.
    ASSERT_TRUE(dir.dataDir().endsWith(u'/'));
    for (const QString& folder : {dir.dataDir(), dir.dataDir().chopped(1)}) {
        LinkLogReader log;
        log.init(folder);
        QString path;
        ASSERT_EQ(log.findcan(CanFindMode::Last, path, 0), ZvResult::Done) << folder.toStdString();
        EXPECT_EQ(path, expected) << folder.toStdString();
        canmsg20 m{};
        ASSERT_EQ(log.readcan(m, CanReadMode::Last), ZvResult::Done) << folder.toStdString();
        EXPECT_TRUE(sameRecord(m, records[1])) << folder.toStdString();
        ASSERT_EQ(log.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done)
            << folder.toStdString();
        ASSERT_EQ(log.readcan(m, CanReadMode::Next), ZvResult::Done) << folder.toStdString();
        // The file is sound, so the repair has to find it under either spelling of the folder and
        // leave its bytes as they are.
        EXPECT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::Done) << folder.toStdString();
        EXPECT_EQ(fileContent(expected), bytesOf(records)) << folder.toStdString();
    }
}

TEST_F(LinkLog, FindcanNamesTheFullPath) {
    // Empty files are enough here, since findcan finds them without a record in them.
    writeLog(dir, hour(14), {});
    writeLog(dir, hour(15), {});
    LinkLogReader log = reader();
    QString path;
    ASSERT_EQ(log.findcan(CanFindMode::First, path, 0), ZvResult::Done);
    EXPECT_EQ(path, logPath(dir, hour(14)));
    ASSERT_EQ(log.findcan(CanFindMode::Next, path, 0), ZvResult::Done);
    EXPECT_EQ(path, logPath(dir, hour(15)));
    EXPECT_EQ(log.findcan(CanFindMode::Next, path, 0), ZvResult::NotFound);
    ASSERT_EQ(log.findcan(CanFindMode::OfTime, path, hour(14) + 0.01), ZvResult::Done);
    EXPECT_EQ(path, logPath(dir, hour(14)));

    // A folder that does not exist gets an answer of its own, apart from the NotFound of a search
    // that has run out of files.
    LinkLogReader elsewhere;
    elsewhere.init(zvpath::join(dir.root(), "Missing"));
    EXPECT_EQ(elsewhere.findcan(CanFindMode::First, path, 0), ZvResult::FolderMissing);
}

// Two readers of one program: one that moves about the log never moves the other.
TEST_F(LinkLog, EachReaderKeepsItsOwnPosition) {
    const std::vector<canmsg20> first = hourOfRecords(hour(14), 3);
    const std::vector<canmsg20> second = hourOfRecords(hour(15), 3, 50);
    writeLog(dir, hour(14), bytesOf(first));
    writeLog(dir, hour(15), bytesOf(second));
    LinkLogReader following = reader();
    LinkLogReader browsing = reader();
    canmsg20 m{};
    ASSERT_EQ(following.readcan(m, CanReadMode::AtOffset, 0, hour(14)), ZvResult::Done);
    ASSERT_EQ(browsing.readcan(m, CanReadMode::Last), ZvResult::Done);
    ASSERT_EQ(following.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[1]));
    QString path;
    // Moves the search cursor of this reader to the first file while its read position stays at
    // the last record. Previous still delivers second[1], so the two are separate within one
    // reader as well.
    ASSERT_EQ(browsing.findcan(CanFindMode::First, path, 0), ZvResult::Done);
    ASSERT_EQ(browsing.readcan(m, CanReadMode::Previous), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, second[1]));
    ASSERT_EQ(following.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, first[2]));
    ASSERT_EQ(following.readcan(m, CanReadMode::Next), ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, second[0])) << "the other's search cursor played no part";
}

// Threads of the main program each own a reader: the block transfer follows the log while the
// monitor jumps about in it.
TEST_F(LinkLog, ThreadsWithReadersOfTheirOwnDoNotDisturbEachOther) {
    // Three files of 300 records make 900. They are all complete before a thread starts, so the
    // first NoMore the follower gets is the true end of the log.
    constexpr int hours = 3;
    constexpr int perHour = 300;
    std::vector<canmsg20> all;
    for (int h = 0; h < hours; ++h) {
        const std::vector<canmsg20> records =
            hourOfRecords(hour(12 + h), perHour, static_cast<uint8_t>(h * 80));
        writeLog(dir, hour(12 + h), bytesOf(records));
        all.insert(all.end(), records.begin(), records.end());
    }
    std::vector<canmsg20> followed;
    // The thread only collects records and leaves the checks to the main thread. If it stops
    // early, that shows as a size other than 900.
    std::thread follower([&] {
        LinkLogReader log = reader();
        canmsg20 m{};
        if (log.readcan(m, CanReadMode::First) != ZvResult::Done)
            return;
        followed.push_back(m);
        while (log.readcan(m, CanReadMode::Next) == ZvResult::Done) {
            followed.push_back(m);
            std::this_thread::yield();
        }
    });
    int browsed = 0;
    std::thread browser([&] {
        LinkLogReader log = reader();
        canmsg20 m{};
        // The order puts Previous after Last and Next after First, where there is a record to go
        // to.
        const CanReadMode modes[] = {CanReadMode::Last, CanReadMode::Previous, CanReadMode::First,
                                     CanReadMode::Next, CanReadMode::AtOffset};
        for (int i = 0; i < 3000; ++i) {
            // i * 7 % 300 gives record numbers from 0 to 299, so the offset falls on the start of
            // a record that exists in each of the files.
            const uint32_t offset = static_cast<uint32_t>((i * 7 % perHour) * 32);
            if (log.readcan(m, modes[i % 5], offset, hour(12 + i % hours)) == ZvResult::Done)
                ++browsed;
        }
    });
    // Each thread fills its own variable without a lock, so followed and browsed may be read only
    // after both joins.
    follower.join();
    browser.join();
    EXPECT_GT(browsed, 2000);
    ASSERT_EQ(followed.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_TRUE(sameRecord(followed[i], all[i])) << "record " << i;
}

// A reader that has had nothing for a while finds the next file of the log within a second,
// hours after its last record and for an hour this PC's clock has not reached.
TEST_F(LinkLog, NewFileAfterHoursWithoutTrafficAndAheadOfTheClock) {
    using namespace std::chrono_literals;
    const std::vector<canmsg20> last = hourOfRecords(hour(10), 1);
    writeLog(dir, hour(10), bytesOf(last));
    LinkLogReader log = reader();
    canmsg20 m{};
    ASSERT_EQ(log.readcan(m, CanReadMode::AtOffset, 0, hour(10)), ZvResult::Done);
    // Two and a half seconds of NoMore bring the reader into the state of a long wait. Without
    // them the test would only show how it behaves right after a good record.
    const auto idleUntil = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < idleUntil) {
        ASSERT_EQ(log.readcan(m, CanReadMode::Next), ZvResult::NoMore);
        std::this_thread::sleep_for(50ms);
    }

    // The clock stands at 16:30; the writing PC's is at 19:00 already.
    const std::vector<canmsg20> arrived = hourOfRecords(hour(19), 1);
    // The new file is nine hours after the last one, with no files between, and two and a half
    // hours ahead of the clock. That is within the two days a record may lie ahead, so it has to
    // be delivered.
    writeLog(dir, hour(19), bytesOf(arrived));
    const auto start = std::chrono::steady_clock::now();
    ZvResult result;
    // Gives up after two seconds, so that a reader which does not find the file fails the test
    // instead of hanging it. The limit that counts is the one second checked at the end.
    while ((result = log.readcan(m, CanReadMode::Next)) != ZvResult::Done &&
           std::chrono::steady_clock::now() - start < 2s)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(result, ZvResult::Done);
    EXPECT_TRUE(sameRecord(m, arrived[0]));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}
