#include "apps/panel/ui/alertwindow.h"

#include "shared/services/ui/colorconvert.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int margin = 8;

} // namespace

TAlert::TAlert(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Alert"));
    setWindowTitle(QStringLiteral("Station Panel Alert"));
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(64);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    for (QLabel* label : {Label1, Label2}) {
        label->setFont(big);
        // A device's messages run longer than half a panel holds in this font: they break into
        // lines rather than run past the window's edges.
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    QFont bold = Button1->font();
    bold.setBold(true);
    Button1->setFont(bold);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    setAutoFillBackground(true);
}

void TAlert::showalert(const QRect& mainwindow, const QString& title, const QString& message,
                       TColor colour) {
    setGeometry(mainwindow.left() + mainwindow.width() / 4,
                mainwindow.top() + mainwindow.height() / 4, mainwindow.width() / 2,
                mainwindow.height() / 2);
    Label1->setText(title);
    Label2->setText(message);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(colour));
    setPalette(palette);
    centreLabels();
    show();
    raise();
}

void TAlert::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TAlert::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    centreLabels();
}

void TAlert::centreLabels() {
    const int top[] = {133, 248};
    int i = 0;
    const int labelWidth = width() - 2 * margin;
    for (QLabel* label : {Label1, Label2}) {
        label->resize(labelWidth, label->heightForWidth(labelWidth));
        label->move(width() / 2 - label->width() / 2,
                    std::min(top[i++], std::max(0, height() - 150)));
    }
    Button1->setGeometry(margin, height() - 48, width() - 2 * margin, 40);
}
