/*
 * Checks how display telegrams change the display image that is kept per zone. The first test
 * sends them the whole way, through the log and a DeviceScanner; the others hand them straight to
 * a DisplayMirror. Nearly all the tests build the expected image by hand and compare it byte for
 * byte with the one read back from file. Cases that must not affect each other get a mirror of
 * their own, which starts from an image of zeros.
 */
#include "apps/main/devicescanner.h"
#include "apps/main/displaymirror.h"

#include "tests/main/statustest.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace scantest;

namespace {

// The character cell of a row and column as the display image stores it: column by column.
int cell(int row, int column) { return column * 4 + row; }

// Every cell is 0, which is what a new mirror starts from and what reading a zone without a stored
// image gives. It differs from a cleared display, whose cells hold spaces.
progdisplay emptyImage(uint8_t zone) {
    progdisplay image{};
    image.zone = zone;
    return image;
}

// The image that command 67 leaves: a space in every cell and nothing blinking.
progdisplay blankImage(uint8_t zone) {
    progdisplay image = emptyImage(zone);
    std::fill(std::begin(image.chars), std::end(image.chars), u' ');
    return image;
}

// Does not wrap at the end of a row, so the caller keeps the text within columns 0 to 15.
void putText(progdisplay& image, int row, int column, std::u16string_view text) {
    for (const char16_t c : text)
        image.chars[cell(row, column++)] = c;
}

// A length given here may disagree with the data, which is how the tests make telegrams that are
// cut short or have length 0.
canmsg20 displayTelegram(uint8_t zone, uint8_t command, const std::vector<uint8_t>& data,
                         std::optional<uint8_t> length = std::nullopt) {
    return telegram(zone, 0, 255, command, data, length);
}

class DisplayTest : public ServerTest {
  protected:
    DisplayTest() {
        // Zones 1 and 2 share the first port, so both show on the image of zone 2.
        settings.com[1] = ComPort{1};
    }

    // A mirror with a beep counter, once the plant link is open.
    DisplayMirror& mirror() {
        // Made on the first call and then kept, so the later calls of a test work on the same
        // image and the same beep counter.
        if (!m_mirror)
            m_mirror =
                std::make_unique<DisplayMirror>(link.displays(), settings, [this] { ++beeps; });
        return *m_mirror;
    }

    properties settings = portsOfZones2And4();
    int beeps = 0;

  private:
    std::unique_ptr<DisplayMirror> m_mirror;
};

} // namespace

TEST_F(DisplayTest, TheImageOnFileAfterClearTextBlinkRangeAndSymbols) {
    ZoneMarkers markers{};
    // Command 2 changes no image, so this record gives the scanner a place to start from without
    // touching the display.
    log(displayTelegram(2, 2, {}), at(14, 0, 0));
    DeviceScanner scanner(link, settings, markers, {}, {});
    ASSERT_TRUE(scanner.findstart());
    int second = 1;
    // Scans until scanone has nothing more to do, so the image on file is up to date when run
    // returns. Each telegram gets a second of its own, in rising order.
    const auto run = [&](const canmsg20& t) {
        log(t, at(14, 0, second++));
        while (scanner.scanone() == ZvResult::Done) {
        }
    };

    // Sent for zone 1, yet it clears the image of zone 2, because the two share a port.
    run(displayTelegram(1, 67, {}));
    EXPECT_TRUE(sameBytes(imageOnFile(2), blankImage(2)));

    // The first byte is the position: column in the high half, row in the low half. 0x2E means
    // column 2 and row 14, which is brought down to the bottom row 3.
    run(displayTelegram(2, 63, {0x2E, 0x41, 0xE1, 0x42}));
    // 0xF0 is row 0, column 15, so X takes the last cell of the row and Y goes on at row 1, column
    // 0.
    run(displayTelegram(1, 63, {0xF0, u'X', u'Y'}));
    run(displayTelegram(2, 64, {0x00}));
    // The blink moves rather than adds up: after 0x00 and then 0x21, just row 1, column 2 blinks.
    run(displayTelegram(2, 64, {0x21}));
    progdisplay expected = blankImage(2);
    putText(expected, 3, 2, u"A\u00E4B");
    putText(expected, 0, 15, u"X");
    putText(expected, 1, 0, u"Y");
    expected.blink[cell(1, 2)] = 1;
    EXPECT_TRUE(sameBytes(imageOnFile(2), expected));

    // Clears row 1 from column 0 to column 2, which takes away both the Y and the blinking cell.
    run(displayTelegram(2, 66, {0x01, 0x21}));
    expected.chars[cell(1, 0)] = u' ';
    expected.blink[cell(1, 2)] = 0;
    EXPECT_TRUE(sameBytes(imageOnFile(2), expected));

    // 0x19 is 0x01, 0x08 and 0x10 together: ENT at column 13, the sign at column 6 and Num from
    // column 7.
    run(displayTelegram(1, 68, {0x19}));
    putText(expected, 3, 6, u"\u00A1Num");
    putText(expected, 3, 13, u"ENT");
    EXPECT_TRUE(sameBytes(imageOnFile(2), expected));
    EXPECT_TRUE(sameBytes(imageOnFile(1), emptyImage(1))) << "zone 1 has no image of its own";
    // The image the scanner holds in memory must agree with the one on file.
    EXPECT_TRUE(sameBytes(scanner.display().image(2), expected));
}

