/*
 * Checks how lines of a code, a colon and hexadecimal digits fill a GlyphTable, first one line at
 * a time through parseLine, then as whole files through loadGlyphFile. The number of digits
 * decides the width: up to 32 give 8 columns with two digits a row, more give 16 columns with
 * four. Width 0 means that a code has no glyph. A line of another format ends the read of a file,
 * while the glyphs taken before it stay.
 */
#include "apps/tools/languagetool/glyphtable.h"
#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

// 2 MB of glyph rows: kept off the test's stack.
std::unique_ptr<GlyphTable> newTable() { return std::make_unique<GlyphTable>(); }

TEST(GlyphLine, NarrowGlyphHasTwoDigitsARow) {
    auto glyphs = newTable();
    ASSERT_TRUE(glyphs->parseLine("0041:0000000018242442427E424242420000"));
    EXPECT_EQ(glyphs->width(u'A'), 8);
    const GlyphTable::Rows expected{0x00, 0x00, 0x00, 0x00, 0x18, 0x24, 0x24, 0x42,
                                    0x42, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x00, 0x00};
    EXPECT_EQ(glyphs->rows(u'A'), expected);
    EXPECT_EQ(glyphs->width(u'B'), 0);
}

TEST(GlyphLine, WideGlyphHasFourDigitsARow) {
    auto glyphs = newTable();
    ASSERT_TRUE(
        glyphs->parseLine("4E2D:0100010001003FF8210821083FF8010001000100010000000000000000000000"));
    EXPECT_EQ(glyphs->width(u'中'), 16);
    EXPECT_EQ(glyphs->rows(u'中')[3], 0x3FF8);
    EXPECT_EQ(glyphs->rows(u'中')[15], 0x0000);
}

// A refused line must leave its code at width 0 with blank rows. A taken line may still hold bad
// digits: a bad row becomes 0 and the rows after it are read, and a bad code is filed under
// 0xFFFF.
struct LineCase {
    const char* what;
    QByteArray line;
    bool taken;
    char16_t code;
    uint8_t width;
    GlyphTable::Rows rows;
};

TEST(GlyphLine, OddLines) {
    // Digits fill the rows from the top and missing rows stay 0: F alone gives 0x0F in row 0, and
    // 33 digits give eight rows of 0x1111 and one left-over digit, 0x1, in row 8.
    const LineCase cases[] = {
        {"no colon", "0041-00", false, u'A', 0, {}},
        {"short line", "004", false, u'A', 0, {}},
        {"code not hexadecimal", "00G1:FF", true, 0xFFFF, 8, {0xFF}},
        {"row not hexadecimal", "0042:FFZZ01", true, u'B', 8, {0xFF, 0x00, 0x01}},
        {"short pattern", "0043:F", true, u'C', 8, {0x0F}},
        {"empty pattern", "0044:", true, u'D', 8, {}},
        {"33 digits make a wide glyph",
         "0045:" + QByteArray(33, '1'),
         true,
         u'E',
         16,
         {0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1}},
    };
    for (const LineCase& c : cases) {
        auto glyphs = newTable();
        EXPECT_EQ(glyphs->parseLine(c.line), c.taken) << c.what;
        EXPECT_EQ(glyphs->width(c.code), c.width) << c.what;
        EXPECT_EQ(glyphs->rows(c.code), c.rows) << c.what;
    }
}

class GlyphFile : public ::testing::Test {
  protected:
    // Writes content to a file in the test's own folder and reads it into glyphs, with progress
    // left for the test to inspect.
    GlyphLoadResult load(const QByteArray& content) {
        const QString path = dir.writeFile(u"unifont.hex"_s, content);
        return loadGlyphFile(path, *glyphs, &progress);
    }

    TestDataDir dir;
    std::unique_ptr<GlyphTable> glyphs = newTable();
    GlyphLoadProgress progress;
};

TEST_F(GlyphFile, ReadsEveryLine) {
    const QByteArray content = "0041:0000000018242442427E424242420000\n"
                               "0042:00000000007C4242427C424242427C00\n";
    EXPECT_EQ(load(content), GlyphLoadResult::Done);
    EXPECT_EQ(glyphs->width(u'A'), 8);
    EXPECT_EQ(glyphs->rows(u'B')[5], 0x7C);
    // Progress counts bytes, line ends included: two lines of 38 make 76.
    EXPECT_EQ(progress.total, content.size());
    EXPECT_EQ(progress.done, content.size());
}

TEST_F(GlyphFile, WindowsLineEndsAndAnOpenLastLineAreRead) {
    EXPECT_EQ(load("0041:0000000018242442427E424242420000\r\n"
                   "0042:00000000007C4242427C424242427C00"),
              GlyphLoadResult::Done);
    // A carriage return kept on the line would make the pattern 33 characters long, the length
    // that gives a wide glyph; width 8 shows that it was dropped.
    EXPECT_EQ(glyphs->width(u'A'), 8);
    EXPECT_EQ(glyphs->rows(u'A')[9], 0x7E);
    EXPECT_EQ(glyphs->width(u'B'), 8);
    EXPECT_EQ(glyphs->rows(u'B')[14], 0x7C);
}

TEST_F(GlyphFile, ALineOfAnotherFormatStopsTheReadButKeepsWhatCameBefore) {
    EXPECT_EQ(load("0041:0000000018242442427E424242420000\n"
                   "1F600:00000000000000000000000000000000\n"
                   "0042:00000000007C4242427C424242427C00\n"),
              GlyphLoadResult::DecodeProblem);
    EXPECT_EQ(glyphs->width(u'A'), 8);
    // The five-digit code has no colon in fifth place, so the read ends there and the good line
    // for B after it is not taken.
    EXPECT_EQ(glyphs->width(u'B'), 0);
    EXPECT_EQ(glyphLoadMessage(GlyphLoadResult::DecodeProblem), u"Dekodierungsproblem"_s);
}

TEST_F(GlyphFile, MissingFileIsNotAvailable) {
    EXPECT_EQ(loadGlyphFile(zvpath::join(dir.root(), u"unifont.hex"_s), *glyphs, &progress),
              GlyphLoadResult::NotAvailable);
    EXPECT_EQ(glyphLoadMessage(GlyphLoadResult::NotAvailable), u"No font-file available!"_s);
}

// Reads the font in the program folder and not a fixture, so this test needs that file in place.
TEST(GlyphFileOfTheProgramFolder, IsGnuUnifont) {
    auto glyphs = newTable();
    ASSERT_EQ(loadGlyphFile(QStringLiteral(ZELVA_PROGRAM_FOLDER "/unifont.hex"), *glyphs),
              GlyphLoadResult::Done);
    EXPECT_EQ(glyphs->width(u'A'), 8);
    EXPECT_EQ(glyphs->width(u'中'), 16);
    EXPECT_EQ(glyphs->width(u'ก'), 8);
}

} // namespace
