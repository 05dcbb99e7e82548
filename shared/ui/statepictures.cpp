/*
 * Paints the state pictures and the marks with QPainter, a new image on each call. statepicture
 * splits the index range into bands and hands the offset within a band to the helper for that
 * shape; the bands have to agree with the numbers that pictureindex in statepicture.cpp gives out.
 * Pen and brush stay on the painter from one helper to the next, so each helper sets what it needs
 * before it draws.
 */
#include "shared/ui/statepictures.h"

#include "shared/ui/statepicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace statepictures {

namespace {

const QColor tubeGrey(150, 150, 150);
const QColor tubeDark(90, 90, 90);
const QColor stateGreen(0, 176, 0);
const QColor stateRed(208, 0, 0);
const QColor stateYellow(255, 200, 0);
const QColor carrierBlue(40, 90, 200);

QImage blank(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, leftovers would show around the
    // shapes.
    image.fill(Qt::transparent);
    return image;
}

// Leaves its dark pen and grey brush on the painter, so callers set their own before drawing on.
void tube(QPainter& p, int x, int y, int w, int h) {
    p.setPen(QPen(tubeDark, 1));
    p.setBrush(tubeGrey);
    p.drawRect(x, y, w, h);
}

// A vertical tube with a gate bar across it: open, closed or moving.
void gate(QPainter& p, int state) {
    tube(p, 24, 4, 16, 56);
    // The order is that of the states, 0 to 2, and so of pictures 3 to 5.
    const QColor colours[] = {stateGreen, stateRed, stateYellow};
    p.setPen(Qt::NoPen);
    p.setBrush(colours[state % 3]);
    p.drawRect(14, 28, 36, 8);
}

// A tube with a flap turned to one of three positions.
void flap(QPainter& p, int position) {
    tube(p, 24, 4, 16, 56);
    p.setPen(QPen(stateRed, 4, Qt::SolidLine, Qt::RoundCap));
    // Positions 0, 1 and 2 become -45, 0 and 45 degrees from upright. Since y grows downwards,
    // sine goes to x and the cosine is subtracted from y: position 2 ends near (44.7, 19.3), up
    // and to the right.
    const double angle = (position - 1) * 45.0 * std::numbers::pi / 180.0;
    p.drawLine(QPointF(32, 32), QPointF(32 + 18 * std::sin(angle), 32 - 18 * std::cos(angle)));
}

// A diverter: a trunk below and up to three branches, the set one green.
void diverter(QPainter& p, int position, bool threeWay) {
    tube(p, 26, 40, 12, 22);
    const int branches = threeWay ? 3 : 2;
    for (int b = 0; b < branches; ++b) {
        // Three branches stand at -40, 0 and 40 degrees, two at -30 and 30, measured from upright
        // as in flap.
        const double angle =
            (threeWay ? (b - 1) * 40.0 : (b == 0 ? -30.0 : 30.0)) * std::numbers::pi / 180.0;
        p.setPen(QPen(b == position ? stateGreen : tubeGrey, 10, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(32, 42), QPointF(32 + 30 * std::sin(angle), 42 - 34 * std::cos(angle)));
    }
}

// A carrier on a track at one of several stops.
void carrier(QPainter& p, int stop, int stops) {
    p.setPen(QPen(tubeDark, 2));
    p.drawLine(6, 44, 58, 44);
    // Spreads the stops over 48 pixels from x = 8 to 56. Five stops fall on 8, 20, 32, 44 and 56;
    // with six the step is 9.6, and multiplying before dividing still puts the last on 56. The max
    // keeps a single stop from dividing by zero.
    for (int s = 0; s < stops; ++s)
        p.drawLine(8 + s * 48 / std::max(stops - 1, 1), 40, 8 + s * 48 / std::max(stops - 1, 1),
                   48);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(carrierBlue);
    // The same formula as for the marks, so the carrier, 14 wide and shifted by 7, is centred on
    // its stop.
    const int x = 8 + stop * 48 / std::max(stops - 1, 1);
    p.drawRoundedRect(QRectF(x - 7, 22, 14, 20), 4, 4);
}

// A cylinder, retracted or extended.
void cylinder(QPainter& p, bool extended) {
    p.setPen(QPen(tubeDark, 1));
    p.setBrush(tubeGrey);
    p.drawRect(8, 24, 28, 16);
    p.setBrush(extended ? stateGreen : tubeDark);
    p.drawRect(36, 29, extended ? 22 : 6, 6);
}

// Two tubes side by side, one of them connected.
void tubepair(QPainter& p, bool second) {
    tube(p, 12, 4, 14, 56);
    tube(p, 38, 4, 14, 56);
    p.setPen(Qt::NoPen);
    p.setBrush(stateGreen);
    // Covers the middle of one tube exactly in width, so that tube looks filled there.
    p.drawRect(second ? 38 : 12, 26, 14, 12);
}

// An on/off state: a lamp green when on.
void lamp(QPainter& p, bool on, int shape) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(on ? stateGreen : QColor(200, 200, 200));
    // Shape 0 is a circle, 1 a square and anything else a diamond.
    if (shape == 0)
        p.drawEllipse(QPointF(32, 32), 18, 18);
    else if (shape == 1)
        p.drawRect(14, 14, 36, 36);
    else
        p.drawPolygon(
            QPolygonF({QPointF(32, 10), QPointF(54, 32), QPointF(32, 54), QPointF(10, 32)}));
}

// Sixteen dots where the pointer can end, radius 19 around (31, 31), clockwise from the bottom: k
// = 4 gives (12, 31), the same point as pointerPositions[4]. The pointer itself is not part of
// this picture.
void ring(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(stateGreen);
    for (int k = 0; k < 16; ++k) {
        const double angle = k * 2 * std::numbers::pi / 16;
        p.drawEllipse(QPointF(31 - 19 * std::sin(angle), 31 + 19 * std::cos(angle)), 3, 3);
    }
}

void doubleArrow(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(stateGreen);
    // The points run from the left tip along the upper edge to the right tip and back below;
    // drawPolygon joins them in this order and closes the outline.
    p.drawPolygon(QPolygonF({QPointF(4, 32), QPointF(18, 18), QPointF(18, 26), QPointF(46, 26),
                             QPointF(46, 18), QPointF(60, 32), QPointF(46, 46), QPointF(46, 38),
                             QPointF(18, 38), QPointF(18, 46)}));
}

void warning(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(stateRed);
    p.drawPolygon(QPolygonF({QPointF(32, 6), QPointF(60, 56), QPointF(4, 56)}));
    // The round cap also shapes the point below, which becomes a round dot 5 pixels across.
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(32, 24, 32, 40);
    p.drawPoint(32, 49);
}

void question(QPainter& p) {
    QFont font = p.font();
    // A pixel size ties the character to the 64-pixel picture; a point size would vary with the
    // resolution.
    font.setPixelSize(48);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QPen(stateYellow));
    p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

QImage statepicture(int index) {
    QImage image = blank(statepicture::pictureSize);
    // An index with invalidBit set, and noPicture too, lies beyond pictureCount and so comes back
    // fully transparent.
    if (index < 0 || index >= statepicture::pictureCount)
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each test relies on the ones before it, so the bands must stay in rising order. Lamps 30 to
    // 37 come in pairs, off then on, with the shape changing per pair: 33 has offset 3, so it is
    // on and a square, while 36 and 37 return to the circle.
    if (index == 0)
        doubleArrow(p);
    else if (index == 1)
        warning(p);
    else if (index == 2)
        question(p);
    else if (index <= 5)
        gate(p, index - 3);
    else if (index <= 8)
        flap(p, index - 6);
    else if (index <= 11)
        diverter(p, index - 9, false);
    else if (index <= 14)
        diverter(p, index - 12, true);
    else if (index <= 19)
        carrier(p, index - 15, 5);
    else if (index <= 21)
        cylinder(p, index == 21);
    else if (index <= 27)
        carrier(p, index - 22, 6);
    else if (index <= 29)
        tubepair(p, index == 29);
    else if (index <= 37)
        lamp(p, (index - 30) % 2 == 1, (index - 30) / 2 % 3);
    else if (index == 38)
        cylinder(p, true);
    else if (index == 39)
        ring(p);
    else
        lamp(p, index == 41, 2);
    return image;
}

QImage mark(Mark which) {
    QImage image = blank(25);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    switch (which) {
    case Mark::InputOff:
    case Mark::InputOn:
        p.setBrush(which == Mark::InputOn ? QColor(0, 200, 0) : QColor(170, 170, 170));
        // The picture is 25 pixels wide, so its middle lies at 12.5.
        p.drawPolygon(
            QPolygonF({QPointF(12.5, 2), QPointF(23, 12.5), QPointF(12.5, 23), QPointF(2, 12.5)}));
        break;
    case Mark::FlagOff:
    case Mark::FlagOn: {
        const bool on = which == Mark::FlagOn;
        p.drawLine(5, 2, 5, 23);
        p.setBrush(on ? QColor(255, 220, 0) : QColor(170, 170, 170));
        // A raised flag waves at the top of its pole; a lowered one hangs at the bottom.
        const double top = on ? 2 : 13;
        // The flag is 9 high: raised it spans 2 to 11, lowered 13 to 22, both within the pole's 2
        // to 23.
        p.drawPolygon(QPolygonF({QPointF(5, top), QPointF(22, top + 4), QPointF(5, top + 9)}));
        break;
    }
    }
    return image;
}

} // namespace statepictures
