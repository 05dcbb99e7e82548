/*
 * Paints the window's header picture in code and returns it as an image. cleanuppicture fills the
 * background first, then lays six sheets, the bin and a dashed line between them over it, while
 * drawSheet and drawBin work relative to the rectangle they get. The positions are fixed pixels
 * that fit together inside the picture size, so moving one part means checking its neighbours.
 */
#include "apps/tools/filemanager/ui/cleanuppicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int pictureWidth = 593;
constexpr int pictureHeight = 161;
constexpr int sheetCount = 6;

const QColor sky(0x1F, 0x4E, 0x8C);
const QColor paper(0xF4, 0xF6, 0xFA);
const QColor ink(0x7A, 0x8C, 0xA6);
const QColor binColour(0x3A, 0x3F, 0x47);

// One log sheet with its folded corner and a few lines of records.
void drawSheet(QPainter& painter, const QRectF& sheet) {
    const qreal fold = sheet.width() * 0.28;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(paper);
    painter.drawPath(outline);
    painter.drawLine(QPointF(sheet.right() - fold, sheet.top()),
                     QPointF(sheet.right() - fold, sheet.top() + fold));
    painter.drawLine(QPointF(sheet.right() - fold, sheet.top() + fold),
                     QPointF(sheet.right(), sheet.top() + fold));
    painter.setPen(QPen(ink, 2));
    for (int line = 0; line < 5; ++line) {
        // For a sheet of 54 x 90 the fold is 15.12, so the five lines lie 23.12 to 59.12 below its
        // top; a much shorter sheet would not hold them.
        const qreal y = sheet.top() + fold + 8 + line * 9;
        painter.drawLine(QPointF(sheet.left() + 8, y), QPointF(sheet.right() - 8, y));
    }
}

void drawBin(QPainter& painter, const QRectF& body) {
    QPainterPath bin;
    bin.moveTo(body.topLeft());
    bin.lineTo(body.topRight());
    bin.lineTo(body.right() - 10, body.bottom());
    bin.lineTo(body.left() + 10, body.bottom());
    bin.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(binColour);
    painter.drawPath(bin);
    // The lid and its handle lie above body, up to 22 pixels over its top, and the lid reaches 8
    // pixels beyond each side, so the caller must leave that room.
    painter.drawRoundedRect(QRectF(body.left() - 8, body.top() - 14, body.width() + 16, 10), 3, 3);
    painter.drawRoundedRect(QRectF(body.center().x() - 14, body.top() - 22, 28, 10), 3, 3);
    painter.setPen(QPen(QColor(0x8A, 0x93, 0xA0), 4, Qt::SolidLine, Qt::RoundCap));
    for (int rib = -1; rib <= 1; ++rib) {
        const qreal x = body.center().x() + rib * body.width() * 0.25;
        painter.drawLine(QPointF(x, body.top() + 12), QPointF(x, body.bottom() - 12));
    }
}

} // namespace

QImage cleanuppicture() {
    QImage picture(pictureWidth, pictureHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, pictureWidth, 0);
    background.setColorAt(0, sky);
    background.setColorAt(1, Qt::white);
    // A new QImage holds uninitialised pixels, so this fill must cover all of it before anything
    // else is drawn.
    painter.fillRect(picture.rect(), background);

    // The hours of the log, oldest on the left, sliding towards the bin.
    for (int n = 0; n < sheetCount; ++n) {
        // Sheets start 58 apart and are 54 wide, which leaves gaps of 4; the last spans 330 to
        // 384, short of the dashes that begin at 395.
        const QRectF sheet(40 + n * 58, 30 + (n % 2) * 6, 54, 90);
        drawSheet(painter, sheet);
    }
    drawBin(painter, QRectF(450, 52, 90, 96));

    painter.setPen(QPen(paper, 3, Qt::DashLine, Qt::RoundCap));
    painter.drawLine(QPointF(395, 80), QPointF(440, 80));
    return picture;
}
