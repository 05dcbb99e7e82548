/*
 * Checks the small functions under the event files one by one: the check byte, the month in a file
 * name, the test for a good record, the walk through the sorted file names and the size of an open
 * file. A month travels as one number, year * 12 + month - 1, between the name functions and the
 * record test. The tests that need a clock or real files use the EventFolder fixture; the others
 * work on values alone.
 */
#include "shared/link/eventfind.h"
#include "shared/link/eventrecord.h"
#include "shared/link/filesize.h"
#include "tests/link/eventtestfiles.h"

#include <cmath>
#include <limits>

using namespace eventtest;

namespace {

using EventNames = EventFolder;

} // namespace

TEST(EventCheckByte, IsTheXorOfTheBytesBeforeTheTimeButItself) {
    event20 e{};
    EXPECT_EQ(event20CheckByte(e), 0) << "bytes 0 to 15 all 0";
    e.time = at(2015, 3, 3, 14);
    EXPECT_EQ(event20CheckByte(e), 0) << "the time does not enter it";

    e.address = 0x0102;
    e.type = 0x04;
    // The old check byte must stay out of the sum, or checking a stored record would differ from
    // making it: with 0xFF included the result would be 0xCB ^ 0xFF = 0x34.
    e.check = 0xFF;
    e.value1 = 0x11223344;
    e.value2 = 0x55667788;
    e.source = 0x99AABBCC;
    // 02^01^04 ^ 44^33^22^11 ^ 88^77^66^55 ^ CC^BB^AA^99
    EXPECT_EQ(event20CheckByte(e), 0xCB);
    e.time = 0;
    EXPECT_EQ(event20CheckByte(e), 0xCB) << "changing only the time keeps it";
}

