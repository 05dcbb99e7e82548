/*
 * Runs the zone service dialog: each button click builds telegrams for the current device, sends
 * them at once and shows whether that worked. The device and zone state are copies set through
 * setdevice, which has to be called before a command is meant for a real device. The message label
 * is shared by all commands and holds the result of the latest one sent.
 */
#include "shared/ui/gfxpurge.h"

#include "shared/services/language.h"
#include "shared/services/ui/placementkeeper.h"
#include "shared/ui/devicecommands.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TGfxPurge::TGfxPurge(SendQueue& sends, QWidget* parent) : QDialog(parent), m_sends(sends) {
    setObjectName(QStringLiteral("GfxPurge"));
    m_placement = new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request);
    setWindowTitle(QStringLiteral("GfxPurge"));
    resize(534, 103);
    const auto button = [this](const QString& caption, bool large) {
        auto* b = new QPushButton(caption, this);
        // Without this, QDialog would let the Enter key press a button and so send a command to
        // the plant.
        b->setAutoDefault(false);
        if (large) {
            QFont font = b->font();
            font.setBold(true);
            font.setPointSize(font.pointSize() + 2);
            b->setFont(font);
            b->setMinimumHeight(40);
        }
        return b;
    };
    Button1 = button(QStringLiteral("Start Purge"), true);
    Button2 = button(QStringLiteral("Stop Zone after Job"), false);
    Button3 = button(QStringLiteral("Stop Zone NOW"), false);
    Button3->setEnabled(false);
    Button4 = button(QStringLiteral("Start Zone"), false);
    Button5 = button(QStringLiteral("AutonTest"), true);
    SendState = new QLabel(this);
    SendState->setStyleSheet(QStringLiteral("color: rgb(208, 0, 0)"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(Button1, 0, 0);
    layout->addWidget(Button5, 0, 1);
    layout->addWidget(Button2, 1, 0);
    layout->addWidget(Button3, 1, 1);
    layout->addWidget(Button4, 1, 2);
    layout->addWidget(SendState, 2, 0, 1, 3);
    connect(Button1, &QPushButton::clicked, this, &TGfxPurge::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TGfxPurge::Button5Click);
    // The button is captured by value, since the loop variable is gone when the click arrives.
    for (QPushButton* b : {Button2, Button3, Button4})
        connect(b, &QPushButton::clicked, this, [this, b] { Button2Click(b); });
}

void TGfxPurge::setdevice(const zvdevice& device, uint8_t zonestate) {
    m_device = device;
    m_zonestate = zonestate;
    // The same test guards autotest, so the button is enabled just when that command yields a
    // telegram.
    Button5->setEnabled(devicecommands::servicestate(zonestate));
}

// A success clears the text of an earlier failure.
void TGfxPurge::report(bool sent) { SendState->setText(sent ? QString() : langtext(995)); }

void TGfxPurge::Button1Click() {
    report(devicecommands::sendnow(m_sends, devicecommands::purge(m_device.devnr, m_zonestate)));
}

void TGfxPurge::Button5Click() {
    const std::vector<canmsg20> telegrams = devicecommands::autotest(m_device.devnr, m_zonestate);
    // An empty list would be reported as sent and wipe the message, though nothing went out.
    if (!telegrams.empty())
        report(devicecommands::sendnow(m_sends, telegrams));
}

void TGfxPurge::Button2Click(QPushButton* sender) {
    if (sender == Button2)
        report(devicecommands::sendnow(m_sends, {devicecommands::stopafterjob(m_device.devnr)}));
    else if (sender == Button4)
        report(devicecommands::sendnow(m_sends, {devicecommands::startzone(m_device.devnr)}));
}

void TGfxPurge::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A failure message from an earlier showing must not seem to belong to this one.
    SendState->clear();
}

// Accepting, rejecting and closing a visible dialog all end here, and the placement is saved
// before the base class hides the window.
void TGfxPurge::done(int result) {
    m_placement->save();
    QDialog::done(result);
}
