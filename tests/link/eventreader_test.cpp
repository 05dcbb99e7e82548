/*
 * Checks EventReader, which walks through the month files as if they were one list of events. The
 * tests put files in a temporary folder, step a reader through them and compare the result, the
 * record and the record number after each step. The reader's place is the last good event it
 * returned; a step that fails leaves it there, so the same step can succeed once the file has
 * changed. Several tests therefore change files between two calls, by writing through EventFiles,
 * by replacing a file or by repairing it. Searches for files keep a separate place.
 */
#include "shared/link/eventfiles.h"
#include "shared/link/eventreader.h"
#include "tests/link/eventtestfiles.h"
#include "tests/support/capturedwarnings.h"

#include <cstdio>

using namespace eventtest;

namespace {

// Holds the two months most tests start from. The events are numbered 1 to 5 in value1 across both
// files, so value1 tells which event was read even though record numbers begin again at 0 in each
// file.
class EventRead : public EventFolder {
  protected:
    // Three events at the end of March, two at the start of April.
    void putTwoMonths() {
        putMonth(2015, 3, march);
        putMonth(2015, 4, april);
    }
    // Reads one event and returns the result with the record number the reader gives back.
    ZvResult read(EventReader& reader, EventReadMode mode, event20& e, EventRecordNo& recno,
                  const QString& file = {}, ZvDateTime t = 0) {
        // Puts file and time last with defaults, since only AtRecord needs them here. recno goes
        // in as well as out: AtRecord takes the wanted number from it.
        return reader.readevent(e, mode, file, t, recno);
    }

    // The last event lies one millisecond before April, the tightest fit for the March file.
    std::vector<event20> march{event(1, at(2015, 3, 30)), event(2, at(2015, 3, 31, 12)),
                               event(3, at(2015, 3, 31, 23, 59, 59, 999))};
    std::vector<event20> april{event(4, at(2015, 4, 1)), event(5, at(2015, 4, 1, 0, 0, 1))};
    EventFiles files{dir.dataDir()};
};

// EventRecordNo does not compare with plain numbers or print by itself, so the tests convert it.
uint32_t number(EventRecordNo n) { return static_cast<uint32_t>(n); }

} // namespace

TEST_F(EventRead, NextGoesOnInTheNextMonthsFileAndBackAgain) {
    putTwoMonths();
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(reader, EventReadMode::First, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 1u);
    struct Step {
        EventReadMode mode;
        ZvResult result;
        uint32_t value1;
        uint32_t recno;
    };
    // After NoMore the record and number stay as they were, and so does the place: Previous then
    // gives event 4, not 5 again. Going from event 3 to 4 the number falls from 2 to 0 because
    // April's file begins there. The last step shows that NoMore at the front does not block the
    // way forward.
    const Step steps[] = {
        {EventReadMode::Next, ZvResult::Done, 2, 1},
        {EventReadMode::Next, ZvResult::Done, 3, 2},
        {EventReadMode::Next, ZvResult::Done, 4, 0},
        {EventReadMode::Next, ZvResult::Done, 5, 1},
        {EventReadMode::Next, ZvResult::NoMore, 5, 1},
        {EventReadMode::Previous, ZvResult::Done, 4, 0},
        {EventReadMode::Previous, ZvResult::Done, 3, 2},
        {EventReadMode::Previous, ZvResult::Done, 2, 1},
        {EventReadMode::Previous, ZvResult::Done, 1, 0},
        {EventReadMode::Previous, ZvResult::NoMore, 1, 0},
        {EventReadMode::Next, ZvResult::Done, 2, 1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(read(reader, s.mode, e, recno), s.result) << i;
        EXPECT_EQ(e.value1, s.value1) << i;
        EXPECT_EQ(number(recno), s.recno) << i;
    }
}

// NoMore is not final: the reader has to look at the file, and for a newer file, again on each
// call. The April event becomes record 2 of the open file; the May event is record 0 of a file
// that did not exist at the previous call.
TEST_F(EventRead, NextReturnsAnEventWrittenAfterItFoundNoMore) {
    putTwoMonths();
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(reader, EventReadMode::Last, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 5u);
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::NoMore);
    event20 more = event(6, at(2015, 4, 2));
    ASSERT_EQ(files.writeevent(more), ZvResult::Done);
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 6u);
    EXPECT_EQ(number(recno), 2u);
    // The first event of a new month begins its file.
    event20 may = event(7, at(2015, 5, 1));
    ASSERT_EQ(files.writeevent(may), ZvResult::Done);
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 7u);
    EXPECT_EQ(number(recno), 0u);
}

