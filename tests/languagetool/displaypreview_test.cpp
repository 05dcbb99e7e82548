/*
 * Checks drawPreview by reading back the pixels of the picture it returns. A glyph table is read
 * once from a small fixture file and shared by the tests; a test that needs other glyphs fills a
 * table of its own. Text starts at column 1: a narrow glyph takes 8 columns, a wide one 16, and an
 * overlaid character goes over the one before it. art turns the left columns into text for
 * comparison, and blackFrom shows that nothing follows them.
 */
#include "apps/tools/languagetool/displaypreview.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

// The glyphs of the fixture file: a box as code 0, A, a combining acute accent and a wide
// character. Code 8 has no glyph, so taking it for a character would draw the box.
class Preview : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Set before the assertion, so TearDownTestSuite frees the table even when the load fails.
        fixture = new GlyphTable;
        ASSERT_EQ(loadGlyphFile(QStringLiteral(LANGUAGETOOL_FIXTURES "/preview.hex"), *fixture),
                  GlyphLoadResult::Done);
    }
    static void TearDownTestSuite() { delete fixture; }

    // The picture's leftmost columns as text, '#' for black.
    static QStringList art(const PreviewPicture& picture, int columns) {
        QStringList rows;
        for (int y = 0; y < PreviewPicture::height; ++y) {
            QString row;
            for (int x = 0; x < columns; ++x)
                row += picture.pixel(x, y) ? u'#' : u'.';
            rows.append(row);
        }
        return rows;
    }

    // Counts the black pixels from firstColumn to the right edge; 0 means that the drawing ended
    // before that column.
    static int blackFrom(const PreviewPicture& picture, int firstColumn) {
        int black = 0;
        for (int y = 0; y < PreviewPicture::height; ++y)
            for (int x = firstColumn; x < PreviewPicture::width; ++x)
                black += picture.pixel(x, y);
        return black;
    }

    static GlyphTable* fixture;
};

GlyphTable* Preview::fixture = nullptr;

TEST_F(Preview, LetterWithAccentAndWideCharacterPixelByPixel) {
    // The accent shares columns 1 to 8 with the A, so the wide character starts at column 9 and
    // not at 17.
    const PreviewPicture picture = drawPreview(u"A\u0301中"_s, *fixture);
    const QStringList expected{
        u"......##........#........."_s, u".....#..........#........."_s,
        u"................#........."_s, u"...........###########...."_s,
        u"....##.....#....#....#...."_s, u"...#..#....#....#....#...."_s,
        u"...#..#....###########...."_s, u"..#....#........#........."_s,
        u"..#....#........#........."_s, u"..######........#........."_s,
        u"..#....#........#........."_s, u"..#....#.................."_s,
        u"..#....#.................."_s, u"..#....#.................."_s,
        u".........................."_s, u".........................."_s,
    };
    EXPECT_EQ(art(picture, 26), expected) << art(picture, 26).join(u'\n').toStdString();
    EXPECT_EQ(blackFrom(picture, 26), 0);
}

TEST_F(Preview, NarrowLettersFollowEachOther) {
    const PreviewPicture picture = drawPreview(u"AA"_s, *fixture);
    const QStringList rows = art(picture, 18);
    // Row 9 of A is 7E, black in the middle 6 of 8 columns: 2 to 7 for the first letter, 10 to 15
    // for the second.
    EXPECT_EQ(rows[9], u"..######..######.."_s);
    EXPECT_EQ(rows[13], u"..#....#..#....#.."_s);
}

TEST_F(Preview, CharacterWithoutGlyphTakesGlyphZero) {
    const PreviewPicture picture = drawPreview(u"Z"_s, *fixture);
    const QStringList rows = art(picture, 10);
    EXPECT_EQ(rows[0], u".########."_s);
    EXPECT_EQ(rows[7], u".#......#."_s);
    EXPECT_EQ(rows[15], u".########."_s);
}

TEST_F(Preview, NoGlyphAtAllTakesNoRoom) {
    auto empty = std::make_unique<GlyphTable>();
    ASSERT_TRUE(empty->parseLine("0041:0000000018242442427E424242420000"));
    // Neither Z nor code 0 has a glyph here, so Z moves nothing and A still starts at column 1.
    const PreviewPicture picture = drawPreview(u"ZA"_s, *empty);
    EXPECT_EQ(art(picture, 10)[9], u"..######.."_s);
}

TEST_F(Preview, OnlyTheFirst59CharactersAreDrawn) {
    // The 59th glyph starts at column 1 + 58 * 16 = 929, and its stroke in the 8th column is at
    // 936.
    const PreviewPicture picture = drawPreview(QString(70, u'中'), *fixture);
    // 59 wide glyphs end at column 944; the 60th would reach 960.
    EXPECT_TRUE(picture.pixel(944 - 8, 0));
    EXPECT_EQ(blackFrom(picture, 945), 0);
}

TEST_F(Preview, CodeEightStepsBackEvenWithAGlyphOfItsOwn) {
    // A typed code 8 works like the one overlay marking puts in: A drawn twice in one place.
    auto glyphs = std::make_unique<GlyphTable>(*fixture);
    ASSERT_TRUE(glyphs->parseLine("0008:FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
    const PreviewPicture picture = drawPreview(u"A\u0008A"_s, *glyphs);
    EXPECT_EQ(art(picture, 10)[9], u"..######.."_s);
    // A drawn glyph of code 8 would blacken the top row, which A leaves white.
    EXPECT_EQ(art(picture, 10)[0], u".........."_s);
    EXPECT_EQ(blackFrom(picture, 9), 0);
}

} // namespace
