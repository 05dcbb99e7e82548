/*
 * Paints small RGB pictures with QPainter, each on a fresh QImage, so the functions share no
 * changing state and can be called in any order. The pictures begin as a plain fill that the
 * shapes or text are drawn over, and a zone-state picture is just a word looked up by its number.
 */
#include "shared/render3d/defaultpictures.h"

#include <QFont>
#include <QPainter>

#include <array>

namespace defaultpictures {

QImage word(const QString& text) {
    QImage picture(128, 64, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font;
    // Up to five characters fit at 44 pixels, so ERROR is drawn large; AutoSetup and Freeze drop
    // to 24.
    font.setPixelSize(text.size() > 5 ? 24 : 44);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}

QImage zoneStateWord(int state) {
    static const std::array<const char*, 10> words{"Serv", "Stby", "AutoSetup", "ERROR", "Stop",
                                                   "Run",  "Boot", "Solv",      "Alarm", "Freeze"};
    // A state outside 0 to 9 makes at() throw std::out_of_range; a negative one becomes a huge
    // index first.
    return word(QString::fromLatin1(words.at(state)));
}

QImage panel() {
    // A display window above a row of keys.
    QImage picture(128, 64, QImage::Format_RGB888);
    picture.fill(QColor(220, 220, 220));
    QPainter painter(&picture);
    painter.fillRect(8, 6, 112, 26, QColor(40, 90, 40));
    for (int k = 0; k < 6; ++k)
        painter.fillRect(10 + k * 19, 40, 13, 16, QColor(60, 60, 60));
    return picture;
}

QImage blower(int variant) {
    QImage picture(64, 64, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(6, 6, 52, 52);
    painter.setBrush(variant >= 3 ? QColor(0, 0, 160) : QColor(60, 60, 60));
    // Fewer blades the lower the mode; variant 2 is the blower at rest.
    const int blades = variant == 2 ? 2 : 4;
    for (int b = 0; b < blades; ++b) {
        // Each blade must start from the unmoved painter, or the shifts and turns would add up.
        // Variant 1 turns its four by 45, 135, 225 and 315 degrees.
        painter.save();
        painter.translate(32, 32);
        painter.rotate(360.0 / blades * b + (variant % 2) * 45);
        painter.drawPie(-22, -22, 44, 44, 0, 30 * 16);
        painter.restore();
    }
    return picture;
}

QImage dashes() {
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 8, 4, QColor(90, 90, 90));
    return picture;
}

QImage black() {
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::black);
    return picture;
}

} // namespace defaultpictures