TEST_F(DisplayTest, TextTelegrams) {
    struct Cell {
        int row;
        int column;
        char16_t c;
    };
    struct Case {
        const char* what;
        canmsg20 telegram;
        std::vector<Cell> cells; // every other cell stays 0
    };
    // The length counts the position byte too, so length 2 leaves one character. Length 8 would
    // leave seven, of which five are taken. Codes with a character of their own are translated,
    // such as 0xE1 to 0xE4, while 0xE3 is stored unchanged.
    const Case cases[] = {
        {"one character", displayTelegram(2, 63, {0x00, u'a'}), {{0, 0, u'a'}}},
        {"at most five characters",
         displayTelegram(2, 63, {0x10, u'a', u'b', u'c', u'd', u'e', u'f', u'g'}, 8),
         {{0, 1, u'a'}, {0, 2, u'b'}, {0, 3, u'c'}, {0, 4, u'd'}, {0, 5, u'e'}}},
        {"a length short of the characters",
         displayTelegram(2, 63, {0x00, u'a', u'b', u'c'}, 2),
         {{0, 0, u'a'}}},
        {"rows beyond the bottom one",
         displayTelegram(2, 63, {0x2E, 0x41, 0xE1, 0x42}),
         {{3, 2, u'A'}, {3, 3, 0xE4}, {3, 4, u'B'}}},
        {"past the last column onto the next row",
         displayTelegram(2, 63, {0xF0, u'a', u'b'}),
         {{0, 15, u'a'}, {1, 0, u'b'}}},
        {"the bottom line wraps onto itself",
         displayTelegram(2, 63, {0xF3, u'a', u'b'}),
         {{3, 15, u'a'}, {3, 0, u'b'}}},
        {"the station's own codes",
         displayTelegram(2, 63, {0x00, 0xE1, 0xE2, 0xEF, 0xF5, 0x06}),
         {{0, 0, 0xE4}, {0, 1, 0xDF}, {0, 2, 0xF6}, {0, 3, 0xFC}, {0, 4, 0xA3}}},
        {"more of its codes and one stored as it is",
         displayTelegram(2, 63, {0x00, 0x04, 0x03, 0xE3}),
         {{0, 0, 0xA1}, {0, 1, 0xA4}, {0, 2, 0xE3}}},
    };
    for (const Case& c : cases) {
        DisplayMirror fresh(link.displays(), settings, {});
        EXPECT_TRUE(fresh.HandleDisplayMessage(c.telegram)) << c.what;
        progdisplay expected = emptyImage(2);
        for (const Cell& cell_ : c.cells)
            expected.chars[cell(cell_.row, cell_.column)] = cell_.c;
        EXPECT_TRUE(sameBytes(imageOnFile(2), expected)) << c.what;
    }
}

// Telegrams that write no image leave on file what another writer put there.
TEST_F(DisplayTest, ATextOfLengthZeroAndABeepWriteNothing) {
    progdisplay other = emptyImage(2);
    // A mark that the mirror does not know of: if it wrote its own image, which is still all
    // zeros, the q would be gone.
    other.chars[0] = u'q';
    ASSERT_EQ(link.displays().writeprog(other), ZvResult::Done);
    // Length 0 leaves no room even for the position byte, yet the telegram still counts as
    // handled.
    EXPECT_TRUE(mirror().HandleDisplayMessage(displayTelegram(2, 63, {0x00, u'a'}, 0)));
    EXPECT_TRUE(mirror().HandleDisplayMessage(displayTelegram(2, 69, {})));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(sameBytes(imageOnFile(2), other));
}

