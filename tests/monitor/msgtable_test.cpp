/*
 * Checks the matching of telegrams to table entries, the shifting of entries, and the table's
 * binary file and text source. DecodeMessage goes through the entries from the front and takes the
 * first whose command, masked data bytes, priority and CC filter all fit; at the end entry it
 * gives up and returns a made-up entry that names the command. The file is the plain memory image
 * of 1024 entries of 60 bytes, 61440 in all, and the load tests check that entries it does not
 * supply become defaults. The text source is parsed into a table of the same kind, closed by an
 * end entry.
 */
#include "apps/monitor/msgtable.h"
#include "apps/monitor/msgtablefile.h"
#include "apps/monitor/msgtablesource.h"
#include "platform/zvpath.h"
#include "tests/monitor/monitorlogfiles.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using monitortest::tg;

// Starts from the default entry, which accepts any priority and masks no data byte, so the result
// matches on its command alone until a test narrows it.
msgentry entry(uint8_t cmd, const char* text) {
    msgentry e = defaultMsgEntry();
    e.CMD = cmd;
    setEntryText(e, QString::fromLatin1(text));
    return e;
}

// The end is marked in CMD and Display together.
msgentry endEntry() {
    msgentry e = defaultMsgEntry();
    e.CMD = msgEndMark;
    e.Display = msgEndMark;
    return e;
}

// A failed case is reported by its `what`, since the loop checks them all from one line.
struct DecodeCase {
    const char* what;
    canmsg20 telegram;
    const char* text; // the decoded entry's text
};

// One table for all the rules of a match: command, masked data bytes, priority and CC filter.
class Decoding : public ::testing::Test {
  protected:
    // The order of the entries is part of the test, because the first match wins. The end entry
    // lands at index 12, which the fallback test below overwrites by number.
    void SetUp() override {
        int i = 0;
        msgentry masked = entry(20, "D0 high nibble 3");
        // A telegram byte is masked and then compared: 0x3A & 0xF0 = 0x30 matches, 0x4A & 0xF0 =
        // 0x40 does not.
        masked.dat0 = 0x30;
        masked.Filter0 = 0xF0;
        table.setEntry(i++, masked);
        msgentry never = entry(21, "never: dat0 outside its mask");
        // The mask stays 0, so the masked byte is 0 for every telegram and can't equal 1.
        never.dat0 = 0x01;
        table.setEntry(i++, never);
        msgentry d1 = entry(22, "D1 is 7");
        d1.dat1 = 7;
        d1.Filter1 = 0xFF;
        table.setEntry(i++, d1);
        // Shares command 22 with the entry before and is reached when D1 is not 7. Mask 0x01
        // leaves 1 of 0xFF, a match, and 0 of 0xFE, no match.
        msgentry d2 = entry(22, "D2 bit 0");
        d2.dat2 = 1;
        d2.Filter2 = 0x01;
        table.setEntry(i++, d2);
        // Has to stand before the entry for any priority, which would otherwise take priority 8 as
        // well.
        msgentry prio = entry(30, "prio 8 only");
        prio.Prio = 8;
        table.setEntry(i++, prio);
        table.setEntry(i++, entry(30, "any prio"));
        msgentry fromCC = entry(40, "from CC");
        fromCC.CCFilter = msgOnlyFromCC;
        table.setEntry(i++, fromCC);
        msgentry toCC = entry(41, "to CC");
        toCC.CCFilter = msgOnlyToCC;
        table.setEntry(i++, toCC);
        msgentry either = entry(42, "from or to CC");
        // With both bits set one of the two directions is enough; the telegram need not be from
        // and to the CC at once.
        either.CCFilter = msgOnlyFromCC | msgOnlyToCC;
        table.setEntry(i++, either);
        // Highlight bits alone are no CC filter.
        msgentry highlight = entry(43, "highlight only");
        highlight.CCFilter = msgHighlightYellow | msgHighlightBlue | 0x30;
        table.setEntry(i++, highlight);
        table.setEntry(i++, entry(50, "first of two"));
        table.setEntry(i++, entry(50, "second of two"));
        table.setEntry(i++, endEntry());
        // Can be found only by a search that runs on past the end entry, so command 60 must give
        // the fallback text.
        table.setEntry(i++, entry(60, "behind the end"));
    }

    MsgTable table;
};

