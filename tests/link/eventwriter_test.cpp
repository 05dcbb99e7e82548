/*
 * Writes single events and batches through EventFiles and compares the month files byte for byte
 * with the records expected. Failures are provoked with a folder in the file's place or a limit on
 * file size. An event that cannot be written is then kept as pending and goes out, in order, with
 * the next write or with retrypending(); one that finds no place among the kept ones is counted as
 * lost. The tests follow this through the results, writestatus() and the captured warnings.
 */
#include "shared/link/eventfiles.h"
#include "tests/link/eventtestfiles.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/filesizelimit.h"

#include <QDir>

#include <cstdio>

using namespace eventtest;

namespace {

using EventWriter = EventFolder;

// Where the file of a month should be, a folder stands: the file cannot be opened.
class BlockedMonth {
  public:
    // The path has to be free, since mkpath() makes no folder where a file stands. It makes
    // missing parent folders too.
    explicit BlockedMonth(const QString& file) : m_file(file) { QDir().mkpath(file); }
    // Does nothing after an earlier clear(), even when a file has been written at the path since:
    // removeRecursively() acts only on a folder.
    ~BlockedMonth() { clear(); }
    BlockedMonth(const BlockedMonth&) = delete;
    BlockedMonth& operator=(const BlockedMonth&) = delete;
    void clear() { QDir(m_file).removeRecursively(); }

  private:
    QString m_file;
};

} // namespace

TEST_F(EventWriter, EachEventGoesToTheFileOfItsOwnMonthWithItsCheckByte) {
    EventFiles files(dir.dataDir());
    // One minute before the month ends, and the next event at the first moment of April, so the
    // two lie close together but belong in different files.
    event20 march = event(1, at(2015, 3, 31, 23, 59));
    event20 april = event(2, at(2015, 4, 1));
    // event() has filled in the right check bytes already. Clearing them leaves it to writeevent()
    // to compute them.
    march.check = 0;
    april.check = 0;
    EXPECT_EQ(files.writeevent(march), ZvResult::Done);
    EXPECT_EQ(files.writeevent(april), ZvResult::Done);

    EXPECT_EQ(march.check, event20CheckByte(march)) << "the caller's record carries it";
    EXPECT_EQ(bytes(pathOfMonth(2015, 3)), bytesOf({event(1, at(2015, 3, 31, 23, 59))}));
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf({event(2, at(2015, 4, 1))}));
    EXPECT_EQ(files.writestatus().result, ZvResult::Done);
    EXPECT_TRUE(files.writestatus().text.isEmpty());
}

TEST_F(EventWriter, SharedDataFolderWithOrWithoutTrailingSeparator) {
    QString bare = dir.dataDir();
    // Takes off the separator that dataDir() ends with, so both spellings of one folder are tried.
    bare.chop(1);
    const EventFiles withSeparator(dir.dataDir());
    EventFiles without(bare);
    EXPECT_EQ(without.folder(), withSeparator.folder());
    // With an empty name path() gives the event folder and its closing slash, the form folder() is
    // held to.
    EXPECT_EQ(without.folder(), path({}));
    event20 e = event(1, at(2015, 4, 2));
    ASSERT_EQ(without.writeevent(e), ZvResult::Done);
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf({e}));
}

TEST_F(EventWriter, TornRecordAtTheEndIsOverwritten) {
    const event20 first = event(1, at(2015, 4, 2));
    // Ten bytes are less than one record, so the file's size is no multiple of sizeof(event20).
    // The next event has to start at the last whole record, here at offset sizeof(event20), or
    // each later record would be read out of step.
    putMonth(2015, 4, {first}, QByteArray(10, '\x7F'));
    EventFiles files(dir.dataDir());
    event20 second = event(2, at(2015, 4, 3));
    ASSERT_EQ(files.writeevent(second), ZvResult::Done);
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf({first, second}));
}

