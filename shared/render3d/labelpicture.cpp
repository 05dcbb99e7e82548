#include "shared/render3d/labelpicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

QImage labelPicture(const QString& text, bool striped) {
    QFont font;
    font.setPixelSize(128);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int w = std::max(1, metrics.horizontalAdvance(text));
    const int h = metrics.height();
    QImage picture(int(w * 1.1), h, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(int((w * 1.1 - w) * 0.5), metrics.ascent(), text);
    if (striped) {
        const int stripe = int(h * 0.12);
        painter.fillRect(0, 0, picture.width(), stripe, Qt::black);
        painter.fillRect(0, int(h * 0.88), picture.width(), h - int(h * 0.88), Qt::black);
    }
    return picture;
}
