/*
 * Checks the repair of the newest event file, which cuts off everything behind its last good
 * record. Older month files are left alone. The kept part is copied to a temporary file that then
 * takes the place of the original, so the tests also look at what remains when that copy cannot be
 * made. Each test writes bytes, calls repaireventfile and compares the bytes afterwards.
 */
#include "shared/link/eventfiles.h"
#include "shared/link/eventrepair.h"
#include "tests/link/eventtestfiles.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/filesizelimit.h"

#include <QDir>

using namespace eventtest;

namespace {

using EventRepair = EventFolder;

// The index is also the hour of the day, so count must not go above 24.
std::vector<event20> aprilEvents(int count) {
    std::vector<event20> records;
    for (int i = 0; i < count; ++i)
        records.push_back(event(static_cast<uint32_t>(i + 1), at(2015, 4, 2, i)));
    return records;
}

// Takes the list by value: the caller's records stay good and can serve as the expected result.
// index must be inside the list.
std::vector<event20> withDamaged(std::vector<event20> records, size_t index) {
    records[index] = damaged(records[index]);
    return records;
}

} // namespace

TEST_F(EventRepair, NewestFileKeepsEverythingUpToItsLastGoodRecord) {
    const QByteArray torn(10, '\x5F');
    // Zero records pass the check byte; only their time, December 1899, shows that they are not
    // good ones.
    const QByteArray zeros(2 * sizeof(event20), '\0');
    const std::vector<event20> ten = aprilEvents(10);
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    // A damaged record is cut only if no good one follows. With the 7th of 7 damaged, six records
    // remain; with the 7th of 10 damaged, all ten stay and only the torn end goes. If no record is
    // good, the file is kept but empty.
    const Case cases[] = {
        {"empty", {}, {}},
        {"intact", bytesOf(ten), bytesOf(ten)},
        {"torn record at the end", bytesOf(ten) + torn, bytesOf(ten)},
        {"7th record damaged, then the torn end", bytesOf(withDamaged(aprilEvents(7), 6)) + torn,
         bytesOf(aprilEvents(6))},
        {"damaged middle, good records after it and a torn end",
         bytesOf(withDamaged(ten, 6)) + torn, bytesOf(withDamaged(ten, 6))},
        {"damaged middle, intact end", bytesOf(withDamaged(ten, 6)), bytesOf(withDamaged(ten, 6))},
        {"zero records where a crash left the end", bytesOf(ten) + zeros, bytesOf(ten)},
        {"no good record at all", bytesOf(withDamaged(aprilEvents(1), 0)) + torn, {}},
    };
    for (const Case& c : cases) {
        putMonth(2015, 3, aprilEvents(1), torn); // not the newest: left alone
        const QString newest = put(eventFileName(2015 * 12 + 3), c.before);
        EventFiles files(dir.dataDir());
        EXPECT_EQ(files.repaireventfile(), ZvResult::Done) << c.what;
        EXPECT_EQ(bytes(newest), c.after) << c.what;
        EXPECT_TRUE(QFile::exists(newest)) << c.what;
        EXPECT_EQ(bytes(pathOfMonth(2015, 3)), bytesOf(aprilEvents(1)) + torn) << c.what;
        EXPECT_FALSE(QFile::exists(eventRepairPath(newest))) << c.what;
    }
}

// 23 bytes hold no whole record, and here the file itself goes. One with a whole but damaged
// record is emptied and stays.
TEST_F(EventRepair, TornFileWithoutOneWholeRecordIsRemoved) {
    const QString newest = putMonth(2015, 4, {}, QByteArray(23, '\x11'));
    EventFiles files(dir.dataDir());
    EXPECT_EQ(files.repaireventfile(), ZvResult::Done);
    EXPECT_FALSE(QFile::exists(newest));
}

TEST_F(EventRepair, NothingToRepair) {
    EventFiles files(dir.dataDir());
    EXPECT_EQ(files.repaireventfile(), ZvResult::Refused) << "no folder";
    put("ZV20Events201504_new.zvw", QByteArray(10, '\1'));
    EXPECT_EQ(files.repaireventfile(), ZvResult::Refused) << "no event file";
    EXPECT_EQ(bytes(path("ZV20Events201504_new.zvw")), QByteArray(10, '\1'));
}