TEST_F(EventRead, AtRecordNumber) {
    putTwoMonths();
    struct Case {
        QString file;
        ZvDateTime t;
        uint32_t recno;
        ZvResult result;
        uint32_t value1; // 0: record untouched
    };
    // Without a file name the month of t picks the file; a name given wins over t, as the third
    // case shows with an April time. Record 3 is the first one past March's three. 0xFFFFFFFF
    // guards the position: times 24 it is 103079215080, which does not fit in 32 bits. A record
    // that is not there leaves both the event and recno untouched.
    const Case cases[] = {
        {{}, at(2015, 3, 1), 1, ZvResult::Done, 2},
        {{}, at(2015, 4, 20), 1, ZvResult::Done, 5},
        {pathOfMonth(2015, 3), at(2015, 4, 20), 2, ZvResult::Done, 3},
        {{}, at(2015, 3, 1), 3, ZvResult::NotFound, 0},
        {{}, at(2015, 3, 1), 0xFFFFFFFF, ZvResult::NotFound, 0},
        {{}, at(2015, 2, 1), 0, ZvResult::NotFound, 0},
        {path("ZV20Events201502.zvw"), 0, 0, ZvResult::NotFound, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A new reader for each case, so that no place or open file is carried over.
        EventReader reader(files);
        event20 e{};
        EventRecordNo recno{c.recno};
        EXPECT_EQ(read(reader, EventReadMode::AtRecord, e, recno, c.file, c.t), c.result) << i;
        EXPECT_EQ(e.value1, c.value1) << i;
        EXPECT_EQ(number(recno), c.recno) << i;
    }
}

TEST_F(EventRead, FirstAndLastWithoutEvents) {
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    EXPECT_EQ(read(reader, EventReadMode::First, e, recno), ZvResult::NotFound) << "no folder";
    EXPECT_EQ(read(reader, EventReadMode::Last, e, recno), ZvResult::NotFound);
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::NotFound)
        << "no event read yet: the file of December 1899 is looked for";
    EXPECT_EQ(read(reader, EventReadMode::Previous, e, recno), ZvResult::NotFound);
    // A mode outside the enum is answered like a missing event.
    EXPECT_EQ(read(reader, static_cast<EventReadMode>(7), e, recno), ZvResult::NotFound);
    // 23 bytes are one short of a record, so the newest file exists but holds nothing to read.
    putMonth(2015, 4, {}, QByteArray(23, '\1'));
    EXPECT_EQ(read(reader, EventReadMode::Last, e, recno), ZvResult::NotFound)
        << "not one whole record";
}

TEST_F(EventRead, LastIsTheLastWholeRecordOfTheNewestFile) {
    putMonth(2015, 3, march);
    // The file is 2 * 24 + 10 = 58 bytes long. Rounded down that is two records, so the last one
    // is number 1 and the torn bytes are not read as an event.
    putMonth(2015, 4, april, QByteArray(10, '\x33'));
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(reader, EventReadMode::Last, e, recno), ZvResult::Done);
    EXPECT_TRUE(same(e, april[1]));
    EXPECT_EQ(number(recno), 1u);
}

