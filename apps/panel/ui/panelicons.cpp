/*
 * Draws the panel's icons with QPainter, so no image files are needed. The small helpers draw
 * shapes onto a painter handed in, and the public functions put them together on transparent
 * pixmaps. The two icon lists are used by position, which makes the order of their entries part of
 * the interface. The coordinates are fixed pixels, except in checkbox and repeatglyph, which scale
 * with the size asked for.
 */
#include "apps/panel/ui/panelicons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A new QPixmap has undefined contents, so it has to be filled before anything is drawn on it.
QPixmap blank(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

void circle(QPainter& p, const QColor& fill, const QRectF& r) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill);
    p.drawEllipse(r);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // The line runs backwards from the tip, because setLength and setAngle keep the first point
    // fixed. Both head strokes therefore start at the tip, 10 pixels long and 30 degrees to either
    // side. For an arrow from (6, 14) to (42, 14) they end near (33, 9) and (33, 19).
    const QLineF line(to, from);
    QLineF head1 = line;
    head1.setLength(10);
    head1.setAngle(line.angle() + 30);
    QLineF head2 = line;
    head2.setLength(10);
    head2.setAngle(line.angle() - 30);
    p.drawLine(head1);
    p.drawLine(head2);
}

// Runs from the middle of the left edge down to the bottom and up to the top right corner. The
// rectangle (20, 9, 12, 10) gives the points (20, 14), (24, 19) and (32, 9).
void tick(QPainter& p, const QRectF& r, const QColor& colour) {
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.center().x() - 2, r.bottom()));
    p.drawLine(QPointF(r.center().x() - 2, r.bottom()), r.topRight());
}

} // namespace

// The position in the result is the status index that TMain looks up, so a new icon belongs at the
// end and the loop's count has to grow with it.
std::vector<QPixmap> statusicons() {
    std::vector<QPixmap> icons;
    // The ball's centre is (26, 14); the crosses, ticks and the exclamation mark below are placed
    // around that point.
    const QRectF ball(16, 4, 20, 20);
    for (int i = 0; i < 8; ++i) {
        QPixmap pix = blank(48, 28);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        switch (i) {
        case 0: // cancellation asked for
            circle(p, QColor(220, 0, 0), ball);
            p.setPen(QPen(Qt::white, 3));
            p.drawLine(QPointF(20, 8), QPointF(32, 20));
            p.drawLine(QPointF(32, 8), QPointF(20, 20));
            break;
        case 1: // handled
            circle(p, QColor(160, 160, 160), ball);
            tick(p, QRectF(20, 9, 12, 10), Qt::white);
            break;
        case 2: // running
            arrow(p, QPointF(6, 14), QPointF(42, 14), QColor(0, 90, 200));
            break;
        case 3: // finished
            circle(p, QColor(0, 160, 0), ball);
            break;
        case 4: // arrived
            circle(p, QColor(0, 160, 0), ball);
            tick(p, QRectF(20, 9, 12, 10), Qt::white);
            break;
        case 5: // arrived elsewhere
            circle(p, QColor(255, 160, 0), ball);
            tick(p, QRectF(20, 9, 12, 10), Qt::black);
            break;
        case 6: // ended without arrival
            circle(p, QColor(255, 160, 0), ball);
            p.setPen(QPen(Qt::black, 3));
            p.drawLine(QPointF(26, 8), QPointF(26, 17));
            p.drawPoint(QPointF(26, 21));
            break;
        default: // confirmed automatically
            circle(p, QColor(0, 120, 255), ball);
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("Sans"), 9, QFont::Bold));
            p.drawText(ball, Qt::AlignCenter, QStringLiteral("A"));
            break;
        }
        icons.push_back(pix);
    }
    return icons;
}