TEST_F(EventRepair, LeftoverTemporaryFileDoesNotLengthenTheRepairedFile) {
    const std::vector<event20> two = aprilEvents(2);
    const QString newest = putMonth(2015, 4, two, QByteArray(3, '\1'));
    // The leftover is 9 * 24 = 216 bytes long, the repaired file only 48. Without emptying it
    // first, old records would remain behind the copy.
    put("ZV20Events201504_new.zvw", bytesOf(aprilEvents(9)));
    EventFiles files(dir.dataDir());
    ASSERT_EQ(files.repaireventfile(), ZvResult::Done);
    EXPECT_EQ(bytes(newest), bytesOf(two));
}

TEST_F(EventRepair, FileStaysAsItWasWhenTheTemporaryFileCannotBeMade) {
    const QByteArray before = bytesOf(aprilEvents(3)) + QByteArray(3, '\1');
    const QString newest = put(eventFileName(2015 * 12 + 3), before);
    // A folder under the temporary name keeps the file from being created.
    QDir().mkpath(eventRepairPath(newest));
    EventFiles files(dir.dataDir());
    EXPECT_EQ(files.repaireventfile(), ZvResult::Refused);
    EXPECT_EQ(bytes(newest), before);
}

TEST_F(EventRepair, FileStaysAsItWasWhenTheCopyCannotBeWritten) {
    const QByteArray before = bytesOf(aprilEvents(10)) + QByteArray(3, '\1');
    const QString newest = put(eventFileName(2015 * 12 + 3), before);
    EventFiles files(dir.dataDir());
    {
        // The copy needs ten records but may write only five, so it fails halfway. The inner block
        // lifts the limit again before the results are checked.
        const FileSizeLimit limit(5 * sizeof(event20));
        EXPECT_EQ(files.repaireventfile(), ZvResult::Refused);
    }
    EXPECT_EQ(bytes(newest), before);
    // The half-written copy must not be left lying about.
    EXPECT_FALSE(QFile::exists(eventRepairPath(newest)));
}

TEST_F(EventRepair, NewestFileThatCannotBeReadIsReported) {
    QDir().mkpath(pathOfMonth(2015, 4));
    EventFiles files(dir.dataDir());
    EXPECT_EQ(files.repaireventfile(), ZvResult::Refused) << "a folder is no event file";
    // Called directly for a file that does not exist, the repair tells this apart from one it
    // refuses.
    EXPECT_EQ(repairEventFile(pathOfMonth(2015, 5)), ZvResult::NotOpen);
}

TEST_F(EventRepair, RepairIsReported) {
    putMonth(2015, 4, aprilEvents(2), QByteArray(3, '\1'));
    const CapturedWarnings warnings("zelva.events");
    EventFiles files(dir.dataDir());
    ASSERT_EQ(files.repaireventfile(), ZvResult::Done);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().first().contains("3 byte(s) cut, 2 record(s) kept"))
        << warnings.messages().first().toStdString();
}

// The writer still holds the file from before the repair. It must go on in the new one, or the
// fourth event would land in a file that no longer has a name.
TEST_F(EventRepair, WriterGoesOnInTheRepairedFile) {
    const std::vector<event20> two = aprilEvents(2);
    const QString newest = putMonth(2015, 4, two);
    EventFiles files(dir.dataDir());
    event20 third = event(3, at(2015, 4, 3));
    ASSERT_EQ(files.writeevent(third), ZvResult::Done);
    // A torn record appears behind the writer's back; the repair replaces the file it holds.
    QFile file(newest);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray(5, '\1'));
    // Closed before the repair, so that the five bytes have left the buffer and are on file.
    file.close();
    ASSERT_EQ(files.repaireventfile(), ZvResult::Done);
    event20 fourth = event(4, at(2015, 4, 4));
    ASSERT_EQ(files.writeevent(fourth), ZvResult::Done);
    EXPECT_EQ(bytes(newest), bytesOf({two[0], two[1], third, fourth}));
}