TEST_F(EventWriter, EventKeptWhileItsFileCannotBeOpenedAndWrittenAtTheNextAttempt) {
    // The next attempt is the caller's next event or a retry of its own.
    for (const bool byNextEvent : {true, false}) {
        // The first round leaves a written file here, and the second could not put its blocking
        // folder in the same place.
        QFile::remove(pathOfMonth(2015, 4));
        EventFiles files(dir.dataDir());
        const CapturedWarnings warnings("zelva.events");
        BlockedMonth blocked(pathOfMonth(2015, 4));

        event20 kept[2] = {event(1, at(2015, 4, 2)), event(2, at(2015, 4, 3))};
        for (event20& e : kept) {
            // A mark that would be overwritten if writeevent() stored its computed check byte
            // before the write succeeded. The kept copy must have the right byte all the same, as
            // the comparison with fresh event() records further down shows.
            e.check = 0xEE;
            EXPECT_EQ(files.writeevent(e), ZvResult::NotOpen);
            EXPECT_EQ(e.check, 0xEE) << "the caller's record changes only on success";
        }
        const EventWriteStatus failing = files.writestatus();
        EXPECT_EQ(failing.result, ZvResult::NotOpen);
        // Both events wait in memory. None is lost, because the default limit on kept events is
        // not reached.
        EXPECT_EQ(failing.pending, 2);
        EXPECT_EQ(failing.lost, 0u);
        EXPECT_TRUE(failing.text.contains(pathOfMonth(2015, 4))) << failing.text.toStdString();
        EXPECT_EQ(warnings.messages().size(), 1) << "reported once, not at every event";

        blocked.clear();
        event20 third = event(3, at(2015, 4, 4));
        // Either way the kept events go first: a new event lands behind them, so the file stays in
        // the order in which the events were handed over.
        if (byNextEvent)
            EXPECT_EQ(files.writeevent(third), ZvResult::Done);
        else
            EXPECT_EQ(files.retrypending(), ZvResult::Done);
        // Made afresh with event(), because the records in kept still carry the mark 0xEE.
        std::vector<event20> expected{event(1, at(2015, 4, 2)), event(2, at(2015, 4, 3))};
        if (byNextEvent)
            expected.push_back(event(3, at(2015, 4, 4)));
        EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf(expected)) << byNextEvent;
        const EventWriteStatus written = files.writestatus();
        EXPECT_EQ(written.result, ZvResult::Done);
        EXPECT_EQ(written.pending, 0);
        EXPECT_TRUE(written.text.isEmpty());
        EXPECT_EQ(warnings.messages().size(), 2) << "the recovery is reported too";
    }
}

TEST_F(EventWriter, FailedWriteIsCutBackToWholeRecordsAndKept) {
    EventFiles files(dir.dataDir());
    std::vector<event20> events{event(1, at(2015, 4, 2)), event(2, at(2015, 4, 3)),
                                event(3, at(2015, 4, 4))};
    {
        // Room for two records and a part of the third.
        const FileSizeLimit limit(2 * sizeof(event20) + 10);
        const CapturedWarnings warnings("zelva.events");
        // Copies, since writeevent() may change the record it is given and events must stay as the
        // expected content.
        event20 e0 = events[0];
        event20 e1 = events[1];
        event20 e2 = events[2];
        e2.check = 0xEE;
        ASSERT_EQ(files.writeevent(e0), ZvResult::Done);
        ASSERT_EQ(files.writeevent(e1), ZvResult::Done);
        // Refused, not NotOpen: the file is open and it is the write that fails. The event is kept
        // in both cases.
        EXPECT_EQ(files.writeevent(e2), ZvResult::Refused);
        EXPECT_EQ(e2.check, 0xEE);
        EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf({events[0], events[1]}))
            << "no part of the third record stays";
        EXPECT_EQ(files.writestatus().pending, 1);
        EXPECT_EQ(warnings.messages().size(), 1);
    }
    // The limit ended with the block above, so the kept event now fits behind the first two.
    ASSERT_EQ(files.retrypending(), ZvResult::Done);
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf(events));
}

TEST_F(EventWriter, EventWhoseTimeNamesNoFileOfItsMonthIsRefused) {
    EventFiles files(dir.dataDir());
    const CapturedWarnings warnings("zelva.events");
    // Times count in days, so 1 / 24.0 is an hour: the second time is 1 May 2015, 13:00, against a
    // clock fixed at 29 April, 12:00. The first is negative.
    for (const ZvDateTime time : {-1.0, now() + 2.0 + 1 / 24.0}) {
        event20 e = event(1, time);
        EXPECT_EQ(files.writeevent(e), ZvResult::Refused) << time;
    }
    EXPECT_FALSE(QFile::exists(pathOfMonth(2015, 4))) << "not put among this month's events";
    // These count as lost at once and are not kept, for a later attempt would meet the same time
    // again.
    EXPECT_EQ(files.writestatus().lost, 2u);
    EXPECT_EQ(files.writestatus().pending, 0);
    EXPECT_EQ(warnings.messages().size(), 2);
}