// A refused record is still copied to the caller, but the reader's place and the number given back
// stay with the last good event. Next waits in front of a bad record for as long as nothing good
// follows it.
TEST_F(EventRead, DamagedRecordIsRefusedAndTheReaderStaysOnTheLastGoodOne) {
    const std::vector<event20> good{event(1, at(2015, 4, 2)), event(2, at(2015, 4, 3))};
    const event20 bad = damaged(event(3, at(2015, 4, 4)));
    putMonth(2015, 4, {good[0], good[1], bad});
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{2};
    EXPECT_EQ(read(reader, EventReadMode::AtRecord, e, recno, {}, at(2015, 4, 1)),
              ZvResult::NotFound);
    EXPECT_TRUE(same(e, bad)) << "the caller sees what was read";
    // Last does not fall back to the good record before the damaged one.
    EXPECT_EQ(read(reader, EventReadMode::Last, e, recno), ZvResult::NotFound);
    recno = EventRecordNo{1};
    ASSERT_EQ(read(reader, EventReadMode::AtRecord, e, recno, {}, at(2015, 4, 1)), ZvResult::Done);
    // Asks for 2 while the reader stands on 1; the number is overwritten with 1 on the refusal.
    recno = EventRecordNo{2};
    EXPECT_EQ(read(reader, EventReadMode::AtRecord, e, recno, {}, at(2015, 4, 1)),
              ZvResult::NotFound);
    EXPECT_EQ(number(recno), 1u) << "the reader stays on the last good event";
    // Counted from the good record 1, so this is record 0. From the refused record 2 it would have
    // been event 2.
    ASSERT_EQ(read(reader, EventReadMode::Previous, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 1u);

    ASSERT_EQ(read(reader, EventReadMode::First, e, recno), ZvResult::Done);
    ASSERT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    // The last record of the newest file may still be in writing: met again, never passed on.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::NotFound) << i;
        EXPECT_TRUE(same(e, bad)) << i;
        EXPECT_EQ(number(recno), 1u) << i;
    }
    // Waiting before a record is not skipping it, however often it was read.
    EXPECT_EQ(reader.skippedrecords(), 0u);
    // The same record, now complete. The reader must read it from the file again instead of
    // remembering the refusal.
    putMonth(2015, 4, {good[0], good[1], event(3, at(2015, 4, 4))});
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 3u);
}

TEST_F(EventRead, SkippedRecordsCountOnlyOnceTheReaderIsPastThem) {
    const event20 last = event(3, at(2015, 4, 4));
    // Two damaged records in a row at the end: neither has a good one after it yet, so Next may
    // pass neither.
    putMonth(2015, 4, {event(1, at(2015, 4, 2)), damaged(event(2, at(2015, 4, 3))), damaged(last)});
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(reader, EventReadMode::First, e, recno), ZvResult::Done);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::NotFound) << i;
    EXPECT_EQ(reader.skippedrecords(), 0u) << "waiting before them, not past them";
    // Only the third record is mended. It now proves that the second was not just unfinished, so
    // Next passes the second and returns the third.
    putMonth(2015, 4, {event(1, at(2015, 4, 2)), damaged(event(2, at(2015, 4, 3))), last});
    ASSERT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 3u);
    EXPECT_EQ(number(recno), 2u);
    // Record 1 was met on four calls but counts once, at the step that passed it. Record 2 was met
    // damaged too, yet it was returned in the end and does not count.
    EXPECT_EQ(reader.skippedrecords(), 1u);
}

TEST_F(EventRead, RecordWhoseTimeIsNotOnFileYetIsRefused) {
    // The check byte leaves the time out: a record whose time never arrived passes it.
    event20 timeless = event(2, at(2015, 4, 3));
    // Time 0 lies in December 1899, so the month of the file refuses the record where the check
    // byte cannot.
    timeless.time = 0;
    putMonth(2015, 4, {event(1, at(2015, 4, 2)), timeless});
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(reader, EventReadMode::First, e, recno), ZvResult::Done);
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::NotFound);
    // The place is still before the unfinished record. Had Next moved on, the event would be lost
    // once its time arrives.
    EXPECT_EQ(number(recno), 0u);
    putMonth(2015, 4, {event(1, at(2015, 4, 2)), event(2, at(2015, 4, 3))});
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 2u);
}

