#include "shared/render3d/labelpicture.h"

#include "shared/render3d/texturesize.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// 64 rows are more than the plate, 0.25 units high, covers on screen at the zooms the view is
// used at.
constexpr int labelRows = 64;
constexpr double plateAspect = 0.4 / 0.25;
// Every OpenGL 2 implementation takes textures this large; a very long name is squeezed in.
constexpr int largestLabelTexture = 2048;

QSize pictureSize(double plateUnits) {
    const int columns = std::max(1, int(std::lround(labelRows * plateAspect * plateUnits)));
    return textureSize(QSize(columns, labelRows), largestLabelTexture);
}

// Relative luminance of a colour as displays show it (sRGB).
double luminance(const GlColour& c) {
    const auto linear = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

} // namespace

QImage labelPicture(const QString& text, double plateUnits, bool striped) {
    QFont font;
    font.setPixelSize(labelRows);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int w = std::max(1, metrics.horizontalAdvance(text));
    const int h = metrics.height();
    const int layoutWidth = int(w * 1.1);
    const QSize size = pictureSize(plateUnits);
    QImage picture(size, QImage::Format_Grayscale8);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(double(size.width()) / layoutWidth, double(size.height()) / h);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(int((w * 1.1 - w) * 0.5), metrics.ascent(), text);
    if (striped) {
        const int stripe = int(h * 0.12);
        painter.fillRect(0, 0, layoutWidth, stripe, Qt::white);
        painter.fillRect(0, int(h * 0.88), layoutWidth, h - int(h * 0.88), Qt::white);
    }
    return picture;
}

GlColour labelTextColour(const GlColour& plate) {
    // Contrast of two colours: (lighter + 0.05) / (darker + 0.05); black gives
    // (L + 0.05) / 0.05, white 1.05 / (L + 0.05), and they are equal at L = 0.179.
    const double l = luminance(plate);
    return l > 0.179 ? GlColour{0, 0, 0, 1} : GlColour{1, 1, 1, 1};
}