TEST_F(EventWriter, EventsBeyondTheKeptLimitAreLostAndCounted) {
    // The second argument is the number of events that may be kept, here two.
    EventFiles files(dir.dataDir(), 2);
    BlockedMonth blocked(pathOfMonth(2015, 4));
    const CapturedWarnings warnings("zelva.events");
    for (uint32_t i = 1; i <= 4; ++i) {
        event20 e = event(i, at(2015, 4, 2));
        // Events 1 and 2 are kept and give NotOpen; 3 and 4 find both places taken and give
        // Refused. The oldest stay, so what is written later has its gap at the end.
        EXPECT_EQ(files.writeevent(e), i <= 2 ? ZvResult::NotOpen : ZvResult::Refused) << i;
    }
    EXPECT_EQ(files.writestatus().pending, 2);
    EXPECT_EQ(files.writestatus().lost, 2u);
    // One warning comes with event 1 and one with event 3; events 2 and 4 add none.
    EXPECT_EQ(warnings.messages().size(), 2) << "the failure and the first loss";
    blocked.clear();
    ASSERT_EQ(files.retrypending(), ZvResult::Done);
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)),
              bytesOf({event(1, at(2015, 4, 2)), event(2, at(2015, 4, 2))}));
    // The warning about the recovery also tells how many events will not appear in the file.
    EXPECT_TRUE(warnings.messages().last().contains("2 lost"))
        << warnings.messages().last().toStdString();
}

TEST_F(EventWriter, FollowsAFilePutInPlaceUnderItsName) {
    EventFiles files(dir.dataDir());
    event20 first = event(1, at(2015, 4, 2));
    ASSERT_EQ(files.writeevent(first), ZvResult::Done);
    // Another program puts a new file in place of the open one.
    const QString other = put("elsewhere", bytesOf({event(9, at(2015, 4, 1))}));
    // QFile::rename() would refuse to replace an existing file. This rename() puts the new file
    // under the name while the writer's open file still leads to the old one, so a writer that
    // went by its open file alone would add to a file without a name.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                       QFile::encodeName(pathOfMonth(2015, 4)).constData()),
              0);
    event20 second = event(2, at(2015, 4, 3));
    ASSERT_EQ(files.writeevent(second), ZvResult::Done);
    // Event 1 went away with the replaced file; the second stands behind the record the other
    // program brought.
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf({event(9, at(2015, 4, 1)), second}));

    // The name goes while the writer may still hold the file open, so a write could succeed and
    // yet leave nothing in the folder.
    QFile::remove(pathOfMonth(2015, 4));
    event20 third = event(3, at(2015, 4, 4));
    ASSERT_EQ(files.writeevent(third), ZvResult::Done);
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf({third})) << "a deleted file is made anew";
}

TEST_F(EventWriter, OpenForWritingMakesTheFolder) {
    EventFiles files(dir.dataDir());
    // No event is written here: opening alone makes both the folder and the month's file.
    EXPECT_EQ(files.openeventwrite(at(2015, 4, 2)), ZvResult::Done);
    EXPECT_TRUE(QFile::exists(pathOfMonth(2015, 4)));
    const BlockedMonth blocked(pathOfMonth(2015, 3));
    // The blocked month gives NotFound here, while writeevent() gives NotOpen for the same
    // obstacle.
    EXPECT_EQ(files.openeventwrite(at(2015, 3, 2)), ZvResult::NotFound);
}

TEST_F(EventWriter, ABatchGoesToTheFileOfEachEventsMonthInOrder) {
    EventFiles files(dir.dataDir());
    const std::vector<event20> march{event(1, at(2015, 3, 31, 23, 58)),
                                     event(2, at(2015, 3, 31, 23, 59))};
    const std::vector<event20> april{event(3, at(2015, 4, 1)), event(4, at(2015, 4, 1, 0, 1))};
    std::vector<event20> batch = march;
    batch.insert(batch.end(), april.begin(), april.end());
    for (event20& e : batch)
        e.check = 0;

    // The result counts the events written over both months, 2 + 2. The batch has to be split
    // where the month changes, and its order kept within each file.
    EXPECT_EQ(files.writeevents(batch), 4);
    EXPECT_EQ(bytes(pathOfMonth(2015, 3)), bytesOf(march)) << "with their check bytes";
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf(april));
    EXPECT_EQ(files.writestatus().result, ZvResult::Done);
}

