#pragma once

#include "apps/monitor/pageengine.h"

#include <functional>

// The time steps of the buttons "-1h" to "+1h", in days.
enum class TimeStep : uint8_t {
    MinusHour,
    MinusTenMinutes,
    MinusMinute,
    PlusMinute,
    PlusTenMinutes,
    PlusHour
};

ZvDateTime timeStepDays(TimeStep step);

// The navigation of the monitor's main window over its page engine: rows and pages up and down,
// the newest telegrams, a time and the time steps, and online mode, which each of them switches
// off as the window's buttons do (all but "NOW").
class PageNavigation {
  public:
    explicit PageNavigation(PageEngine& engine);

    bool online() const { return m_online; }
    // The user's switch (the "Online" box, Shift+End, the command line).
    void setOnline(bool on) { m_online = on; }
    // Called when a navigation operation switches online mode off.
    void setOnlineHandler(std::function<void(bool)> handler);

    void rowUp();    // "-"
    void rowDown();  // "+"
    void pageUp();   // "PG -"
    void pageDown(); // "PG+"
    void now();      // "NOW": the newest run in the last row
    // "goto" and the time steps: true when a record was found and shown.
    bool gotoTime(ZvDateTime time);
    bool step(TimeStep step);
    // The page again from its first row, as after an edit of the decoding table.
    void redisplay();

  private:
    void switchOff();

    PageEngine& m_engine;
    bool m_online = false;
    std::function<void(bool)> m_onlineChanged;
};

// The half-second timer of the main window: every tick sets the engine's refresh flag; every
// second tick (the odd ones) is the one that checks the main program.
class HalfSecondTicks {
  public:
    // True when this tick checks the main program.
    bool tick(PageEngine& engine) {
        const bool check = m_odd;
        m_odd = !m_odd;
        engine.setRefreshFlag();
        return check;
    }

  private:
    bool m_odd = false;
};
