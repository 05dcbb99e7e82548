/*
 * Ties a small fixed-size window to a countdown object that it only references. The countdown's
 * text signal feeds the label, while the button and the window's close both end in its abort. Its
 * finished signal closes the window in turn. The countdown is activated on show rather than on
 * construction, which leaves a caller time to replace the message shower first.
 */
#include "apps/tools/relaunch/ui/relaunchmain.h"

#include "apps/tools/relaunch/relaunchcountdown.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {

constexpr int labelLeft = 16;
constexpr int labelTop = 14;
constexpr int labelPixels = 21;
constexpr int buttonWidth = 75;
constexpr int buttonHeight = 25;
constexpr int buttonTop = 62;

} // namespace

// The countdown must outlive the window, because closeEvent still calls it.
TRelaunchMain::TRelaunchMain(RelaunchCountdown& countdown, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Label1(new QLabel(this)), Button1(new QPushButton(this)), m_countdown(countdown),
      m_showMessage([this](const QString& text) {
          QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text,
                          QMessageBox::Ok, this);
          box.exec();
      }) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Zelva Relaunch"));
    setFixedSize(clientWidth, clientHeight);

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(labelPixels);
    Label1->setFont(font);
    Label1->setText(RelaunchCountdown::countdowntext(RelaunchCountdown::startCount));
    Label1->move(labelLeft, labelTop);
    Label1->resize(clientWidth - 2 * labelLeft, labelPixels + 10);

    Button1->setText(QStringLiteral("Abort"));
    // Centres the button: (339 - 75) / 2 puts its left edge at 132.
    Button1->setGeometry((clientWidth - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight);

    connect(Button1, &QPushButton::clicked, &m_countdown, &RelaunchCountdown::abort);
    connect(&m_countdown, &RelaunchCountdown::textChanged, Label1, &QLabel::setText);
    // The lambda looks up m_showMessage when the signal arrives, so a shower set after
    // construction is the one used.
    connect(&m_countdown, &RelaunchCountdown::startFailed, this,
            [this](const QString& message) { m_showMessage(message); });
    // Queued, so that an abort from the window's own close does not close it from inside.
    connect(&m_countdown, &RelaunchCountdown::finished, this, &QWidget::close,
            Qt::QueuedConnection);
}

void TRelaunchMain::setMessageShower(std::function<void(const QString&)> show) {
    m_showMessage = std::move(show);
}

// Runs on each show event, so hiding and showing the window again activates the countdown once
// more.
void TRelaunchMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_countdown.activate();
}

// The close that follows finished also passes through here, so abort has to bear a call after the
// countdown has ended.
void TRelaunchMain::closeEvent(QCloseEvent* event) {
    m_countdown.abort();
    event->accept();
}