// A batch is one transfer; on a full disk it must leave what single events would: the whole
// records that fit, no part of the next one, and the rest kept in order for the next attempt.
TEST_F(EventWriter, ABatchCutShortByAFullDiskKeepsTheWholeRecordsThatFitAndTheRestInOrder) {
    // Takes the first of the three places the limit leaves, so only two of the batch fit.
    const event20 before = event(1, at(2015, 4, 2));
    putMonth(2015, 4, {before});
    EventFiles files(dir.dataDir());
    std::vector<event20> batch;
    for (uint32_t i = 2; i <= 6; ++i)
        batch.push_back(event(i, at(2015, 4, 2, 0, static_cast<int>(i))));
    {
        // Room for three records and a part of the fourth.
        const FileSizeLimit limit(3 * sizeof(event20) + 10);
        // Without the limit the whole batch would fit and the checks below would fail for the
        // wrong reason.
        ASSERT_TRUE(limit.set());
        const CapturedWarnings warnings("zelva.events");
        EXPECT_EQ(files.writeevents(batch), 2);
        EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf({before, batch[0], batch[1]}))
            << "no part of the third record of the batch stays";
        EXPECT_EQ(files.writestatus().result, ZvResult::Refused);
        // Five events were given and two written, so three wait.
        EXPECT_EQ(files.writestatus().pending, 3);
        EXPECT_EQ(warnings.messages().size(), 1);
    }
    const event20 after = event(7, at(2015, 4, 3));
    // Counts only the event of this batch, although the three kept ones are written ahead of it.
    EXPECT_EQ(files.writeevents(std::vector<event20>{after}), 1);
    std::vector<event20> expected{before};
    expected.insert(expected.end(), batch.begin(), batch.end());
    expected.push_back(after);
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf(expected));
    EXPECT_EQ(files.writestatus().pending, 0);
}

TEST_F(EventWriter, ABatchBehindATornRecordOverwritesIt) {
    const event20 first = event(1, at(2015, 4, 2));
    putMonth(2015, 4, {first}, QByteArray(10, '\x7F'));
    EventFiles files(dir.dataDir());
    const std::vector<event20> batch{event(2, at(2015, 4, 3)), event(3, at(2015, 4, 4))};
    // The torn bytes belong to no record and are not counted. The first event of the batch covers
    // them and the second follows directly.
    EXPECT_EQ(files.writeevents(batch), 2);
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf({first, batch[0], batch[1]}));
}

// The file's name is looked at once per batch: a file put in place or deleted between two
// batches is followed by the second.
TEST_F(EventWriter, ABatchFollowsAFileReplacedOrDeletedSinceThePreviousBatch) {
    EventFiles files(dir.dataDir());
    const std::vector<event20> first{event(1, at(2015, 4, 2)), event(2, at(2015, 4, 2, 1))};
    ASSERT_EQ(files.writeevents(first), 2);
    const event20 elsewhere = event(9, at(2015, 4, 1));
    const QString other = put("elsewhere", bytesOf({elsewhere}));
    // Replaces the file between the batches, so the second batch must open the name again instead
    // of using the file the first one left open.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                       QFile::encodeName(pathOfMonth(2015, 4)).constData()),
              0);
    const std::vector<event20> second{event(3, at(2015, 4, 3)), event(4, at(2015, 4, 3, 1))};
    ASSERT_EQ(files.writeevents(second), 2);
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf({elsewhere, second[0], second[1]}));

    // The third batch finds no file under the name and starts a new one, without the records of
    // the two before.
    QFile::remove(pathOfMonth(2015, 4));
    const std::vector<event20> third{event(5, at(2015, 4, 4)), event(6, at(2015, 4, 4, 1))};
    ASSERT_EQ(files.writeevents(third), 2);
    EXPECT_EQ(bytes(pathOfMonth(2015, 4)), bytesOf(third)) << "a deleted file is made anew";
}
