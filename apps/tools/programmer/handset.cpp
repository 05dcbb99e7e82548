/*
 * Runs the handset on two timers and a set of callbacks. A zone change stores the zone, announces
 * it and restarts the one-shot activation timer, whose timeout takes the same path as a key handed
 * in from outside. The repeating timer fetches the display image, then advances the tick that
 * paces the probes for the main program.
 */
#include "apps/tools/programmer/handset.h"

#include "apps/tools/programmer/handsetkeys.h"
#include "apps/tools/programmer/handsettelegram.h"
#include "apps/tools/programmer/handsetzone.h"

#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcHandset, "zelva.programmer")

constexpr uint8_t aliveCheckBit = 0x02;

} // namespace

// The watch takes its probe from m_links because the parameter has already been moved from;
// m_links must therefore stay declared before m_mainProgram.
Handset::Handset(const properties& settings, HandsetLinks links, QObject* parent)
    : QObject(parent), m_settings(settings), m_links(std::move(links)),
      m_mainProgram(m_links.frontendrunning) {
    m_refresh.setInterval(refreshInterval);
    m_activation.setInterval(activationDelay);
    m_activation.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &Handset::refresh);
    connect(&m_activation, &QTimer::timeout, this, &Handset::activationtimeout);
}

void Handset::start(int zone) {
    m_zone = handsetzone::clamp(zone);
    Q_EMIT zoneChanged(m_zone);
    m_activation.start();
    m_refresh.start();
}

void Handset::trackbarchanged(int position) {
    m_activation.stop();
    const int zone = handsetzone::atposition(position);
    if (zone == m_zone)
        return;
    m_zone = zone;
    Q_EMIT zoneChanged(m_zone);
    m_activation.start();
}

void Handset::sendkey(uint8_t code) {
    if (!m_links.sendcan) {
        ++m_unsent;
        qCWarning(lcHandset) << "Key" << code << "for zone" << m_zone
                             << "is not sent: there is no data folder. Keys lost:" << m_unsent;
        return;
    }
    canmsg20 telegram = keytelegram(static_cast<uint8_t>(m_zone), code);
    m_links.sendcan(telegram);
}

void Handset::activationtimeout() { sendkey(handsetkeys::activationKey); }

void Handset::refresh() {
    // Each refresh starts from a blank image, so a failed read shows an empty display and not the
    // previous one.
    progdisplay image{};
    image.zone = displayzone(m_settings, m_zone);
    if (m_links.readprog)
        m_links.readprog(image);
    m_display = image;
    m_shownTick = m_tick;
    Q_EMIT displayRefreshed();

    ++m_tick;
    // Bit 1 lets the checks through in pairs: ticks 2 and 3 go on, 4 and 5 return here.
    if ((m_tick & aliveCheckBit) == 0)
        return;
    Q_EMIT activityCheckDue();
    if (m_mainProgram.gone()) {
        m_refresh.stop();
        m_activation.stop();
        Q_EMIT mainProgramGone();
    }
}

HandsetCell Handset::cell(int row, int column) const {
    return handsetcell(m_display, row, column, m_shownTick);
}
