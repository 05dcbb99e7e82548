/*
 * Builds the password prompt in code and hands back two things: accept or reject as the result,
 * and the typed text in the public edit. Nothing is checked here. Each show centres the dialog and
 * starts the timer, which moves the focus into the edit half a second later.
 */
#include "shared/link/ui/passworddialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TPasswordDlg::TPasswordDlg(QWidget* parent)
    : QDialog(parent), Label1(new QLabel(QStringLiteral("Passwort eingeben:"), this)),
      Password(new QLineEdit(this)), OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Abbrechen"), this)), Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Passwortdialog"));
    setModal(true);
    // A dialog border: no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Label1->setObjectName(QStringLiteral("Label1"));
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(focusDelayMs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addLayout(buttons);
    // The width is at least 300 and the height stays as hinted: a hint of 240 x 110 becomes 300 x
    // 110.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // A QTimer repeats by default; left running, it would pull the focus back into the edit
        // every 500 ms.
        Timer1->stop();
        Password->setFocus();
    });
}

void TPasswordDlg::settext(int kind, const QString& text) {
    if (kind == 0)
        setWindowTitle(text);
    else if (kind == 1)
        Label1->setText(text);
}

void TPasswordDlg::showEvent(QShowEvent* event) {
    // move() places the top left corner, so half the dialog's size is taken off the centre of the
    // screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Timer1->start();
    QDialog::showEvent(event);
}
