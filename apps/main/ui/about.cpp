/*
 * Builds a fixed-size dialog once and fills in its texts each time it is shown. The constructor
 * creates the controls with only their vertical places settled; showEvent then fetches the
 * wording, sizes the labels to it and centres the controls. The button closes the dialog with
 * accept.
 */
#include "apps/main/ui/about.h"

#include "apps/main/ui/zelvapictures.h"
#include "shared/model/zvbasic.h"
#include "shared/services/language.h"

#include <QLabel>
#include <QPushButton>

namespace {

enum AboutText : int { headlineText = 1, okText = 11, aboutText = 51 };

} // namespace

TAbout::TAbout(TLanguage& language, QWidget* parent) : QDialog(parent), m_language(language) {
    setObjectName(QStringLiteral("About"));
    setFixedSize(634, 313);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    Image1 = new QLabel(this);
    Image1->setPixmap(QPixmap::fromImage(aboutPicture()));
    Image1->setGeometry(0, 10, 600, 140);
    Label1 = new QLabel(this);
    QFont big = Label1->font();
    big.setPixelSize(24);
    big.setBold(true);
    Label1->setFont(big);
    Label1->move(0, 160);
    Label2 = new QLabel(this);
    Label2->move(0, 200);
    Label3 = new QLabel(this);
    Label3->move(0, 225);
    Button1 = new QPushButton(this);
    Button1->setGeometry(0, 265, 90, 30);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Changes the horizontal place only. With integer halves, the 90 wide button in the 634 wide
// window lands at 317 - 45 = 272.
void TAbout::centre(QWidget* control) {
    control->move(width() / 2 - control->width() / 2, control->y());
}

void TAbout::showEvent(QShowEvent* event) {
    Button1->setText(m_language.gettext(okText));
    setWindowTitle(m_language.gettext(aboutText));
    Label1->setText(m_language.gettext(headlineText));
    Label2->setText(TZVBasic::getversion());
    Label3->setText(QStringLiteral("Copyright ") + TZVBasic::getcopyright());
    // centre reads each control's width, so the labels must take the size of their new texts
    // before the loop below places them.
    for (QLabel* label : {Label1, Label2, Label3})
        label->adjustSize();
    for (QWidget* control : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Label1),
                             static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                             static_cast<QWidget*>(Image1)})
        centre(control);
    QDialog::showEvent(event);
}
