/*
 * Checks how the text of table cells becomes numbers, and how a msgentry becomes a row of cells
 * and is read back from one. The number tests separate unreadable text, which gives 0, from a
 * readable number outside the range, which a byte cell refuses and a group cell turns into 50. The
 * row tests feed the texts from msgEntryCells, partly overwritten, into takeTableRow together with
 * the old entry, two colours and the edited column. They then look at the resulting entry and at
 * its list of refused columns.
 */
#include "apps/monitor/cellnumber.h"
#include "apps/monitor/msgtablerows.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ByteCase {
    const char* text;
    std::optional<int> value; // nothing: refused
};

// A leading blank is accepted, but a trailing one makes the text unreadable and gives 0. Numbers
// are refused rather than cut to their low byte: 0x1FFFFFFFF would otherwise pass as 255.
TEST(CellNumbers, ByteCellsReadAsTheClassLibraryAndRefuseWhatDoesNotFit) {
    const ByteCase cases[] = {
        {"0", 0},      {"255", 255},  {"12", 12},          {" 12", 12},
        {"0x7B", 123}, {"$7b", 123},  {"0xFF", 255},       {"abc", 0},
        {"", 0},       {"12 ", 0},    {"256", {}},         {"300", {}},
        {"-1", {}},    {"0x100", {}}, {"99999999999", {}}, {"0x1FFFFFFFF", {}},
    };
    for (const ByteCase& c : cases) {
        const std::optional<uint8_t> value = cellByte(QString::fromLatin1(c.text));
        // Ends the test on a mismatch, because the comparison below reads c.value, which must not
        // be empty then.
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (value) {
            EXPECT_EQ(*value, *c.value) << c.text;
        }
    }
}

// Without a prefix the digits are hexadecimal, so "100" means 256 and is refused, while "#123" is
// decimal 123. The "0x" prefix is not understood here and gives 0.
TEST(CellNumbers, HexCellsTakeHexDigitsOrHashAndDecimal) {
    const ByteCase cases[] = {
        {"CA", 202}, {"ca", 202}, {"#202", 202}, {"7B", 123}, {"#123", 123}, {"0", 0},
        {"zz", 0},   {"", 0},     {"0x7B", 0},   {"100", {}}, {"#256", {}},  {"#-1", {}},
    };
    for (const ByteCase& c : cases) {
        const std::optional<uint8_t> value = cellHexByte(QString::fromLatin1(c.text));
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (value) {
            EXPECT_EQ(*value, *c.value) << c.text;
        }
    }
}

// Unlike byte cells, a group is never refused: 51, -3 and a number too large for an int all become
// 50, while unreadable text still becomes 0.
TEST(CellNumbers, GroupsOutsideZeroToFiftyBecomeFifty) {
    const std::pair<const char*, int> cases[] = {
        {"0", 0}, {"7", 7}, {"50", 50},   {"51", 50}, {"77", 50}, {"-3", 50}, {"99999999999", 50},
        {"x", 0}, {"", 0},  {"0x10", 16},
    };
    for (const auto& [text, group] : cases)
        EXPECT_EQ(cellGroup(QString::fromLatin1(text)), group) << text;
}

// Gives the row as takeTableRow expects it, so a test needs to overwrite only the columns it is
// about.
std::array<QString, msgTableColumnCount> textsOf(const msgentry& e) {
    std::array<QString, msgTableColumnCount> texts;
    const auto cells = msgEntryCells(e);
    for (int i = 0; i < msgTableColumnCount; ++i)
        texts[static_cast<size_t>(i)] = cells[static_cast<size_t>(i)].text;
    return texts;
}

TEST(EditorRows, RowShowsTheEntryAsItsColumnsSay) {
    msgentry e = defaultMsgEntry();
    e.CMD = 123;
    e.dat0 = 0x3A;
    e.Filter2 = 0xF0;
    e.Prio = 8;
    e.CCFilter = 5;
    e.Display = 0;
    e.BC = 0x00FF00;
    e.FC = 0x0000FF;
    setEntryText(e, QStringLiteral("Zone state"));
    const auto cells = msgEntryCells(e);
    // One text per column, in column order; the loop runs to msgTableColumnCount, so an added
    // column needs a text here or the loop reads past the array. The last one repeats command 123
    // in hexadecimal.
    const char* texts[] = {"123", "0x3A", "0x00",       "0x00", "0x00", "0x00", "0xF0", "8",
                           "5",   "0",    "Zone state", "",     "",     "",     "0x7B"};
    for (int i = 0; i < msgTableColumnCount; ++i)
        EXPECT_EQ(cells[static_cast<size_t>(i)].text, QString::fromUtf8(texts[i])) << i;
    EXPECT_EQ(cells[msgColDisplay].background, TColor::yellow);
    EXPECT_EQ(cells[msgColText].background, static_cast<TColor>(0x00FF00));
    EXPECT_EQ(cells[msgColText].font, static_cast<TColor>(0x0000FF));
    EXPECT_EQ(cells[msgColBC].background, static_cast<TColor>(0x00FF00));
    EXPECT_EQ(cells[msgColFC].background, static_cast<TColor>(0x0000FF));
    EXPECT_EQ(cells[msgColEd].background, monitorcolour::lime);
    e.Display = 1;
    EXPECT_EQ(msgEntryCells(e)[msgColDisplay].background, monitorcolour::lime);
}