TEST_F(DisplayTest, ClearRanges) {
    struct Case {
        const char* what;
        uint8_t from;
        uint8_t to;
        std::vector<std::pair<int, int>> cleared; // row, column
    };
    // Positions are packed as in the text telegrams. 0xE0 to 0xF1 runs from row 0, column 14
    // through the end of row 1. 0x40 to 0x3F clears nothing although its end row lies lower, since
    // its end column 3 comes before its start column 4.
    const Case cases[] = {
        {"an end column before the start column", 0x40, 0x3F, {}},
        {"part of a row", 0x31, 0x51, {{1, 3}, {1, 4}, {1, 5}}},
        {"to the end of a row and the next",
         0xE0,
         0xF1,
         {{0, 14},
          {0, 15},
          {1, 0},
          {1, 1},
          {1, 2},
          {1, 3},
          {1, 4},
          {1, 5},
          {1, 6},
          {1, 7},
          {1, 8},
          {1, 9},
          {1, 10},
          {1, 11},
          {1, 12},
          {1, 13},
          {1, 14},
          {1, 15}}},
        {"rows beyond the bottom one", 0xF7, 0xFF, {{3, 15}}},
    };
    for (const Case& c : cases) {
        DisplayMirror fresh(link.displays(), settings, {});
        // A full display, every character blinking.
        for (int row = 0; row < 4; ++row)
            fresh.HandleDisplayMessage(
                displayTelegram(2, 63, {uint8_t(row), u'#', u'#', u'#', u'#', u'#'}));
        progdisplay expected = emptyImage(2);
        for (int row = 0; row < 4; ++row)
            putText(expected, row, 0, u"#####");
        expected.blink[cell(0, 0)] = 1;
        fresh.HandleDisplayMessage(displayTelegram(2, 64, {0x00}));
        EXPECT_TRUE(fresh.HandleDisplayMessage(displayTelegram(2, 66, {c.from, c.to}))) << c.what;
        for (const auto& [row, column] : c.cleared) {
            expected.chars[cell(row, column)] = u' ';
            expected.blink[cell(row, column)] = 0;
        }
        EXPECT_TRUE(sameBytes(imageOnFile(2), expected)) << c.what;
    }
}

TEST_F(DisplayTest, SymbolsOnTheBottomLine) {
    struct Case {
        uint8_t bits;
        std::u16string_view row3;
    };
    // Where symbols share cells, the later bit wins: 0x60 shows the same as 0x40. With 0xFF the
    // two signs of 0x40 cover the first two letters of Num and its m is left at column 9. The bits
    // in 0x06 show nothing.
    const Case cases[] = {
        {0x01, u"             ENT"},           {0x08, u"      \u00A1  ~      "},
        {0x10, u"       Num      "},           {0x20, u"       \u00A5\u00A4       "},
        {0x40, u"       \u00A3\u00A2       "}, {0x80, u"ESC             "},
        {0x06, u"                "},           {0x18, u"      \u00A1Num      "},
        {0x60, u"       \u00A3\u00A2       "}, {0xFF, u"ESC   \u00A1\u00A3\u00A2m   ENT"},
    };
    for (const Case& c : cases) {
        DisplayMirror fresh(link.displays(), settings, {});
        // Fills the image with spaces first, so that a symbol's own cells are the difference to
        // the blank image.
        fresh.HandleDisplayMessage(displayTelegram(2, 67, {}));
        EXPECT_TRUE(fresh.HandleDisplayMessage(displayTelegram(2, 68, {c.bits})));
        progdisplay expected = blankImage(2);
        putText(expected, 3, 0, c.row3);
        EXPECT_TRUE(sameBytes(imageOnFile(2), expected)) << int(c.bits);
    }
}

// Commands 62, 65 and 2 are turned down with false and write no image. Zone 5 has no port in these
// settings, so its text is handled but lands in the image of zone 0.
TEST_F(DisplayTest, OtherCommandsAndZonesWithoutAPort) {
    EXPECT_FALSE(mirror().HandleDisplayMessage(displayTelegram(2, 65, {0x00, u'a'})));
    EXPECT_FALSE(mirror().HandleDisplayMessage(displayTelegram(2, 62, {0x00, u'a'})));
    EXPECT_FALSE(mirror().HandleDisplayMessage(displayTelegram(2, 2, {0x00, u'a'})));
    EXPECT_TRUE(sameBytes(imageOnFile(2), emptyImage(2)));

    EXPECT_TRUE(mirror().HandleDisplayMessage(displayTelegram(5, 63, {0x00, u'z'})));
    progdisplay expected = emptyImage(0);
    expected.chars[0] = u'z';
    EXPECT_TRUE(sameBytes(imageOnFile(0), expected));
    EXPECT_TRUE(sameBytes(imageOnFile(5), emptyImage(5)));
}
