#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The station display's glyphs, 16 pixels high and 8 or 16 wide, by UTF-16 code unit, as read
// from a glyph file in GNU Unifont's hex format.
class GlyphTable {
  public:
    static constexpr int glyphHeight = 16;
    using Rows = std::array<uint16_t, glyphHeight>;

    GlyphTable();

    // 0 where the code has no glyph.
    uint8_t width(char16_t code) const { return m_widths[code]; }
    // Bit k of a row is the pixel k places left of the glyph's right edge.
    const Rows& rows(char16_t code) const { return m_rows[code]; }

    // One line of the file without its line end: four hex digits of the code (65535 when they
    // are not hexadecimal), a colon at the fifth place, then the pattern. Up to 32 pattern
    // digits make an 8-pixel glyph of two digits a row, more a 16-pixel glyph of four; a row
    // that is not hexadecimal stays empty. False, with the table unchanged, when the fifth
    // character is not a colon.
    bool parseLine(QByteArrayView line);

  private:
    std::vector<uint8_t> m_widths;
    std::vector<Rows> m_rows;
};

// How reading the glyph file ended, and the message the user sees for each failure.
enum class GlyphLoadResult {
    Done,
    NotAvailable,  // "No font-file available!": no glyph at all
    DecodeProblem, // "Dekodierungsproblem": a line not of the format; the glyphs before it stay
};

QString glyphLoadMessage(GlyphLoadResult result);

// What a load publishes while it runs on its worker, and how it is asked to stop.
struct GlyphLoadProgress {
    std::atomic<qint64> total = 0; // the file's size once it is open
    std::atomic<qint64> done = 0;  // bytes up to the end of the last line read
    std::atomic<bool> stop = false;
};

// Reads the whole glyph file into the table. Lines end with a line feed (a carriage return
// before it is dropped, and a last line without one is read too). A stop request ends the read
// where it is and counts as Done.
GlyphLoadResult loadGlyphFile(const QString& path, GlyphTable& table,
                              GlyphLoadProgress* progress = nullptr);
