/*
 * Lays out a frameless window in the shape of the splash picture, with three white labels centred
 * on it. Headline and status can change later, and each change centres the label anew. As there is
 * no title bar, the mouse handlers move the window themselves.
 */
#include "apps/main/ui/zv20main.h"

#include "apps/main/ui/zelvapictures.h"
#include "shared/model/zvbasic.h"
#include "shared/services/ui/bitmapregion.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

TMain::TMain(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Zelva"));
    setFixedSize(1000, 438);
    const QImage picture = splashPicture();
    auto* image = new QLabel(this);
    image->setPixmap(QPixmap::fromImage(picture));
    image->setGeometry(rect());
    setMask(bitmapregion(picture, size(), false));

    Label1 = new QLabel(QStringLiteral("Zelva for Windows "), this);
    QFont big = Label1->font();
    big.setPixelSize(32);
    big.setBold(true);
    big.setItalic(true);
    Label1->setFont(big);
    Label2 = new QLabel(TZVBasic::getversion(), this);
    Label3 = new QLabel(QStringLiteral("boot..."), this);
    for (QLabel* label : {Label1, Label2, Label3}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }
    Label1->move(0, 90);
    Label2->move(0, 160);
    Label3->move(0, 360);
    for (QLabel* label : {Label1, Label2, Label3})
        centre(label);
}

void TMain::centre(QLabel* label) {
    // The label takes the size of its text first, since x depends on its width: 300 pixels give
    // 500 - 150 = 350.
    label->adjustSize();
    label->move(width() / 2 - label->width() / 2, label->y());
}

void TMain::setHeadline(const QString& text) {
    Label1->setText(text);
    centre(Label1);
}

void TMain::setStatus(const QString& text) {
    Label3->setText(text);
    centre(Label3);
}

void TMain::mousePressEvent(QMouseEvent* event) {
    // Keeps the pointer's offset from the window corner: a press at (500, 300) on a window at
    // (400, 200) stores (100, 100), so dragging to (520, 310) moves the window to (420, 210).
    m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TMain::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_grab);
}
