/*
 * Checks the counter table and its text log, in memory and in their two files, largely by
 * comparing exact bytes after a call. The fixture holds the data folder, the language and a fixed
 * clock, and counter() builds an object and loads the folder's files, which also logs a start
 * line. Files that should be found at startup must therefore be written before counter() is
 * called. Changes are expected on disk as soon as the call returns, without a separate save.
 */
#include "apps/main/morvekcounter.h"
#include "apps/main/morvektimetext.h"
#include "platform/zvpath.h"
#include "shared/services/language.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The result of encodeDateTime() is dereferenced unchecked, so the arguments must form a valid
// time in March 2024.
ZvDateTime at(int day, int hour, int minute, int second) {
    return *encodeDateTime({2024, 3, day, hour, minute, second, 0});
}

// The marker tells a file that cannot be opened from an empty one, which matters where a log must
// be emptied but not deleted.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file is closed on return, so the bytes are there for the next reader. A failed ASSERT leaves
// only this helper; the test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class MorvekCounterTest : public ::testing::Test {
  protected:
    MorvekCounterTest() {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
    }

    // The clock reads `start` through the fixture at the time of the call, so the object must not
    // outlive the fixture.
    std::unique_ptr<TMorvekCounter> counter(bool online = true) {
        auto made = std::make_unique<TMorvekCounter>(language, online, [this] { return start; });
        made->LoadCounters(data.dataDir());
        return made;
    }

    QString dat() const { return zvpath::join(data.dataDir(), u"MorvekCounter.dat"_s); }
    QString logfile() const { return zvpath::join(data.dataDir(), u"MorvekCounterLog.txt"_s); }
    // Only the text line; in the log an empty line goes before it, as before each entry.
    QString startLine() const { return morvektimetext(start) + u"   ->  Counter log started"_s; }

    TestDataDir data;
    TLanguage language;
    ZvDateTime start = at(5, 8, 0, 0);
};

// Loading writes the log at once but creates no table file. The empty first entry of log() is the
// leading line break in the file.
TEST_F(MorvekCounterTest, FirstStartWithoutFilesLogsOneStartLineAndShowsNoCounter) {
    const auto c = counter();
    EXPECT_EQ(c->log(), QStringList({QString(), startLine()}));
    EXPECT_EQ(contentOf(logfile()), "\r\n" + startLine().toUtf8() + "\r\n");
    for (const MorvekCounterRow& row : c->counters())
        EXPECT_FALSE(row.visible());
    EXPECT_FALSE(QFile::exists(dat()));
}

TEST_F(MorvekCounterTest, SetCounterShowsTheRowAndSavesTheTableAtOnce) {
    const auto c = counter();
    c->SetCounter(5, 10, 123);
    EXPECT_TRUE(c->counters()[5].visible());
    EXPECT_EQ(c->counters()[5].b, 123);
    // A row is the index, both values and the reset time, each followed by a tab except the last.
    // The time is empty because the counter was never reset, and rows that were never set are left
    // out.
    EXPECT_EQ(contentOf(dat()), "MorvekCounter 1\r\n5\t10\t123\t\r\n");
    // The largest index and the largest 16-bit value; a count of 0 still makes a row.
    c->SetCounter(255, 65535, 0);
    EXPECT_EQ(contentOf(dat()), "MorvekCounter 1\r\n5\t10\t123\t\r\n255\t65535\t0\t\r\n");
}

TEST_F(MorvekCounterTest, ResetLogsTheCountBeforeTheResetAndSavesTheResetTime) {
    const auto c = counter();
    c->SetCounter(5, 10, 123);
    const ZvDateTime t = at(6, 14, 7, 9);
    c->ResetCounter(5, t);
    // The count in the log is the 123 from before the reset, while the row afterwards holds 0 in
    // both values. mid(2) skips the two lines of the start entry.
    const QStringList expected{QString(), morvektimetext(t) + u"   ->  Counter reset 5"_s,
                               u"Count: 123"_s};
    EXPECT_EQ(c->log().mid(2), expected);
    EXPECT_EQ(c->counters()[5], (MorvekCounterRow{0, 0, t}));
    EXPECT_EQ(contentOf(dat()), "MorvekCounter 1\r\n5\t0\t0\t2024-03-06 14:07:09.000\r\n");
    EXPECT_EQ(contentOf(logfile()),
              ("\r\n" + startLine() + "\r\n" + expected.join(u"\r\n"_s) + "\r\n").toUtf8());
}

