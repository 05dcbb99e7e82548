#include "shared/services/ui/bitmapregion.h"

#include <cmath>

namespace {

// Picture pixel edges map to control edges by one rounding rule (halves to even, as the shaped
// windows have always been cut), so neighbouring pixels share their edges and no gap or overlap
// appears between them.
struct EdgeScale {
    double factor;
    int operator()(int edge) const { return static_cast<int>(std::lrint(edge * factor)); }
};

} // namespace

QRegion bitmapregion(const QImage& bitmap, QSize controlSize, bool scale) {
    QRegion region;
    if (bitmap.isNull())
        return region;
    const EdgeScale sx{scale ? double(controlSize.width()) / bitmap.width() : 1.0};
    const EdgeScale sy{scale ? double(controlSize.height()) / bitmap.height() : 1.0};
    const QRgb background = bitmap.pixel(0, 0);
    // The shape is the same set of pixels whether gathered by columns or by rows; rows in top to
    // bottom, left to right order let QRegion append each band instead of merging, which keeps
    // large pictures fast.
    for (int y = 0; y < bitmap.height(); ++y) {
        const int top = sy(y);
        const int bottom = sy(y + 1);
        int x = 0;
        while (x < bitmap.width()) {
            if (bitmap.pixel(x, y) == background) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < bitmap.width() && bitmap.pixel(x, y) != background)
                ++x;
            const int left = sx(first);
            const int right = sx(x);
            if (right > left && bottom > top)
                region += QRect(left, top, right - left, bottom - top);
        }
    }
    return region;
}
