#include "apps/tools/languagetool/displaypreview.h"

#include "apps/tools/languagetool/displaytext.h"
#include "apps/tools/languagetool/languagecolumns.h"

PreviewPicture drawPreview(const QString& text, const GlyphTable& glyphs) {
    PreviewPicture picture;
    int x = 0;
    int lastWidth = 0;
    for (const QChar unit : overlayMarked(text.left(textEditLength))) {
        char16_t code = unit.unicode();
        // Code 8 may have a glyph of its own in the file; it is the overlay step all the same.
        if (code == overlayCode) {
            x -= lastWidth;
            continue;
        }
        if (glyphs.width(code) == 0)
            code = 0;
        const int width = glyphs.width(code);
        x += width;
        lastWidth = width;
        const GlyphTable::Rows& rows = glyphs.rows(code);
        for (int y = 0; y < PreviewPicture::height; ++y)
            for (int k = 0; k < width; ++k)
                if (rows[std::size_t(y)] & (1u << k))
                    picture.setPixel(x - k, y);
    }
    return picture;
}
