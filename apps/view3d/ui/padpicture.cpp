/*
 * Paints the pad into an image with plain QPainter shapes: first the body on the background
 * colour, then a button for each drawn zone, then the symbols on top. Positions come from the hot
 * zones through zoneRect, so a button lies where the pointer finds its zone. The lit argument
 * changes only the fill colour of a button, which leaves the outline the same in every picture.
 */
#include "apps/view3d/ui/padpicture.h"

#include "apps/view3d/padzones.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor background(255, 0, 255);
const QColor body(52, 60, 66);
const QColor button(36, 110, 52);
const QColor litButton(120, 220, 120);
const QColor symbol(235, 240, 235);

// The zone's rectangle drawn in by one pixel on each side, so neighbouring buttons keep a gap:
// left 10 and right 30 give x 11 and width 18. The zone must be one that pad::zoneInfo knows.
QRectF zoneRect(int zone) {
    const pad::HotZone* z = pad::zoneInfo(zone);
    return QRectF(z->left + 1, z->top + 1, z->right - z->left - 2, z->bottom - z->top - 2);
}

// Draws a triangle pointing up at 0 degrees. Qt turns clockwise for positive angles, so 90 points
// right, 180 down and -90 left.
void arrow(QPainter& p, QPointF centre, double size, double angleDegrees) {
    p.save();
    p.translate(centre);
    p.rotate(angleDegrees);
    p.drawPolygon(QPolygonF{{0, -size}, {size, size * 0.6}, {-size, size * 0.6}});
    p.restore();
}

} // namespace

QImage padPicture(int lit) {
    QImage image(pad::width, pad::height, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    // Smoothed edges would mix the body with the background, and those mixed pixels would match
    // neither colour when the window's shape is cut.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(6, 1, 221, 126), 18, 18);
    p.drawPath(outline);

    const auto fill = [&](int zone) {
        const bool on = lit == zone || (zone == 8 && lit == 9);
        p.setBrush(on ? litButton : button);
        p.drawRoundedRect(zoneRect(zone), 5, 5);
    };
    // Zone 9 has no button of its own; fill lights button 8 for it.
    for (int zone : {2, 3, 4, 5, 8, 1, 10, 6, 7, 11, 12})
        fill(zone);

    p.setBrush(symbol);
    const auto centreOf = [](int zone) { return zoneRect(zone).center(); };
    arrow(p, centreOf(2), 5, 0);
    arrow(p, centreOf(3), 6, -90);
    arrow(p, centreOf(4), 6, 90);
    arrow(p, centreOf(5) + QPointF(0, 3), 6, 180);
    arrow(p, centreOf(6), 6, 0);
    arrow(p, centreOf(7), 6, 180);
    p.setPen(QPen(symbol, 2.5));
    p.setBrush(Qt::NoBrush);
    const QPointF home = centreOf(8);
    p.drawPolyline(QPolygonF{home + QPointF(-7, 1), home + QPointF(0, -6), home + QPointF(7, 1)});
    p.drawRect(QRectF(home + QPointF(-5, 1), QSizeF(10, 6)));
    const QRectF close = zoneRect(1);
    p.drawLine(close.center() + QPointF(-3, -3), close.center() + QPointF(3, 3));
    p.drawLine(close.center() + QPointF(-3, 3), close.center() + QPointF(3, -3));
    const QPointF menu = centreOf(10);
    // Three bars at 5 pixels above the centre, on it and 5 below.
    for (int line = -1; line <= 1; ++line)
        p.drawLine(menu + QPointF(-8, 5 * line), menu + QPointF(8, 5 * line));
    const QPointF plus = centreOf(11);
    p.drawLine(plus + QPointF(-6, 0), plus + QPointF(6, 0));
    p.drawLine(plus + QPointF(0, -6), plus + QPointF(0, 6));
    const QPointF minus = centreOf(12);
    p.drawLine(minus + QPointF(-6, 0), minus + QPointF(6, 0));
    return image;
}
