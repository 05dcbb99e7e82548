#include "shared/render3d/labelpicture.h"

#include "shared/render3d/texturesize.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Text 64 pixels high makes textures of 64 rows: more than the plate, 0.25 units high, covers
// on screen at the zooms the view is used at, and a quarter of the pixels of twice that size,
// for one texture per device.
constexpr int labelFontPixels = 64;
// Every OpenGL 2 implementation takes textures this large; a very long name is squeezed in.
constexpr int largestLabelTexture = 2048;

} // namespace

QImage labelPicture(const QString& text, bool striped) {
    QFont font;
    font.setPixelSize(labelFontPixels);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int w = std::max(1, metrics.horizontalAdvance(text));
    const int h = metrics.height();
    const int layoutWidth = int(w * 1.1);
    const QSize size = textureSize(QSize(layoutWidth, h), largestLabelTexture);
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.scale(double(size.width()) / layoutWidth, double(size.height()) / h);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(int((w * 1.1 - w) * 0.5), metrics.ascent(), text);
    if (striped) {
        const int stripe = int(h * 0.12);
        painter.fillRect(0, 0, layoutWidth, stripe, Qt::black);
        painter.fillRect(0, int(h * 0.88), layoutWidth, h - int(h * 0.88), Qt::black);
    }
    return picture;
}