TEST(EditorRows, CommandComesFromTheColumnThatWasEdited) {
    const msgentry old = defaultMsgEntry();
    auto texts = textsOf(old);
    // The decimal column still holds the old command here, so 123 can only come from the
    // hexadecimal one.
    texts[msgColCmdHex] = QStringLiteral("0x7B");
    EXPECT_EQ(takeTableRow(old, texts, TColor::white, monitorcolour::black, msgColCmdHex).entry.CMD,
              123);
    // Now the two columns disagree, 124 against 0x7B, and the edited column decides.
    texts[msgColCmd] = QStringLiteral("124");
    EXPECT_EQ(takeTableRow(old, texts, TColor::white, monitorcolour::black, msgColCmd).entry.CMD,
              124);
    // Any other edited column takes the decimal one.
    EXPECT_EQ(takeTableRow(old, texts, TColor::white, monitorcolour::black, msgColText).entry.CMD,
              124);
}

TEST(EditorRows, TakenRowReadsEveryColumnAndTheColours) {
    auto texts = textsOf(defaultMsgEntry());
    texts[msgColDat0] = QStringLiteral("0x30");
    texts[msgColFilter0] = QStringLiteral("$F0");
    texts[msgColDat1] = QStringLiteral("7");
    texts[msgColFilter1] = QStringLiteral("255");
    texts[msgColDat2] = QStringLiteral("1");
    // Unreadable text counts as 0 and not as a refusal, which is why refusedColumns stays empty
    // below.
    texts[msgColFilter2] = QStringLiteral("nonsense");
    texts[msgColPrio] = QStringLiteral("8");
    texts[msgColCCFilter] = QStringLiteral("3");
    texts[msgColDisplay] = QStringLiteral("0");
    // The entry keeps the first twenty characters, ending in the "t" of "than".
    texts[msgColText] = QStringLiteral("a text much longer than twenty");
    // The colours are passed as arguments of their own and end up in BC and FC, in that order.
    const TakenEntry taken = takeTableRow(defaultMsgEntry(), texts, static_cast<TColor>(0x123456),
                                          static_cast<TColor>(0x654321), msgColText);
    const msgentry& e = taken.entry;
    EXPECT_TRUE(taken.refusedColumns.empty());
    EXPECT_EQ(e.dat0, 0x30);
    EXPECT_EQ(e.Filter0, 0xF0);
    EXPECT_EQ(e.dat1, 7);
    EXPECT_EQ(e.Filter1, 255);
    EXPECT_EQ(e.dat2, 1);
    EXPECT_EQ(e.Filter2, 0);
    EXPECT_EQ(e.Prio, 8);
    EXPECT_EQ(e.CCFilter, 3);
    EXPECT_EQ(e.Display, 0);
    EXPECT_EQ(entryText(e), "a text much longer t");
    EXPECT_EQ(e.BC, 0x123456u);
    EXPECT_EQ(e.FC, 0x654321u);
}

TEST(EditorRows, ValueAboveAByteIsRefusedAndKeepsTheOldValue) {
    msgentry old = defaultMsgEntry();
    old.Prio = 9;
    old.CMD = 20;
    auto texts = textsOf(old);
    texts[msgColPrio] = QStringLiteral("300");
    texts[msgColCmd] = QStringLiteral("256");
    const TakenEntry taken =
        takeTableRow(old, texts, TColor::white, monitorcolour::black, msgColCmd);
    EXPECT_EQ(taken.entry.Prio, 9);
    EXPECT_EQ(taken.entry.CMD, 20);
    // The comparison includes the order: the priority column is reported before the command
    // column.
    EXPECT_EQ(taken.refusedColumns, (std::vector<int>{msgColPrio, msgColCmd}));
}

} // namespace
