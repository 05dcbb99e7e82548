/*
 * Paints the program's pictures at run time with QPainter. The splash and front-end pictures start
 * from a shared rounded body on the blue background and get the tube on top; the about picture
 * puts the same tube on plain white. The measures of the tube are derived from the rectangle
 * passed in, so one routine serves all sizes.
 */
#include "apps/main/ui/zelvapictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor background(0, 0, 255);

// A pneumatic tube running across the picture with a carrier in it.
void drawTube(QPainter& p, const QRectF& tube) {
    QLinearGradient shade(tube.topLeft(), tube.bottomLeft());
    shade.setColorAt(0, QColor(235, 240, 245));
    shade.setColorAt(0.5, QColor(160, 175, 190));
    shade.setColorAt(1, QColor(90, 105, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(tube, tube.height() / 2, tube.height() / 2);
    // The carrier starts at 55 percent of the tube's width and takes its size from the height: the
    // splash tube of 840 by 34 at (80, 300) gets one of 54.4 by 20.4 at (542, 306.8).
    const QRectF carrier(tube.left() + tube.width() * 0.55, tube.top() + tube.height() * 0.2,
                         tube.height() * 1.6, tube.height() * 0.6);
    p.setBrush(QColor(230, 120, 30));
    p.drawRoundedRect(carrier, carrier.height() / 2, carrier.height() / 2);
}

QImage body(QSize size, qreal radius, const QColor& top, const QColor& bottom) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    // Smoothing stays off so that the edge holds no pixels mixed from body and background; the
    // blue remains one exact color that can be cut away.
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(QPointF(2, 2), QSizeF(size) - QSizeF(4, 4)), radius, radius);
    return image;
}

} // namespace

QImage splashPicture() {
    QImage image = body({1000, 438}, 40, QColor(25, 60, 110), QColor(8, 22, 48));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawTube(p, QRectF(80, 300, 840, 34));
    return image;
}

QImage frontEndPicture() {
    QImage image = body({264, 153}, 18, QColor(30, 70, 125), QColor(10, 28, 58));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawTube(p, QRectF(18, 58, 228, 14));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(12, 12, 240, 36), Qt::AlignCenter, QStringLiteral("Zelva 2.0"));
    return image;
}

QImage aboutPicture() {
    QImage image(600, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawTube(p, QRectF(40, 60, 520, 26));
    return image;
}
