#include "apps/tools/programmer/ui/handsetpictures.h"

#include "apps/tools/programmer/handsetkeys.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace handsetpictures {

namespace {

// Never drawn inside the body, so the window shape keeps exactly the body; black, so that the
// smoothed edge of the body blends into a dark rim rather than a coloured one.
const QColor outside(0x00, 0x00, 0x00);
const QColor shellLight(0x4B, 0x55, 0x63);
const QColor shellDark(0x22, 0x28, 0x31);
const QColor bezel(0x15, 0x19, 0x1F);
const QColor panel(0x36, 0x3E, 0x49);
const QColor keyFace(0xD9, 0xDE, 0xE5);
const QColor keyLit(0xFF, 0xB3, 0x1A);
const QColor keyText(0x1C, 0x22, 0x2B);

QRectF grown(const QRect& area, qreal by) { return QRectF(area).adjusted(-by, -by, by, by); }

void drawShell(QPainter& painter) {
    const QRectF shell(6, 4, windowSize.width() - 12, windowSize.height() - 8);
    QLinearGradient shade(shell.topLeft(), shell.topRight());
    shade.setColorAt(0, shellLight);
    shade.setColorAt(1, shellDark);
    painter.setPen(QPen(bezel, 3));
    painter.setBrush(shade);
    painter.drawRoundedRect(shell, 34, 34);
}

void drawPanels(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(bezel);
    painter.drawRoundedRect(grown(displayArea, 10), 8, 8);
    painter.setBrush(panel);
    painter.drawRoundedRect(grown(zoneLabelArea.united(trackbarArea).united(zoneEditArea), 6), 8,
                            8);
    QRadialGradient well(QRectF(keypadArea).center(), keypadArea.width() * 0.62);
    well.setColorAt(0, panel);
    well.setColorAt(1, bezel);
    painter.setBrush(well);
    painter.drawEllipse(grown(keypadArea, 14));
}

// A grille of slots below the keypad, where the hand-held unit has its buzzer.
void drawGrille(QPainter& painter) {
    painter.setPen(QPen(bezel, 4, Qt::SolidLine, Qt::RoundCap));
    const int top = keypadArea.bottom() + 34;
    for (int row = 0; row < 5; ++row) {
        const int y = top + row * 12;
        painter.drawLine(QPointF(120, y), QPointF(windowSize.width() - 120, y));
    }
}

QString keyCaption(handsetkeys::KeypadZone zone) {
    using handsetkeys::KeypadZone;
    switch (zone) {
    case KeypadZone::Up:
        return QStringLiteral("\u25B2");
    case KeypadZone::Down:
        return QStringLiteral("\u25BC");
    case KeypadZone::Left:
        return QStringLiteral("\u25C0");
    case KeypadZone::Right:
        return QStringLiteral("\u25B6");
    case KeypadZone::Enter:
        return QStringLiteral("ENTER");
    case KeypadZone::Escape:
        return QStringLiteral("ESC");
    case KeypadZone::None:
        break;
    }
    return {};
}

} // namespace

QImage body() {
    QImage picture(bodySize, QImage::Format_RGB32);
    picture.fill(outside);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in window pixels, so the panels meet the controls once the body is stretched.
    painter.scale(qreal(bodySize.width()) / windowSize.width(),
                  qreal(bodySize.height()) / windowSize.height());
    drawShell(painter);
    drawPanels(painter);
    drawGrille(painter);
    return picture;
}

QImage keypad(int litZone) {
    // Clear between the keys, so the keypad sits on the body's round well.
    QImage picture(keypadPictureSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in keypad pixels, the units of the hot zones.
    painter.scale(qreal(keypadPictureSize.width()) / keypadSize.width(),
                  qreal(keypadPictureSize.height()) / keypadSize.height());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    for (const handsetkeys::KeypadArea& area : handsetkeys::keypadAreas) {
        const QRectF key(
            QPointF(area.left, area.top),
            QPointF(std::min(area.right, keypadSize.width() - 1) + 1, area.bottom + 1));
        const bool lit = static_cast<int>(area.zone) == litZone;
        painter.setPen(QPen(shellDark, 1));
        painter.setBrush(lit ? keyLit : keyFace);
        painter.drawRoundedRect(key.adjusted(1, 1, -1, -1), 6, 6);
        const QString caption = keyCaption(area.zone);
        font.setPixelSize(caption.size() > 1 ? 11 : 16);
        painter.setFont(font);
        painter.setPen(keyText);
        painter.drawText(key, Qt::AlignCenter, caption);
    }
    return picture;
}

} // namespace handsetpictures