TEST_F(MorvekCounterTest, StateIsLoggedOnlyWhenItChanges) {
    struct Case {
        std::vector<uint32_t> states;
        QStringList names;
    };
    const Case cases[] = {
        {{1, 1}, {u"On"_s}},
        {{0, 0, 1, 0}, {u"Off"_s, u"On"_s, u"Off"_s}},
        {{7, 2, 2}, {u"???"_s, u"???"_s}},
    };
    for (const Case& test : cases) {
        // A folder of its own for each case, or the log of the case before would be loaded too.
        TestDataDir fresh;
        TMorvekCounter c(language, true, [this] { return start; });
        c.LoadCounters(fresh.dataDir());
        const ZvDateTime t = at(7, 9, 30, 0);
        for (uint32_t state : test.states)
            c.LogCounterState(state, t);
        QStringList expected{QString(), startLine()};
        for (const QString& name : test.names)
            expected += {QString(), morvektimetext(t) + u"   ->  Counter state:  "_s + name};
        EXPECT_EQ(c.log(), expected);
        EXPECT_EQ(contentOf(zvpath::join(fresh.dataDir(), u"MorvekCounterLog.txt"_s)),
                  (expected.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
    }
}

// The log only grows: what another hand added to the file stays, in its place.
TEST_F(MorvekCounterTest, LogEntriesAreAppendedToWhatTheFileHolds) {
    writeBytes(logfile(), "earlier\r\n");
    const auto c = counter();
    EXPECT_EQ(c->log(), QStringList({u"earlier"_s, QString(), startLine()}));
    // This line arrives after the log was loaded, so it survives only if the next entry is
    // appended and the file is not rewritten from memory.
    QFile added(logfile());
    ASSERT_TRUE(added.open(QIODevice::Append));
    added.write("added meanwhile\r\n");
    added.close();
    c->LogCounterState(1, start);
    EXPECT_EQ(contentOf(logfile()),
              "earlier\r\n\r\n" + startLine().toUtf8() + "\r\nadded meanwhile\r\n\r\n" +
                  (morvektimetext(start) + u"   ->  Counter state:  On"_s).toUtf8() + "\r\n");
}

TEST_F(MorvekCounterTest, AnEightBitLogIsReadAsWindows1252) {
    // The byte E4 followed by "h" is not valid UTF-8; in Windows-1252 it is "ä".
    writeBytes(logfile(), "Z\xE4hler\r\n");
    const auto c = counter();
    EXPECT_EQ(c->log().front(), u"Zähler"_s);
}

TEST_F(MorvekCounterTest, LogLinesThatCouldNotBeWrittenAreAppendedWithTheNextEntry) {
    ASSERT_TRUE(QDir().mkpath(logfile())); // a folder in the way: no file can be opened there
    const auto c = counter();
    // The empty line and the start line are both waiting. The next entry that can be written takes
    // them along, ahead of itself and in their order.
    EXPECT_EQ(c->unwrittenLogLines(), 2);
    ASSERT_TRUE(QDir(logfile()).removeRecursively());
    c->LogCounterState(0, start);
    EXPECT_EQ(c->unwrittenLogLines(), 0);
    EXPECT_EQ(contentOf(logfile()), ("\r\n" + startLine() + "\r\n\r\n" + morvektimetext(start) +
                                     u"   ->  Counter state:  Off\r\n"_s)
                                        .toUtf8());
}

TEST_F(MorvekCounterTest, ATableThatCouldNotBeSavedIsSavedWithTheNextChange) {
    const auto c = counter();
    // A folder with the file's name makes the first save fail. The second save writes the whole
    // table, so counter 1 is not lost.
    ASSERT_TRUE(QDir().mkpath(dat()));
    c->SetCounter(1, 1, 1);
    ASSERT_TRUE(QDir(dat()).removeRecursively());
    c->SetCounter(2, 2, 2);
    EXPECT_EQ(contentOf(dat()), "MorvekCounter 1\r\n1\t1\t1\t\r\n2\t2\t2\t\r\n");
}

TEST_F(MorvekCounterTest, ClearingHidesEveryCounterAndSavesAtOnce) {
    const auto c = counter();
    c->SetCounter(1, 4, 5);
    c->SetCounter(2, 6, 7);
    const ZvDateTime t = at(6, 10, 0, 0);
    c->ResetCounter(2, t);
    c->ClearCounters();
    for (const MorvekCounterRow& row : c->counters())
        EXPECT_FALSE(row.visible());
    // Clearing empties both values but keeps the reset time, so counter 2 stays in the file as a
    // hidden row. Counter 1 was never reset and has nothing left to save.
    EXPECT_EQ(contentOf(dat()), "MorvekCounter 1\r\n2\t\t\t2024-03-06 10:00:00.000\r\n");
    c->SetCounter(7, 1, 2);
    EXPECT_EQ(contentOf(dat()),
              "MorvekCounter 1\r\n2\t\t\t2024-03-06 10:00:00.000\r\n7\t1\t2\t\r\n");
}

// Covers the three kinds of row a run can leave: counter 0 is entirely empty, counter 9 has only
// its reset time, and counter 200 was set again after the clearing.
TEST_F(MorvekCounterTest, TheNextProgramRunLoadsTheSavedCounters) {
    const ZvDateTime t = at(6, 11, 12, 13);
    MorvekCounterTable saved;
    {
        const auto first = counter();
        first->SetCounter(0, 1, 2);
        first->SetCounter(9, 3, 4);
        first->ResetCounter(9, t);
        first->SetCounter(200, 65535, 65534);
        first->ClearCounters();
        first->SetCounter(200, 65535, 65534);
        saved = first->counters();
    }
    const auto second = counter();
    EXPECT_EQ(second->counters(), saved);
    EXPECT_EQ(second->counters()[9], (MorvekCounterRow{std::nullopt, std::nullopt, t}));
    EXPECT_TRUE(second->counters()[200].visible());
    // The second run loads the first run's start line and adds its own, which has the same text
    // because the clock is fixed.
    EXPECT_EQ(second->log().count(startLine()), 2);
}

TEST_F(MorvekCounterTest, AFileOfAnotherKindIsKeptAsideAndTheCountersStartEmpty) {
    // The escape \x02 ends before "g", which is no hex digit, so the array has two control bytes
    // and four letters.
    writeBytes(dat(), QByteArray("\x01\x02grid", 6));
    // Must exist before counter(), since the warnings come while the file is loaded.
    const CapturedWarnings warnings("zelva.morvek");
    const auto c = counter();
    EXPECT_EQ(warnings.messages().size(), 2);
    EXPECT_EQ(contentOf(dat() + u".unreadable"_s), QByteArray("\x01\x02grid", 6));
    c->SetCounter(3, 1, 1);
    EXPECT_EQ(contentOf(dat()), "MorvekCounter 1\r\n3\t1\t1\t\r\n");
}

TEST_F(MorvekCounterTest, AFileWithDamagedLinesIsKeptAsideBeforeItIsReplaced) {
    // The last line has only two fields. It is skipped without touching the values the good line
    // gave counter 4, and the copy kept aside still has all the bytes.
    const QByteArray damaged = "MorvekCounter 1\r\n4\t1\t2\t\r\n4\tx\r\n";
    writeBytes(dat(), damaged);
    const CapturedWarnings warnings("zelva.morvek");
    const auto c = counter();
    EXPECT_EQ(c->counters()[4], (MorvekCounterRow{1, 2, std::nullopt}));
    EXPECT_EQ(contentOf(dat() + u".unreadable"_s), damaged);
    EXPECT_EQ(warnings.messages().size(), 2);
}

TEST_F(MorvekCounterTest, AnUnreadableFileThatCannotBeKeptAsideIsNeverReplaced) {
    writeBytes(dat(), "not ours");
    // The inner folder keeps the one named .unreadable from being empty, so it cannot simply be
    // replaced by the file. The counters then work in memory alone and the table file keeps its
    // bytes.
    ASSERT_TRUE(QDir().mkpath(dat() + u".unreadable/in the way"_s));
    const auto c = counter();
    c->SetCounter(3, 1, 1);
    EXPECT_TRUE(c->counters()[3].visible());
    EXPECT_EQ(contentOf(dat()), "not ours");
}

// Every call that changes something is made once, and both files must keep their bytes. The start
// line appears in log() but not in the shared log file, and saving a copy elsewhere still works
// and reports Cleared.
TEST_F(MorvekCounterTest, ANonOnlinePcReadsTheSharedFilesButNeverWritesThem) {
    writeBytes(dat(), "MorvekCounter 1\r\n4\t1\t2\t\r\n");
    writeBytes(logfile(), "earlier\r\n");
    const auto c = counter(false);
    EXPECT_EQ(c->counters()[4].b, 2);
    EXPECT_EQ(c->log(), QStringList({u"earlier"_s, QString(), startLine()}));
    c->SetCounter(5, 1, 1);
    c->ResetCounter(4, start);
    c->LogCounterState(1, start);
    c->ClearCounters();
    const QString copy = zvpath::join(data.root(), u"copy.txt"_s);
    EXPECT_EQ(c->saveAndClearLog(copy), TMorvekCounter::ClearResult::Cleared);
    EXPECT_EQ(contentOf(dat()), "MorvekCounter 1\r\n4\t1\t2\t\r\n");
    EXPECT_EQ(contentOf(logfile()), "earlier\r\n");
    EXPECT_FALSE(QFile::exists(dat() + u".unreadable"_s));
}

TEST_F(MorvekCounterTest, SaveAndClearEmptiesTheLogOnlyAfterTheCopyWasWritten) {
    const auto c = counter();
    c->LogCounterState(1, start);
    const QByteArray before = contentOf(logfile());
    const QStringList lines = c->log();

    // The folder "missing" does not exist, so the copy cannot be created. The log must then stay
    // complete in the file and in memory, or its lines would be lost.
    const QString nowhere = zvpath::join(data.root(), u"missing/copy.txt"_s);
    EXPECT_EQ(c->saveAndClearLog(nowhere), TMorvekCounter::ClearResult::SaveFailed);
    EXPECT_EQ(contentOf(logfile()), before);
    EXPECT_EQ(c->log(), lines);

    const QString copy = zvpath::join(data.root(), u"copy.txt"_s);
    EXPECT_EQ(c->saveAndClearLog(copy), TMorvekCounter::ClearResult::Cleared);
    EXPECT_EQ(contentOf(copy), before);
    // Emptied but still there, as a missing file would read "<missing>". The next entry again
    // begins with its empty line.
    EXPECT_EQ(contentOf(logfile()), QByteArray());
    EXPECT_TRUE(c->log().isEmpty());
    c->LogCounterState(0, start);
    EXPECT_EQ(contentOf(logfile()),
              ("\r\n" + morvektimetext(start) + u"   ->  Counter state:  Off\r\n"_s).toUtf8());
}

TEST_F(MorvekCounterTest, ALaterLoadOnlyMovesTheFiles) {
    const auto c = counter();
    TestDataDir other;
    c->LoadCounters(other.dataDir());
    // Still the empty line and one start line: the second load adds no entry. Changes now go to
    // the new folder, and the first one never gets a table file because nothing changed before the
    // move.
    EXPECT_EQ(c->log().size(), 2);
    c->SetCounter(1, 2, 3);
    EXPECT_EQ(contentOf(zvpath::join(other.dataDir(), u"MorvekCounter.dat"_s)),
              "MorvekCounter 1\r\n1\t2\t3\t\r\n");
    EXPECT_FALSE(QFile::exists(dat()));
}

TEST_F(MorvekCounterTest, AFolderThatIsNoFullPathIsNeitherReadNorWritten) {
    const CapturedWarnings warnings("zelva.morvek");
    TMorvekCounter c(language, true, [this] { return start; });
    c.LoadCounters(u"none"_s);
    c.SetCounter(1, 2, 3);
    EXPECT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(c.counterFilePath().isEmpty());
    EXPECT_TRUE(c.logFilePath().isEmpty());
    EXPECT_EQ(c.log(), QStringList({QString(), startLine()}));
    // With no log path there is nothing to catch up on, so the start line does not count as
    // unwritten. In memory the log and the counters work as usual.
    EXPECT_EQ(c.unwrittenLogLines(), 0);
    EXPECT_TRUE(c.counters()[1].visible());
}

} // namespace