std::vector<QPixmap> kindicons() {
    // Labels and colours are matched by position, and the loop's 11 has to fit both arrays. Entry
    // 0, the question mark, is grey.
    static const char* const labels[] = {"?",   "16",  "17",  "18",  "19", "129",
                                         "130", "131", "132", "134", "20"};
    static const QColor colours[] = {Qt::gray,
                                     QColor(0, 120, 200),
                                     QColor(0, 150, 120),
                                     QColor(200, 120, 0),
                                     QColor(120, 0, 200),
                                     QColor(0, 100, 0),
                                     QColor(100, 100, 0),
                                     QColor(0, 100, 100),
                                     QColor(100, 0, 100),
                                     QColor(150, 50, 50),
                                     QColor(50, 50, 150)};
    std::vector<QPixmap> icons;
    for (int i = 0; i < 11; ++i) {
        QPixmap pix = blank(50, 40);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        // A carrier: a capsule with the kind's number on it.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(colours[i]);
        p.drawRoundedRect(QRectF(4, 10, 42, 20), 10, 10);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Sans"), 9, QFont::Bold));
        p.drawText(QRectF(4, 10, 42, 20), Qt::AlignCenter, QString::fromLatin1(labels[i]));
        icons.push_back(pix);
    }
    return icons;
}

// Sizes below 12 are raised to 12, because the inner frames are set in by fixed margins and would
// otherwise shrink to nothing.
QPixmap checkbox(int s, bool ticked) {
    s = std::max(s, 12);
    // One pixel more than s, as the drawing uses coordinates up to s itself. For s = 38 the pixmap
    // is 39 by 39.
    QPixmap pix(s + 1, s + 1);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.fillRect(QRect(QPoint(1, 1), QPoint(s, s)), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(QRect(QPoint(5, 5), QPoint(s - 4, s - 4)));
    p.drawRect(QRect(QPoint(6, 6), QPoint(s - 4, s - 4)));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(QRect(QPoint(7, 7), QPoint(s - 3, s - 3)));
    if (ticked) {
        // The grey stroke lies two pixels further right and is drawn first, so it looks like a
        // shadow under the black tick. For s = 38 the black one runs through (7, 19), (19, 35) and
        // (38, 1).
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 3));
        p.drawPolyline(QPolygon({QPoint(9, s / 2), QPoint(s / 2 + 2, s - 3), QPoint(s + 2, 1)}));
        p.setPen(QPen(Qt::black, 3));
        p.drawPolyline(QPolygon({QPoint(7, s / 2), QPoint(s / 2, s - 3), QPoint(s, 1)}));
    }
    return pix;
}

QPixmap repeatglyph(int size) {
    size = std::max(size, 12);
    QPixmap pix = blank(size, size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 90, 200), 3));
    const QRectF r(4, 4, size - 8, size - 8);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // starts at 30 degrees and sweeps 300, which leaves a gap of 60 degrees on the right.
    p.drawArc(r, 30 * 16, 300 * 16);
    p.setBrush(QColor(0, 90, 200));
    QPainterPath head;
    // A quarter of the height above the centre is the level of the arc's start, as the sine of 30
    // degrees is one half. For size 40 the point is (36, 12), and the head is drawn around it.
    const QPointF tip(r.right(), r.center().y() - r.height() / 4);
    head.moveTo(tip + QPointF(4, -6));
    head.lineTo(tip + QPointF(-6, -4));
    head.lineTo(tip + QPointF(2, 4));
    head.closeSubpath();
    p.drawPath(head);
    return pix;
}

QPixmap headerpicture(int column) {
    QPixmap pix = blank(40, 40);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    switch (column) {
    case 22:
        return repeatglyph(40);
    case 23:
        p.setPen(QPen(QColor(200, 0, 0), 4));
        p.drawLine(10, 10, 30, 30);
        p.drawLine(30, 10, 10, 30);
        break;
    case 24:
        return checkbox(33, true);
    case 25: // a clock
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 28, 28));
        p.drawLine(20, 20, 20, 10);
        p.drawLine(20, 20, 28, 20);
        break;
    default: // an hourglass
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(QColor(230, 200, 120));
        // The corners are listed crosswise, so the outline crosses itself at (20, 20) and forms
        // two triangles that meet there.
        p.drawPolygon(QPolygon({QPoint(10, 6), QPoint(30, 6), QPoint(10, 34), QPoint(30, 34)}));
        break;
    }
    return pix;
}