// A later good event, even one in the next month's file, shows that a damaged record will not be
// completed. Only then does Next pass it and count it. The torn bytes at the end of a month count
// as one more record.
TEST_F(EventRead, DamagedRecordsWithGoodOnesAfterThemAreSkippedAndCountedOnce) {
    // One in the middle of March, and the last of March once April has begun.
    putMonth(2015, 3,
             {event(1, at(2015, 3, 2)), damaged(event(2, at(2015, 3, 3))), event(3, at(2015, 3, 4)),
              damaged(event(4, at(2015, 3, 5)))},
             QByteArray(5, '\0'));
    putMonth(2015, 4, {event(5, at(2015, 4, 2))});
    // Set up before the first read so that it catches every warning the reader gives.
    const CapturedWarnings warnings("zelva.events");
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(reader, EventReadMode::First, e, recno), ZvResult::Done);
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 3u);
    EXPECT_EQ(number(recno), 2u);
    // This one step passes both the damaged fourth record of March and the five torn bytes, and
    // goes on in April.
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 5u);
    // Asked twice, so that a second look at the end would show up as a higher count or another
    // warning below.
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::NoMore);
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::NoMore);
    EXPECT_EQ(reader.skippedrecords(), 3u) << "the middle one, the last one and the torn end";
    // Three records skipped but two messages: a message does not stand for a single record.
    EXPECT_EQ(warnings.messages().size(), 2);

    ASSERT_EQ(read(reader, EventReadMode::Previous, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 3u) << "back over the damaged end of March";
    ASSERT_EQ(read(reader, EventReadMode::Previous, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 1u);
}

// An empty file between two others must neither end the walk nor count as something skipped, in
// either direction.
TEST_F(EventRead, EmptyMonthFileIsPassedOver) {
    putMonth(2015, 2, {event(1, at(2015, 2, 2))});
    putMonth(2015, 3, {});
    putMonth(2015, 4, {event(2, at(2015, 4, 2))});
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(reader, EventReadMode::First, e, recno), ZvResult::Done);
    ASSERT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 2u);
    ASSERT_EQ(read(reader, EventReadMode::Previous, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 1u);
    EXPECT_EQ(reader.skippedrecords(), 0u);
}

