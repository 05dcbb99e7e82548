/*
 * Applies display telegrams to images held in memory and writes each changed image to the display
 * file. HandleDisplayMessage picks the image through getcomzone, lets the command's branch change
 * it and ends in write. An empty text and the beep return early, since they change no image. The
 * images live as long as the object, so each telegram builds on what earlier ones left.
 */
#include "apps/main/displaymirror.h"

#include "shared/link/progdisplayfile.h"
#include "shared/link/zonerules.h"

#include <algorithm>
#include <array>

namespace {

enum DisplayCommand : uint8_t {
    displayText = 63,    // '?'
    displayBlink = 64,   // '@'
    displayClearTo = 66, // 'B'
    displayClear = 67,   // 'C'
    displaySymbols = 68, // 'D'
    displayBeep = 69,    // 'E'
};

constexpr int lastRow = progdisplayRows - 1;
constexpr int lastColumn = progdisplayColumns - 1;
constexpr char16_t blank = u' ';
// A text telegram carries its position and at most five characters.
constexpr int textBytes = 6;

// The station's character codes that differ from the PC's.
struct CharCode {
    uint8_t display;
    char16_t stored;
};

constexpr CharCode charCodes[] = {
    {0xE1, 0xE4}, {0xE2, 0xDF}, {0xEF, 0xF6}, {0xF5, 0xFC},
    {0x06, 0xA3}, {0x04, 0xA1}, {0x03, 0xA4},
};

// Codes outside the table keep their value: 0xE1 is stored as 0xE4, but 0x41 stays 0x41.
char16_t storedChar(uint8_t code) {
    for (const CharCode& c : charCodes)
        if (c.display == code)
            return c.stored;
    return code;
}

// What each bit of a symbol telegram writes into the bottom line, in the order the bits apply.
struct SymbolText {
    uint8_t bit;
    int column;
    std::array<char16_t, 3> text; // up to three characters, 0 ends it early
};

// Bit 0x08 has two entries because it writes at two columns. Entries may overlap, and the later
// one wins: bits 0x30 first put "Num" at columns 7 to 9, then 0xA5 and 0xA4 over columns 7 and 8,
// leaving the "m".
constexpr SymbolText symbolTexts[] = {
    {0x01, 13, {u'E', u'N', u'T'}}, {0x08, 6, {0xA1}},       {0x08, 9, {u'~'}},
    {0x10, 7, {u'N', u'u', u'm'}},  {0x20, 7, {0xA5, 0xA4}}, {0x40, 7, {0xA3, 0xA2}},
    {0x80, 0, {u'E', u'S', u'C'}},
};

// A position byte: the column in the high nibble, the row in the low one; rows beyond the
// bottom line count as the bottom line.
struct Position {
    int column;
    int row;
};

Position positionOf(uint8_t byte) { return {byte >> 4, std::min(byte & 0x0F, lastRow)}; }

} // namespace

DisplayMirror::DisplayMirror(ProgDisplayFile& file, const properties& settings,
                             std::function<void()> beep)
    : m_file(file), m_settings(settings), m_beep(std::move(beep)),
      m_images(progdisplayRecordCount) {
    for (int zone = 0; zone < progdisplayRecordCount; ++zone)
        m_images[zone].zone = static_cast<uint8_t>(zone);
}

bool DisplayMirror::HandleDisplayMessage(const canmsg20& t) {
    // From here on zone is the mapped number, which may differ from t.zone; it selects the image.
    const uint8_t zone = getcomzone(m_settings, t.zone);
    progdisplay& image = m_images[zone];
    switch (t.command) {
    case displayText:
        // Without a position byte there is nothing to place, yet the command is a display command,
        // so the answer stays true.
        if (t.length == 0)
            return true;
        writeText(image, zone, t);
        break;
    case displayBlink: {
        // Old marks go first, so at most one position of an image blinks.
        std::fill(std::begin(image.blink), std::end(image.blink), 0);
        const Position at = positionOf(t.data[0]);
        image.blink[progdisplayIndex(at.row, at.column)] = 1;
        break;
    }
    case displayClearTo:
        clearRange(image, t.data[0], t.data[1]);
        break;
    case displayClear:
        clearAll(image, zone);
        break;
    case displaySymbols:
        symbols(image, t.data[0]);
        break;
    case displayBeep:
        if (m_beep)
            m_beep();
        return true;
    default:
        return false;
    }
    write(image);
    return true;
}

void DisplayMirror::writeText(progdisplay& image, uint8_t zone, const canmsg20& t) {
    image.zone = zone;
    Position at = positionOf(t.data[0]);
    // Byte 0 is the position, so a length of 4 writes three characters, data[1] to data[3];
    // lengths above 6 count as 6.
    const int used = std::min<int>(t.length, textBytes);
    for (int i = 1; i < used; ++i) {
        image.chars[progdisplayIndex(at.row, at.column)] = storedChar(t.data[i]);
        if (++at.column > lastColumn) {
            at.column = 0;
            // Text that runs past the end of the bottom line goes on at the start of that same
            // line.
            at.row = std::min(at.row + 1, lastRow);
        }
    }
}

void DisplayMirror::clearRange(progdisplay& image, uint8_t from, uint8_t to) {
    const Position end = positionOf(to);
    Position at = positionOf(from);
    while (at.column <= end.column && at.row <= end.row) {
        const int i = progdisplayIndex(at.row, at.column);
        image.chars[i] = blank;
        image.blink[i] = 0;
        if (++at.column > lastColumn) {
            at.column = 0;
            // Not held at the bottom line as in writeText: when the end is the last column, only a
            // row beyond end.row stops the loop.
            ++at.row;
        }
    }
}

void DisplayMirror::clearAll(progdisplay& image, uint8_t zone) {
    std::fill(std::begin(image.chars), std::end(image.chars), blank);
    std::fill(std::begin(image.blink), std::end(image.blink), 0);
    image.zone = zone;
}

void DisplayMirror::symbols(progdisplay& image, uint8_t bits) {
    for (const SymbolText& symbol : symbolTexts) {
        // A bit that is not set erases nothing; its old text stays until another telegram
        // overwrites it.
        if ((bits & symbol.bit) == 0)
            continue;
        int column = symbol.column;
        for (const char16_t c : symbol.text) {
            if (c == 0)
                break;
            image.chars[progdisplayIndex(lastRow, column++)] = c;
        }
    }
}

void DisplayMirror::write(const progdisplay& image) {
    // A failed write is only counted, not repeated. The image keeps the change, so the next
    // successful write of that image carries it along.
    if (m_file.writeprog(image) == ZvResult::Done)
        m_lost.done();
    else
        m_lost.lost(QStringLiteral("zone %1").arg(image.zone));
}
