/*
 * Runs the periodic check of the lines. poll() starts a pass when it is due; the pass gives each
 * line one step of its cycle and then settles the alert and the front window from the combined
 * result. Between passes the receive path and the send path only leave marks in the line's watch
 * state, which the next pass acts on.
 */
#include "apps/gateway/portwatchdog.h"

#include "apps/gateway/portslog.h"

#include <utility>

PortWatchdog::PortWatchdog(const PortTable& table, PortSwitch& ports, WatchdogHost& host,
                           TickClock clock)
    : m_table(table), m_ports(ports), m_host(host), m_clock(std::move(clock)),
      m_count(table.count()) {}

void PortWatchdog::start() {
    m_watch.fill(PortWatch{});
    m_quietPasses = 0;
    m_started = true;
    m_next = m_clock() + firstPassDelay;
}

bool PortWatchdog::poll() {
    if (!m_started || m_clock() < m_next)
        return false;
    ComWDTimer();
    return true;
}

void PortWatchdog::ComWDTimer() {
    bool quiet = true;
    bool alert = false;
    // A trusted line that is skipped leaves quiet as it is, so a pass that skips them all counts
    // as quiet.
    for (int k = 0; k < m_count; ++k) {
        if (!watchport(k, quiet))
            continue;
        alert = true;
        qCWarning(lcGatewayPorts).noquote()
            << QStringLiteral("No data on %1line %2 after %3 closes.")
                   .arg(m_table.portLabel(portAt(k)))
                   .arg(k)
                   .arg(m_watch[k].closes);
    }

    if (alert) {
        ++m_alertPasses;
        m_host.showalert(true);
    }
    if (quiet) {
        // Compares the count before this pass: 0, 1 and 2 only count up, and 3, the fourth quiet
        // pass, closes both windows.
        const uint8_t old = m_quietPasses++;
        if (old >= quietPassesKept) {
            m_host.showFront(false);
            m_host.showalert(false);
            m_quietPasses = 0;
        }
    } else if (!m_host.frontVisible()) {
        m_host.showFront(true);
    }
    // Measured from now, not from the missed due time: a program held up for a while gets one
    // pass, not a burst of them.
    m_next = m_clock() + passInterval;
    m_host.showportstate();
}

bool PortWatchdog::watchport(int k, bool& quiet) {
    PortWatch& w = m_watch[k];
    const PortIndex port = portAt(k);
    // Losing trust makes the threshold 0, so a given-up line is looked at in this pass instead of
    // waiting out its skipped ones.
    if (w.reopen) {
        w.trusted = false;
        w.reopen = false;
    }
    const uint8_t threshold = w.trusted ? trustedSkipPasses : 0;
    // Trust resets skip to 0, so the old values 0 to 29 return below and the 31st pass looks. For
    // other lines the count may wrap, as their threshold is 0.
    const uint8_t old = w.skip++;
    if (old < threshold)
        return false;

    // Taken before this pass can count a close: the third close raises the alert only at the next
    // pass.
    const bool deadLine = w.closes >= closesBeforeAlert;
    if (!m_ports.isportopen(port)) {
        // The result is not needed: a line that stays closed is untrusted and is tried again at
        // the next pass.
        m_ports.openport(port);
        w.probe = false;
        w.dataReceived = false;
        w.trusted = false;
        quiet = false;
        return deadLine;
    }
    if (w.dataReceived) {
        w.probe = false;
        w.dataReceived = false;
        w.trusted = true;
        w.skip = 0;
        w.closes = 0;
        return false;
    }
    quiet = false;
    if (!w.probe) {
        m_host.sendprobe(m_table.portZone(port));
        w.probe = true;
        w.trusted = false;
        return deadLine;
    }
    // After three closes the pass leaves an open line open, so that text can still arrive and
    // reset the count.
    if (!deadLine) {
        m_ports.closeport(port);
        countClose(w);
    }
    w.probe = true;
    w.trusted = false;
    return deadLine;
}

void PortWatchdog::notedata(PortIndex port) {
    if (portNumber(port) < m_count)
        m_watch[portNumber(port)].dataReceived = true;
}

void PortWatchdog::echogiveup(PortIndex port) {
    if (portNumber(port) >= m_count)
        return;
    PortWatch& w = m_watch[portNumber(port)];
    w.reopen = true;
    // Text from before the close must not pass for a sign of life, which would set closes back to
    // 0.
    w.dataReceived = false;
    countClose(w);
}

void PortWatchdog::countClose(PortWatch& w) {
    // Give-ups may go on long after the alert; the count stays at its top instead of starting
    // over, which would hide the alert again.
    if (w.closes < UINT8_MAX)
        ++w.closes;
}
