/*
 * Turns the window's navigation commands into page requests, using the anchors of the page on show
 * as starting points. A command takes such an anchor, or a record it has just looked up, and asks
 * the engine for a page forward or backward from it; filling that page renews the anchors for the
 * next command. The online handler runs only when the mode really goes from on to off.
 */
#include "apps/monitor/pagenavigation.h"

#include <utility>

ZvDateTime timeStepDays(TimeStep step) {
    // Whole fractions of a day: an hour written out to eleven places falls short by half a
    // microsecond, enough to miss a telegram stamped exactly an hour later.
    constexpr ZvDateTime hour = 1.0 / 24;
    constexpr ZvDateTime minute = 1.0 / 1440;
    switch (step) {
    case TimeStep::MinusHour:
        return -hour;
    case TimeStep::MinusTenMinutes:
        return -10 * minute;
    case TimeStep::MinusMinute:
        return -minute;
    case TimeStep::PlusMinute:
        return minute;
    case TimeStep::PlusTenMinutes:
        return 10 * minute;
    case TimeStep::PlusHour:
        return hour;
    }
    return 0;
}

PageNavigation::PageNavigation(PageEngine& engine) : m_engine(engine) {}

void PageNavigation::setOnlineHandler(std::function<void(bool)> handler) {
    m_onlineChanged = std::move(handler);
}

void PageNavigation::switchOff() {
    if (!m_online)
        return;
    m_online = false;
    if (m_onlineChanged)
        m_onlineChanged(false);
}

void PageNavigation::rowUp() {
    const PageAnchor& first = m_engine.firstRowAnchor();
    canmsg20 cursor{};
    cursor.position = first.position;
    cursor.time = first.time;
    // Searching first means that at the oldest run nothing happens: the page and online mode stay
    // as they are.
    if (m_engine.ReadFilteredRecord(cursor, false) == 0)
        return;
    switchOff();
    m_engine.ShowPage(anchorOf(cursor), true);
}

void PageNavigation::rowDown() {
    switchOff();
    m_engine.ShowPage(m_engine.secondRowAnchor(), true);
}

void PageNavigation::pageUp() {
    switchOff();
    // The old first row becomes the last row of the new page, so the two pages share one run.
    m_engine.ShowPage(m_engine.firstRowAnchor(), false);
}

void PageNavigation::pageDown() {
    switchOff();
    m_engine.ShowPage(m_engine.lastRowAnchor(), true);
}

void PageNavigation::now() {
    canmsg20 newest;
    if (m_engine.readNewest(newest))
        m_engine.ShowPage(anchorOf(newest), false);
}

bool PageNavigation::gotoTime(ZvDateTime time) {
    canmsg20 record{};
    record.time = time;
    // A failed search returns before anything is touched, so online mode stays on.
    if (m_engine.SeekTime(record) != SeekOutcome::Found)
        return false;
    switchOff();
    m_engine.ShowPage(anchorOf(record), true);
    return true;
}

bool PageNavigation::step(TimeStep step) {
    // Steps count from the first row's time, not from the present time.
    return gotoTime(m_engine.firstRowAnchor().time + timeStepDays(step));
}

void PageNavigation::redisplay() { m_engine.ShowPage(m_engine.firstRowAnchor(), true); }
