#pragma once

#include "apps/gateway/portindex.h"
#include "apps/gateway/portswitch.h"
#include "apps/gateway/porttable.h"
#include "apps/gateway/tickclock.h"

#include <array>
#include <chrono>
#include <cstdint>

// What the watchdog asks of the rest of the gateway: probes go out through the send queue, the
// alert and the front window are shown by the program's windows.
class WatchdogHost {
  public:
    virtual ~WatchdogHost() = default;

    // Queues the probe telegram (probetelegram.h) for the zone.
    virtual void sendprobe(uint8_t zone) = 0;
    // Shows the alert "No Data on COM-Port!" (true) or closes it (false).
    virtual void showalert(bool show) = 0;
    virtual bool frontVisible() const = 0;
    virtual void showFront(bool show) = 0;
    // The watch state of the lines changed: the front window repaints its port grid.
    virtual void showportstate() = 0;
};

// The watch state of one line, for the port grid of the front window.
struct PortWatch {
    bool dataReceived = false; // text arrived since the line was last looked at
    bool probe = false;        // a probe went out and nothing has come since
    bool trusted = false;      // the line delivered at its last check: looked at every 31st pass
    bool reopen = false;       // the send path gave up on an echo and closed the line
    uint8_t skip = 0;          // passes since the line became trusted
    uint8_t closes = 0;        // closes of the silent line since data last came, give-ups included
};

// Keeps the lines alive: opens them, probes a line that has gone silent, closes and reopens it,
// and once a line has been closed three times without a sign of life shows the alert at every
// pass until text comes again. The cycle of a line that falls silent is: probe, close, reopen,
// probe, close, reopen, probe, close (the third), and from then on the alert at every pass,
// whether the line is open at that pass or not.
//
// A line that waits for echoes may never stay silent long enough for a probe: the send path
// closes it after each unanswered telegram. Such a give-up counts as a close here, so that a
// dead line of that kind raises the alert as well.
//
// The passes run on a monotonic clock that is passed in: the first 3 s after start(), then every
// 15 s. Everything runs on the thread that serves the lines.
class PortWatchdog {
  public:
    static constexpr std::chrono::milliseconds firstPassDelay{3000};
    static constexpr std::chrono::milliseconds passInterval{15000};
    // A trusted line is looked at only when this many passes have gone by since it was trusted.
    static constexpr uint8_t trustedSkipPasses = 30;
    static constexpr uint8_t closesBeforeAlert = 3;
    // The fourth quiet pass closes the front window and the alert.
    static constexpr uint8_t quietPassesKept = 3;

    // The table must outlive the watchdog.
    PortWatchdog(const PortTable& table, PortSwitch& ports, WatchdogHost& host, TickClock clock);

    // Clears every line's state and schedules the first pass.
    void start();
    // Runs the pass that is due, if any; true when one ran. The program calls it from a timer
    // that fires more often than the passes.
    bool poll();
    // One pass at once; the next one is due passInterval later.
    void ComWDTimer();
    std::chrono::steady_clock::time_point nextPass() const { return m_next; }

    // The receive path: text arrived on the line.
    void notedata(PortIndex port);
    // The send path gave up on an echo and closed the line.
    void echogiveup(PortIndex port);

    int count() const { return m_count; }
    const PortWatch& state(PortIndex port) const { return m_watch[portNumber(port)]; }
    // How many passes showed the alert so far.
    uint64_t alertPasses() const { return m_alertPasses; }

  private:
    // One line's turn in a pass; true when the line needs the alert.
    bool watchport(int k, bool& quiet);
    static void countClose(PortWatch& w);

    const PortTable& m_table;
    PortSwitch& m_ports;
    WatchdogHost& m_host;
    TickClock m_clock;
    int m_count;
    std::array<PortWatch, maxGatewayPorts> m_watch{};
    uint8_t m_quietPasses = 0;
    uint64_t m_alertPasses = 0;
    bool m_started = false;
    std::chrono::steady_clock::time_point m_next{};
};