TEST_F(Decoding, FirstMatchingEntryWins) {
    // After the data come sender, receiver and priority; address 0 is the CC. The fallback text
    // gives the command in hex and decimal, so 20 reads "CMD 0x14/d20".
    const DecodeCase cases[] = {
        {"mask keeps the high nibble", tg(1, 20, {0x3A}), "D0 high nibble 3"},
        {"other high nibble", tg(1, 20, {0x4A}), "CMD 0x14/d20"},
        {"dat0 with mask 0 never matches", tg(1, 21, {0x01}), "CMD 0x15/d21"},
        {"D1 compared", tg(1, 22, {0, 7}), "D1 is 7"},
        {"D2 masked to bit 0", tg(1, 22, {0, 6, 0xFF}), "D2 bit 0"},
        {"neither", tg(1, 22, {0, 6, 0xFE}), "CMD 0x16/d22"},
        {"prio 8", tg(1, 30, {}, 3, 0, 8), "prio 8 only"},
        {"prio 5 falls to the next", tg(1, 30, {}, 3, 0, 5), "any prio"},
        {"sent by the CC", tg(1, 40, {}, 0, 9), "from CC"},
        {"not sent by the CC", tg(1, 40, {}, 9, 0), "CMD 0x28/d40"},
        {"sent to the CC", tg(1, 41, {}, 9, 0), "to CC"},
        {"not sent to the CC", tg(1, 41, {}, 0, 9), "CMD 0x29/d41"},
        {"either: from", tg(1, 42, {}, 0, 9), "from or to CC"},
        {"either: to", tg(1, 42, {}, 9, 0), "from or to CC"},
        {"either: neither", tg(1, 42, {}, 9, 9), "CMD 0x2A/d42"},
        {"highlight bits filter nothing", tg(1, 43, {}, 9, 9), "highlight only"},
        {"the first of two", tg(1, 50), "first of two"},
        {"entries behind the end are not used", tg(1, 60), "CMD 0x3C/d60"},
        {"upper-case hex", tg(1, 0xCA), "CMD 0xCA/d202"},
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(entryText(table.DecodeMessage(c.telegram)), QString::fromLatin1(c.text))
            << c.what;
}

// The fallback is a copy of the entry where the search stopped, with text, Display and both
// colours replaced. CMD and CCFilter come through unchanged, so a highlight set on the end entry
// applies to unknown telegrams too.
TEST_F(Decoding, FallbackIsTheEndEntryShownInBlackOnWhite) {
    msgentry end = endEntry();
    end.BC = 0x123456;
    end.FC = 0x654321;
    end.CCFilter = msgHighlightYellow;
    table.setEntry(12, end);
    const msgentry e = table.DecodeMessage(tg(1, 99));
    EXPECT_EQ(e.Display, 1);
    EXPECT_EQ(e.BC, 0xFFFFFFu);
    EXPECT_EQ(e.FC, 0u);
    EXPECT_EQ(e.CMD, msgEndMark); // the last entry looked at
    EXPECT_EQ(e.CCFilter, msgHighlightYellow);
    EXPECT_TRUE(table.shows(tg(1, 99)));
}

// Default entries carry command 0, so a telegram with command 0 matches the first of them and gets
// its one-space text. Any other command finds no match, even with no end entry in the table: 150
// is 0x96.
TEST(DecodingTable, DefaultTableMatchesCommandZeroAndNamesTheOthers) {
    const MsgTable table;
    const msgentry zero = table.DecodeMessage(tg(1, 0));
    EXPECT_EQ(entryText(zero), " ");
    EXPECT_EQ(zero.Display, 1);
    const msgentry other = table.DecodeMessage(tg(1, 150));
    EXPECT_EQ(entryText(other), "CMD 0x96/d150");
    EXPECT_EQ(other.BC, 0xFFFFFFu);
    EXPECT_EQ(other.FC, 0u);
}

// A hidden telegram still decodes to its entry; only shows() turns false. Command 8 has no entry,
// and the fallback is a visible one.
TEST(DecodingTable, DisplayZeroHidesWhatItMatches) {
    MsgTable table;
    msgentry hidden = entry(7, "hidden");
    hidden.Display = 0;
    table.setEntry(0, hidden);
    EXPECT_FALSE(table.shows(tg(1, 7)));
    EXPECT_EQ(table.DecodeMessage(tg(1, 7)).Display, 0);
    EXPECT_TRUE(table.shows(tg(1, 8)));
}

// An index outside 0 to 1023 yields entry 0 instead of failing, so a caller can't tell it from a
// real request for entry 0.
TEST(DecodingTable, GetEntryOutsideTheTableGivesEntryZero) {
    MsgTable table;
    table.setEntry(0, entry(9, "zero"));
    table.setEntry(1023, entry(10, "last"));
    EXPECT_EQ(table.GetEntry(-1).CMD, 9);
    EXPECT_EQ(table.GetEntry(1024).CMD, 9);
    EXPECT_EQ(table.GetEntry(1023).CMD, 10);
}

TEST(DecodingTable, TextIsCutToTwentyUnitsAndTerminated) {
    msgentry e = defaultMsgEntry();
    setEntryText(e, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(entryText(e), "abcdefghijklmnopqrst");
    // The field holds 20 units of text and the terminator at index 20.
    EXPECT_EQ(e.Text[20], 0);
    // A pair of surrogates is not split.
    setEntryText(e, QStringLiteral("0123456789012345678") + QString::fromUtf8("\xF0\x9F\x98\x80"));
    // Nineteen digits and a two-unit pair make 21 units. A cut at 20 would keep half of the pair,
    // so the whole pair goes and 19 units remain.
    EXPECT_EQ(entryText(e), "0123456789012345678");
}

// Gives neighbouring entries different commands, so a shift by one shows. The modulo keeps the
// command within a byte: entry 1022 has 22 and entry 1023 has 23.
MsgTable numbered() {
    MsgTable table;
    for (int i = 0; i < MsgTable::size; ++i)
        table.setEntry(i, entry(static_cast<uint8_t>(i % 200), "x"));
    return table;
}

// Entry 1023 has no successor to take over, so it keeps its own value and now equals entry 1022,
// both with command 23.
TEST(DecodingTable, DeleteMovesTheLaterEntriesUpAndKeepsTheLastTwice) {
    MsgTable table = numbered();
    table.deleteEntry(2);
    EXPECT_EQ(table.GetEntry(1).CMD, 1);
    EXPECT_EQ(table.GetEntry(2).CMD, 3);
    EXPECT_EQ(table.GetEntry(1022).CMD, 1023 % 200);
    EXPECT_EQ(table.GetEntry(1023).CMD, 1023 % 200);
}

// No blank entry appears: the entry at the index stays and a copy of it follows. The former last
// entry, command 23, drops out, and index 1023 now holds the 22 of its predecessor.
TEST(DecodingTable, InsertMovesTheEntriesDownAndLosesTheLast) {
    MsgTable table = numbered();
    table.insertEntry(2);
    EXPECT_EQ(table.GetEntry(1).CMD, 1);
    EXPECT_EQ(table.GetEntry(2).CMD, 2);
    EXPECT_EQ(table.GetEntry(3).CMD, 2);
    EXPECT_EQ(table.GetEntry(4).CMD, 3);
    EXPECT_EQ(table.GetEntry(1023).CMD, 1022 % 200);
    // Outside the table nothing moves.
    table.insertEntry(1024);
    table.deleteEntry(-1);
    EXPECT_EQ(table.GetEntry(4).CMD, 3);
}

class TableFile : public ::testing::Test {
  protected:
    QString path() const { return zvpath::join(dir.localDir(), QStringLiteral("MSGTable.zvw")); }
    // The raw bytes of an entry are its record in the file, so tests can lay out whole, short or
    // damaged files from structs.
    static QByteArray bytesOf(const msgentry& e) {
        return QByteArray(reinterpret_cast<const char*>(&e), sizeof e);
    }

    // Declared before file, whose initializer reads the directory from it.
    TestDataDir dir;
    MsgTableFile file{dir.localDir()};
    MsgTable table;
};

TEST_F(TableFile, MissingFileGivesDefaultEntriesSilently) {
    CapturedWarnings warnings("zelva.monitor");
    // A leftover entry proves that loading resets the table even when there is nothing to read. A
    // missing file is a normal state and gives no warning.
    table.setEntry(5, entry(5, "stale"));
    EXPECT_EQ(file.LoadTable(table), TableFileState::Missing);
    EXPECT_EQ(table.GetEntry(5).CMD, 0);
    EXPECT_EQ(entryText(table.GetEntry(5)), " ");
    EXPECT_TRUE(warnings.messages().isEmpty());
}

TEST_F(TableFile, SaveWritesAllEntriesAndLoadReadsThemBack) {
    table.setEntry(0, entry(150, "Transport start"));
    table.setEntry(1023, entry(7, "last"));
    ASSERT_TRUE(file.SaveTable(table));
    EXPECT_EQ(fileContent(path()).size(), 61440);
    MsgTable again;
    EXPECT_EQ(file.LoadTable(again), TableFileState::Complete);
    // Compares the whole memory of both tables, so a difference in any field of any entry is
    // caught.
    EXPECT_EQ(std::memcmp(again.entries().data(), table.entries().data(), 61440), 0);
}

TEST_F(TableFile, ShortFileGivesDefaultsForTheMissingEntriesAndSaysSo) {
    CapturedWarnings warnings("zelva.monitor");
    // Two whole entries and half of a third.
    placeFile(path(), bytesOf(entry(1, "one")) + bytesOf(entry(2, "two")) +
                          bytesOf(entry(3, "three")).left(30));
    // The file has 60 + 60 + 30 = 150 bytes. The half entry is dropped rather than filled up, so
    // entry 2 is a plain default and the warning counts two entries.
    EXPECT_EQ(file.LoadTable(table), TableFileState::Short);
    EXPECT_EQ(entryText(table.GetEntry(0)), "one");
    EXPECT_EQ(entryText(table.GetEntry(1)), "two");
    EXPECT_EQ(table.GetEntry(2).CMD, 0);
    EXPECT_EQ(entryText(table.GetEntry(2)), " ");
    EXPECT_EQ(table.GetEntry(1023).Prio, msgAnyPriority);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().front().contains("2 of 1024"));
}

TEST_F(TableFile, UnreadableFileGivesDefaultsAndSaysSo) {
    CapturedWarnings warnings("zelva.monitor");
    // A directory under the file's name exists but can't be read as one, which keeps this case
    // apart from Missing: the state differs and a warning is given.
    ASSERT_TRUE(QDir().mkpath(path())); // a name that cannot be read as a file
    table.setEntry(0, entry(1, "stale"));
    EXPECT_EQ(file.LoadTable(table), TableFileState::Unreadable);
    EXPECT_EQ(table.GetEntry(0).CMD, 0);
    EXPECT_EQ(warnings.messages().size(), 1);
}

TEST_F(TableFile, TextWithoutTerminatorIsCutAtItsField) {
    msgentry e = entry(4, "x");
    // Overwrites the terminator as well. Loading must put it back at index 20, or reading the text
    // would run on beyond the field.
    for (char16_t& unit : e.Text)
        unit = u'A';
    placeFile(path(), bytesOf(e));
    file.LoadTable(table);
    EXPECT_EQ(entryText(table.GetEntry(0)), QString(20, u'A'));
    EXPECT_EQ(table.GetEntry(0).Text[20], 0);
}

TEST_F(TableFile, SaveRenamesANewFileIntoPlace) {
    ASSERT_TRUE(file.SaveTable(table));
    // A file rewritten in place would keep its inode. A new inode shows that the table was written
    // under another name and then renamed, so a reader sees either the old table or the new one,
    // never a mix.
    const auto before = inodeOf(path());
    table.setEntry(0, entry(1, "changed"));
    ASSERT_TRUE(file.SaveTable(table));
    EXPECT_NE(inodeOf(path()), before);
    // The pattern matches names that extend the table's own, so a temporary file left behind would
    // be found.
    EXPECT_TRUE(QDir(dir.localDir()).entryList({QStringLiteral("MSGTable.zvw.*")}).isEmpty());
}

TEST_F(TableFile, FailedSaveReportsAndKeepsTheOldFile) {
    table.setEntry(0, entry(1, "old"));
    ASSERT_TRUE(file.SaveTable(table));
    const QByteArray old = fileContent(path());
    table.setEntry(0, entry(2, "new"));
    QString error;
    CapturedWarnings warnings("zelva.monitor");
    {
        // As on a full disk: the new table cannot be written whole.
        const FileSizeLimit limit(4096);
        // 4096 bytes are less than the 61440 of a table, so the save fails in the middle of
        // writing. The old file must stay byte for byte, because the new one has not yet taken its
        // name.
        ASSERT_TRUE(limit.set());
        EXPECT_FALSE(file.SaveTable(table, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(warnings.messages().size(), 1);
    EXPECT_EQ(fileContent(path()), old);
    EXPECT_TRUE(QDir(dir.localDir()).entryList({QStringLiteral("MSGTable.zvw.*")}).isEmpty());
}

// With no directory to work in, loading reports Missing just as for an absent file, but saving has
// to fail with a text, as nothing was written.
TEST_F(TableFile, UnknownLocalDirectoryNeitherReadsNorWrites) {
    const MsgTableFile unknown{QString()};
    QString error;
    EXPECT_EQ(unknown.LoadTable(table), TableFileState::Missing);
    EXPECT_FALSE(unknown.SaveTable(table, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A line holds the command, three pairs of data byte and mask, priority, CC filter, Display,
// background, font colour and text; numbers may be decimal or 0x hex. Comment and blank lines make
// no entry, and a trailing carriage return does not end up in the text. The two entries are
// followed by an end entry at index 2 and defaults from there on.
TEST(TableSource, ReadableSourceBecomesEntriesAndAnEndEntry) {
    const QString source =
        QStringLiteral("# comment\n"
                       "\n"
                       "150;0;0;0;0;0;0;255;0;1;0xFFFFFF;0x008000;Transport start\n"
                       "155;68;0xFF;0;0;0;0;8;4;0;0x0000FF;0;Device error bits\r\n");
    QString error;
    const std::optional<MsgTable> table = parseMsgTableSource(source, &error);
    ASSERT_TRUE(table) << error.toStdString();
    EXPECT_EQ(table->GetEntry(0).CMD, 150);
    EXPECT_EQ(table->GetEntry(0).FC, 0x008000u);
    EXPECT_EQ(entryText(table->GetEntry(1)), "Device error bits");
    EXPECT_EQ(table->GetEntry(1).dat0, 68);
    EXPECT_EQ(table->GetEntry(1).Filter0, 0xFF);
    EXPECT_EQ(table->GetEntry(1).Prio, 8);
    EXPECT_EQ(table->GetEntry(1).CCFilter, 4);
    EXPECT_EQ(table->GetEntry(1).Display, 0);
    EXPECT_TRUE(isEndEntry(table->GetEntry(2)));
    EXPECT_EQ(table->GetEntry(3).Prio, msgAnyPriority);
}

TEST(TableSource, MalformedLinesAreRefusedWithTheirNumber) {
    // Too few fields, a value above a byte, a colour that is no number, and a text over 20
    // characters. Unlike setEntryText, the parser refuses a long text instead of cutting it.
    const char* bad[] = {
        "1;2;3\n",
        "300;0;0;0;0;0;0;255;0;1;0;0;too big\n",
        "1;0;0;0;0;0;0;255;0;1;red;0;colour\n",
        "1;0;0;0;0;0;0;255;0;1;0;0;a text of more than twenty\n",
    };
    for (const char* line : bad) {
        QString error;
        EXPECT_FALSE(
            parseMsgTableSource(QStringLiteral("# x\n") + QString::fromLatin1(line), &error))
            << line;
        EXPECT_TRUE(error.startsWith("line 2")) << error.toStdString();
    }
}

TEST(TableSource, TheDefaultTableOfTheProgramFolderIsComplete) {
    QFile built(QStringLiteral(ZELVA_PROGRAM_FOLDER "/MSGTable.zvw"));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    EXPECT_EQ(built.size(), 61440);
    TestDataDir dir;
    // Works on a copy, because MsgTableFile takes a directory and looks there for the file under
    // its fixed name.
    ASSERT_TRUE(QFile::copy(built.fileName(), zvpath::join(dir.localDir(), "MSGTable.zvw")));
    MsgTable table;
    ASSERT_EQ(MsgTableFile(dir.localDir()).LoadTable(table), TableFileState::Complete);
    EXPECT_EQ(entryText(table.DecodeMessage(tg(1, 200))), "Block start");
    EXPECT_EQ(entryText(table.DecodeMessage(tg(1, 155, {68}))), "Device error bits");
    EXPECT_EQ(entryText(table.DecodeMessage(tg(1, 99))), "CMD 0x63/d99");
}

} // namespace
