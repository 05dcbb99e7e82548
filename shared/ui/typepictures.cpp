/*
 * Draws the picture of a device type on a ground of 32 by 52 pixels. typepicture brings the index
 * into range, and draw looks up the type behind it and passes the painter to the routine for that
 * type; types without a routine of their own are drawn as stations. Later shapes cover earlier
 * ones, and pen, brush and font carry over between calls, so the order of the steps within a
 * routine matters.
 */
#include "shared/ui/typepictures.h"

#include "shared/link/devicetypes.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <initializer_list>
#include <utility>

namespace {

const QColor tubeColour(150, 155, 165);
const QColor tubeEdge(80, 85, 95);
const QColor outline(40, 40, 40);

// The carrier tube that leads into a device from above.
void tubeIn(QPainter& p, int bottom) {
    // The tube spans x = 13 to 19, centred on 16, the middle of the picture, and starts at the
    // upper edge; bottom is where the device's body begins.
    p.setPen(QPen(tubeEdge, 1));
    p.setBrush(tubeColour);
    p.drawRect(QRectF(13, 0, 6, bottom));
}

// Leaves its font and pen on the painter; the routines that use it call it last.
void label(QPainter& p, const QRectF& area, const QString& text, int pixels) {
    QFont font = p.font();
    // Set in pixels, so the text fits its area at any screen resolution.
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(outline);
    p.drawText(area, Qt::AlignCenter, text);
}

void drawBuilding(QPainter& p) {
    p.setPen(QPen(outline, 1));
    p.setBrush(QColor(200, 120, 90));
    QPolygonF roof;
    roof << QPointF(2, 22) << QPointF(16, 8) << QPointF(30, 22);
    p.drawPolygon(roof);
    p.setBrush(QColor(235, 225, 200));
    // The wall starts at y = 22, where the roof's lower edge lies.
    p.drawRect(QRectF(5, 22, 22, 24));
    p.setBrush(QColor(120, 170, 220));
    p.drawRect(QRectF(8, 26, 6, 6));
    p.drawRect(QRectF(18, 26, 6, 6));
    p.setBrush(QColor(130, 90, 60));
    p.drawRect(QRectF(13, 36, 6, 10));
}

void drawPlaceholder(QPainter& p) {
    p.setPen(QPen(tubeEdge, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(13, 0, 6, 30));
    p.setPen(QPen(QColor(170, 40, 40), 2));
    p.drawEllipse(QRectF(9, 30, 14, 14));
    // The stroke stays inside the ring: its ends are about 5.7 from the centre (16, 37), and the
    // radius is 7.
    p.drawLine(QPointF(12, 33), QPointF(20, 41));
}

// The product's name means turtle.
void drawRoot(QPainter& p) {
    // Feet and head come first, so that the shell drawn after them covers their inner ends.
    p.setPen(QPen(outline, 1));
    p.setBrush(QColor(90, 140, 60));
    p.drawEllipse(QRectF(4, 34, 6, 8));
    p.drawEllipse(QRectF(22, 34, 6, 8));
    p.drawEllipse(QRectF(12, 12, 8, 9));
    p.setBrush(QColor(150, 110, 50));
    p.drawEllipse(QRectF(5, 18, 22, 24));
    p.setPen(QPen(QColor(90, 60, 20), 1));
    p.drawLine(QPointF(16, 19), QPointF(16, 41));
    p.drawLine(QPointF(6, 30), QPointF(26, 30));
}

void drawCentralControl(QPainter& p) {
    p.setPen(QPen(outline, 1));
    p.setBrush(QColor(190, 195, 205));
    p.drawRect(QRectF(4, 8, 24, 38));
    p.setBrush(QColor(40, 60, 70));
    p.drawRect(QRectF(8, 12, 16, 8));
    const std::array<QColor, 3> leds{QColor(40, 200, 60), QColor(230, 190, 30),
                                     QColor(210, 40, 40)};
    for (size_t k = 0; k < leds.size(); ++k) {
        p.setBrush(leds[k]);
        // The lamps start at x = 8, 14 and 20 and are 4 wide, so the row ends at 24, flush with
        // the display above.
        p.drawEllipse(QRectF(8 + 6 * static_cast<double>(k), 24, 4, 4));
    }
    label(p, QRectF(4, 32, 24, 12), QStringLiteral("CC"), 9);
}

void drawZone(QPainter& p) {
    // The tube runs through the full height, unlike in the other routines, where it stops at the
    // body.
    tubeIn(p, 52);
    p.setPen(QPen(QColor(30, 90, 170), 3));
    // tubeIn has left its brush set; without this the ring would be filled and hide the tube's
    // edges inside it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 14, 22, 22));
    label(p, QRectF(0, 38, 32, 12), QStringLiteral("Z"), 10);
}

void drawBlower(QPainter& p) {
    tubeIn(p, 14);
    p.setPen(QPen(outline, 1));
    p.setBrush(QColor(220, 225, 235));
    p.drawEllipse(QRectF(4, 14, 24, 24));
    p.setBrush(QColor(60, 110, 170));
    // Draws one blade four times, a quarter turn apart, around the hub at (16, 26), the middle of
    // the housing. Save and restore start each blade from the plain coordinates; otherwise the
    // shifts and turns would add up and the blades would wander off.
    for (int blade = 0; blade < 4; ++blade) {
        p.save();
        p.translate(16, 26);
        p.rotate(90.0 * blade);
        QPainterPath path;
        path.moveTo(0, 0);
        path.quadTo(8, -2, 9, -8);
        path.quadTo(3, -6, 0, 0);
        p.drawPath(path);
        p.restore();
    }
}

// A diverter: the tube from above into a box, and one tube per output below it (`ends` gives
// where each output leaves the picture); a bridge diverter also passes straight through.
void drawDiverter(QPainter& p, std::initializer_list<double> ends, bool bridge) {
    tubeIn(p, 16);
    p.setPen(QPen(outline, 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(6, 16, 20, 12));
    for (const auto& [colour, width] : {std::pair{tubeEdge, 5}, std::pair{tubeColour, 3}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        // Without a bridge the outputs fan out from (16, 28) below the box; with one, each starts
        // at its own end's x and runs straight down.
        for (double end : ends)
            p.drawLine(QPointF(bridge ? end : 16, 28), QPointF(end, 50));
    }
}

// A station type not listed here gets the default colour, so a new one still draws without an
// entry.
QColor stationColour(uint8_t typ) {
    switch (typ) {
    case devicetypes::station35:
    case devicetypes::station36:
    case devicetypes::station37:
    case devicetypes::station39:
        return {150, 190, 235}; // tube stations
    case devicetypes::carousel38:
    case devicetypes::carousel48:
        return {200, 230, 170}; // buffers
    case devicetypes::station45:
    case devicetypes::station46:
    case devicetypes::station47:
    case devicetypes::station49:
    case devicetypes::station50:
        return {235, 200, 225};
    default:
        return {235, 235, 215};
    }
}

// A station: the tube from above into its housing with a display, and its type code.
void drawStation(QPainter& p, uint8_t typ) {
    tubeIn(p, 10);
    p.setPen(QPen(outline, 1));
    p.setBrush(stationColour(typ));
    p.drawRoundedRect(QRectF(3, 10, 26, 40), 3, 3);
    p.setBrush(QColor(40, 70, 60));
    p.drawRect(QRectF(7, 14, 18, 8));
    // The carousels get three lines at y = 26, 29 and 32, between the display, which ends at 22,
    // and the type code's area from 34.
    if (typ == devicetypes::carousel38 || typ == devicetypes::carousel48) {
        p.setPen(QPen(tubeEdge, 1));
        for (int k = 0; k < 3; ++k)
            p.drawLine(QPointF(7, 26 + 3 * k), QPointF(25, 26 + 3 * k));
    }
    label(p, QRectF(3, 34, 26, 14), QString::number(typ), 10);
}

QImage draw(int image) {
    QImage picture(typePictureSize, QImage::Format_ARGB32_Premultiplied);
    // The pixels of a new QImage are undefined, so the ground has to be cleared before painting.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The choice goes by device type, not by picture index, so reordering the picture table needs
    // no change here.
    const uint8_t typ = devicetypes::imagetype(image);
    switch (typ) {
    case devicetypes::building:
        drawBuilding(p);
        break;
    case devicetypes::placeholder:
        drawPlaceholder(p);
        break;
    case devicetypes::root:
        drawRoot(p);
        break;
    case devicetypes::centralControl:
        drawCentralControl(p);
        break;
    case devicetypes::zone:
        drawZone(p);
        break;
    case devicetypes::blower:
        drawBlower(p);
        break;
    case devicetypes::bridgeDiverter:
        drawDiverter(p, {9, 23}, true);
        break;
    case devicetypes::yDiverter:
        drawDiverter(p, {5, 27}, false);
        break;
    case devicetypes::twoWayDiverter:
        // One output straight below the tube at 16, the other to the right at 27; the Y form above
        // has both off the middle.
        drawDiverter(p, {16, 27}, false);
        break;
    case devicetypes::threeWayDiverter:
        drawDiverter(p, {5, 16, 27}, false);
        break;
    default:
        // Also takes any type not named above, showing its number on the housing.
        drawStation(p, typ);
        break;
    }
    return picture;
}

} // namespace

QImage typepicture(int image) {
    // Checked before draw, which passes the index to imagetype as it is.
    if (image < 0 || image >= devicetypes::imageCount)
        image = 0;
    return draw(image);
}