// The search below settles on February while the last good event is in April. Previous must lead
// to March; starting from the search's file it would find nothing earlier.
TEST_F(EventRead, PreviousStepsBackFromTheLastGoodEventsFileNotFromTheLastSearch) {
    putMonth(2015, 2, {event(1, at(2015, 2, 2))});
    putMonth(2015, 3, {event(2, at(2015, 3, 2))});
    putMonth(2015, 4, {event(3, at(2015, 4, 2))});
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{0};
    ASSERT_EQ(read(reader, EventReadMode::AtRecord, e, recno, {}, at(2015, 4, 1)), ZvResult::Done);
    QString found;
    ASSERT_EQ(reader.findevents(EventFindMode::First, found, 0), ZvResult::Done);
    ASSERT_EQ(read(reader, EventReadMode::Previous, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 2u);
}

// The calls of two readers on the same EventFiles are interleaved. A place shared between them
// would show at once: mine stands in March while other reads the end of April and searches from
// the start.
TEST_F(EventRead, EachReaderKeepsItsOwnPlace) {
    putTwoMonths();
    EventReader mine(files);
    EventReader other(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(mine, EventReadMode::First, e, recno), ZvResult::Done);
    ASSERT_EQ(read(mine, EventReadMode::Next, e, recno), ZvResult::Done);
    EventRecordNo otherNo{};
    ASSERT_EQ(read(other, EventReadMode::Last, e, otherNo), ZvResult::Done);
    QString found;
    ASSERT_EQ(other.findevents(EventFindMode::First, found, 0), ZvResult::Done);
    ASSERT_EQ(read(mine, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 3u);
    EXPECT_EQ(number(recno), 2u);
    ASSERT_EQ(read(other, EventReadMode::Previous, e, otherNo), ZvResult::Done);
    EXPECT_EQ(e.value1, 4u);

    // Searches too: each reader steps from the file its own last search settled on.
    ASSERT_EQ(mine.findevents(EventFindMode::Last, found, 0), ZvResult::Done);
    ASSERT_EQ(other.findevents(EventFindMode::First, found, 0), ZvResult::Done);
    // From April back to March. If the other reader's search had moved this one, it would stand on
    // March, the first file, and find nothing before it.
    EXPECT_EQ(mine.findevents(EventFindMode::Previous, found, 0), ZvResult::Done);
    EXPECT_EQ(found, pathOfMonth(2015, 3));
}

TEST_F(EventRead, FindEventsSettlesOnAFileByTheListing) {
    EventReader reader(files);
    QString found = "untouched";
    // Without a folder the result differs from a file not found, and the caller's string is left
    // alone.
    EXPECT_EQ(reader.findevents(EventFindMode::First, found, 0), ZvResult::FolderMissing);
    EXPECT_EQ(found, "untouched");
    putTwoMonths();
    // Later by name than April, but not of the month form, so Last must not settle on it.
    put("ZV20Events201505_new.zvw", bytesOf({event(9, at(2015, 5, 1))}));
    EXPECT_EQ(reader.findevents(EventFindMode::Last, found, 0), ZvResult::Done);
    EXPECT_EQ(found, pathOfMonth(2015, 4));
    EXPECT_EQ(reader.findevents(EventFindMode::Previous, found, 0), ZvResult::Done);
    EXPECT_EQ(found, pathOfMonth(2015, 3));
    EXPECT_EQ(reader.findevents(EventFindMode::OfTime, found, at(2015, 1, 3)), ZvResult::NotFound);
    EXPECT_EQ(reader.findevents(EventFindMode::OfTime, found, at(2015, 3, 3)), ZvResult::Done);
    EXPECT_EQ(found, pathOfMonth(2015, 3));
}

// The sizes are whole records of 24 bytes: 3 * 24 = 72 for March and 2 * 24 = 48 for April. A
// failed open does not keep the file opened before it: path and size are empty afterwards.
TEST_F(EventRead, OpenEventFileKeepsTheOpenFileAndGivesItsSize) {
    putTwoMonths();
    EventReader reader(files);
    EXPECT_EQ(reader.filesize(), 0u);
    ASSERT_EQ(reader.openeventfile({}, at(2015, 3, 9)), ZvResult::Done);
    EXPECT_EQ(reader.readpath(), pathOfMonth(2015, 3));
    EXPECT_EQ(reader.filesize(), 72u);
    ASSERT_EQ(reader.openeventfile(pathOfMonth(2015, 4), 0), ZvResult::Done);
    EXPECT_EQ(reader.filesize(), 48u);
    EXPECT_EQ(reader.openeventfile({}, at(2015, 1, 9)), ZvResult::NotFound);
    EXPECT_TRUE(reader.readpath().isEmpty());
    EXPECT_EQ(reader.filesize(), 0u);
}

// An open file stays tied to its old contents when another is renamed over it, and those will not
// grow any more. At the end the reader therefore has to look at the file now under the name, not
// just at its own handle.
TEST_F(EventRead, ReaderAtTheEndFollowsAFilePutInPlaceUnderItsName) {
    putMonth(2015, 4, april);
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(reader, EventReadMode::Last, e, recno), ZvResult::Done);
    ASSERT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::NoMore);
    std::vector<event20> longer = april;
    longer.push_back(event(6, at(2015, 4, 2)));
    const QString other = put("copy", bytesOf(longer));
    // std::rename replaces an existing file; QFile::rename would refuse to.
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(),
                          QFile::encodeName(pathOfMonth(2015, 4)).constData()),
              0);
    ASSERT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 6u);
}

TEST_F(EventRead, ReaderFollowsTheRepairedFile) {
    putMonth(2015, 4, april, QByteArray(10, '\x44'));
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(read(reader, EventReadMode::First, e, recno), ZvResult::Done);
    ASSERT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    // Torn bytes at the end of the newest file may be a record still being written, so this is
    // NotFound, not NoMore.
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::NotFound) << "torn end";
    // The repair cuts the 10 torn bytes, which leaves records 0 and 1. The event written next
    // becomes record 2, exactly where the reader is waiting.
    ASSERT_EQ(files.repaireventfile(), ZvResult::Done);
    event20 more = event(6, at(2015, 4, 2));
    ASSERT_EQ(files.writeevent(more), ZvResult::Done);
    EXPECT_EQ(read(reader, EventReadMode::Next, e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 6u);
    EXPECT_EQ(number(recno), 2u);
}