// A time that cannot be used falls back to the month of now(), here April 2015. The window ends
// exactly two days after now(): at + 2.0 the time's own month still counts, one hour later it does
// not. Negative times and NaN fall back too, while 0.0 is a valid time and lies in December 1899.
TEST_F(EventNames, MonthFileOfATime) {
    struct Case {
        ZvDateTime time;
        const char* name;
    };
    const Case cases[] = {
        {at(2015, 3, 31, 23, 59, 59, 999), "ZV20Events201503.zvw"},
        {at(2015, 4, 1), "ZV20Events201504.zvw"},
        {at(2007, 1, 1, 1), "ZV20Events200701.zvw"},
        {now() + 2.0, "ZV20Events201505.zvw"},            // 1 May, still inside the window
        {now() + 2.0 + 1 / 24.0, "ZV20Events201504.zvw"}, // beyond it: now
        {-1.0, "ZV20Events201504.zvw"},
        {std::numeric_limits<double>::quiet_NaN(), "ZV20Events201504.zvw"},
        {0.0, "ZV20Events189912.zvw"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eventdbname(c.time), QString::fromLatin1(c.name)) << c.time;
}

TEST(EventFileNames, OnlyNamesOfExactlyTheMonthFormCount) {
    struct Case {
        const char* name;
        int month; // -1: not an event file
    };
    // March 2015 is 2015 * 12 + 2 = 24182, as months count from 0 here. Case, digit count, month
    // range and anything after the extension all matter.
    const Case cases[] = {
        {"ZV20Events201503.zvw", 2015 * 12 + 2},
        {"ZV20Events189912.zvw", 1899 * 12 + 11},
        {"ZV20Events201503_new.zvw", -1},
        {"ZV20Events201513.zvw", -1},
        {"ZV20Events201500.zvw", -1},
        {"zv20events201503.zvw", -1},
        {"ZV20Events20153.zvw", -1},
        {"ZV20Events201503.zvw.bak", -1},
        {"ZV20Events2015a3.zvw", -1},
    };
    for (const Case& c : cases) {
        const auto month = eventFileMonth(QString::fromLatin1(c.name));
        EXPECT_EQ(month.value_or(-1), c.month) << c.name;
        // The name built from the month must be the one it was read from, so the two functions
        // stay inverse.
        if (month) {
            EXPECT_EQ(eventFileName(*month), QString::fromLatin1(c.name));
        }
    }
}

TEST(EventRecordChecks, CheckByteAndTheMonthOfTheFile) {
    const EventMonth march = 2015 * 12 + 2;
    event20 zero{}; // what a crash leaves where a record was to be: the check byte passes
    struct Case {
        event20 record;
        std::optional<EventMonth> fileMonth;
        bool good;
    };
    // With a file month given, the record's time must fall in that month. This is what refuses the
    // zero record: its time 0 is December 1899. Without a month the check byte alone decides, so
    // the same record passes. Infinity, -3.0 and 1e300 have to be refused without being turned
    // into a month.
    const Case cases[] = {
        {event(1, at(2015, 3, 31, 23, 59)), march, true},
        {event(1, at(2015, 4, 1)), march, false},
        {damaged(event(1, at(2015, 3, 5))), march, false},
        {zero, march, false},
        {zero, std::nullopt, true},
        {event(1, std::numeric_limits<double>::infinity()), march, false},
        {event(1, -3.0), march, false},
        {event(1, 1e300), march, false},
        {event(1, at(2015, 4, 1)), std::nullopt, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(eventRecordGood(cases[i].record, cases[i].fileMonth), cases[i].good) << i;
}

// March is missing from the listing on purpose. A step past either end finds nothing and stays on
// its file. A cursor or time whose file is not listed, or an unknown mode, finds nothing and
// settles on the newest file: Previous from March gives April, not February.
TEST(EventFileWalk, SettlesAsTheSortedListingSays) {
    const QStringList names{"ZV20Events201501.zvw", "ZV20Events201502.zvw", "ZV20Events201504.zvw"};
    struct Case {
        EventFindMode mode;
        const char* cursor;
        ZvDateTime t;
        bool found;
        const char* settled;
    };
    const Case cases[] = {
        {EventFindMode::First, "", 0, true, "ZV20Events201501.zvw"},
        {EventFindMode::Last, "", 0, true, "ZV20Events201504.zvw"},
        {EventFindMode::Previous, "ZV20Events201504.zvw", 0, true, "ZV20Events201502.zvw"},
        {EventFindMode::Previous, "ZV20Events201501.zvw", 0, false, "ZV20Events201501.zvw"},
        {EventFindMode::Previous, "ZV20Events201503.zvw", 0, false, "ZV20Events201504.zvw"},
        {EventFindMode::Next, "ZV20Events201502.zvw", 0, true, "ZV20Events201504.zvw"},
        {EventFindMode::Next, "ZV20Events201504.zvw", 0, false, "ZV20Events201504.zvw"},
        {EventFindMode::Next, "ZV20Events201503.zvw", 0, false, "ZV20Events201504.zvw"},
        {EventFindMode::OfTime, "", at(2015, 2, 10), true, "ZV20Events201502.zvw"},
        {EventFindMode::OfTime, "", at(2015, 3, 10), false, "ZV20Events201504.zvw"},
        {static_cast<EventFindMode>(9), "ZV20Events201501.zvw", 0, false, "ZV20Events201504.zvw"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const EventFileFound found =
            findEventFile(names, c.mode, QString::fromLatin1(c.cursor), c.t);
        EXPECT_EQ(found.found, c.found) << i;
        EXPECT_EQ(found.cursor, QString::fromLatin1(c.settled)) << i;
    }
    // With no names there is no file to settle on, so even the cursor passed in is dropped.
    const EventFileFound none = findEventFile({}, EventFindMode::Last, "x", 0);
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.cursor.isEmpty());
}

TEST_F(EventNames, ListingHoldsOnlyEventFilesInMonthOrder) {
    // Asked before the first put: a missing folder gives no list at all, which differs from an
    // empty one.
    EXPECT_FALSE(eventFileNames(path({})).has_value()) << "no folder";
    put("ZV20Events201504.zvw", {});
    put("ZV20Events201412.zvw", {});
    put("ZV20Events201501.zvw", {});
    put("ZV20Events201504_new.zvw", {});
    put("notes.txt", {});
    const std::optional<QStringList> names = eventFileNames(path({}));
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (QStringList{"ZV20Events201412.zvw", "ZV20Events201501.zvw",
                                   "ZV20Events201504.zvw"}));
}

// The size is reported in 32 bits, and one that is too large becomes 0 instead of losing its upper
// bits. The limit 4294967280 is 24 * 178956970, the last whole number of records below 2^32; one
// byte more already gives 0.
TEST_F(EventNames, FileSizeOfAnOpenFile) {
    struct Case {
        int64_t size;
        uint32_t reported;
    };
    // Sparse files: the large ones take no room.
    const Case cases[] = {
        {0, 0}, {100, 100}, {4294967280, 4294967280u}, {4294967281, 0}, {int64_t{5} << 32, 0}};
    for (const Case& c : cases) {
        const QString file = put("sized.zvw", {});
        ASSERT_TRUE(QFile::resize(file, c.size));
        RecordFile handle;
        ASSERT_TRUE(handle.open(file, RecordFile::Access::ReadOnly));
        EXPECT_EQ(filesize(handle), c.reported) << c.size;
        handle.close();
        EXPECT_EQ(filesize(handle), 0u) << "no open file";
    }
}
