#pragma once

#include "apps/tools/languagetool/glyphtable.h"

#include <QString>

#include <bitset>

// One line of the station display as the preview draws it: 960 x 16 pixels, black or white.
class PreviewPicture {
  public:
    static constexpr int width = 960;
    static constexpr int height = GlyphTable::glyphHeight;

    bool pixel(int x, int y) const { return m_pixels[std::size_t(y * width + x)]; }
    // Pixels beyond the picture are dropped.
    void setPixel(int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            m_pixels[std::size_t(y * width + x)] = true;
    }

  private:
    std::bitset<std::size_t(width* height)> m_pixels;
};

// The first 59 characters of the text, overlay-marked as the compiler does, laid out glyph by
// glyph: each glyph ends where the next begins, code 8 steps back over the glyph before, a code
// without a glyph takes the glyph of code 0 (and no room when that has none either).
PreviewPicture drawPreview(const QString& text, const GlyphTable& glyphs);
