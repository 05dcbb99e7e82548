/*
 * Counts consecutive failures and spaces out their log lines; a success closes the run.
 */
#include "shared/services/failurerun.h"

bool FailureRun::fail(Clock::time_point now) {
    const bool first = !m_failing;
    if (first) {
        m_failing = true;
        m_failures = 0;
        m_sinceLogged = 0;
        m_first = now;
    }
    ++m_failures;
    ++m_sinceLogged;
    // Failures at 0, 10 and 70 s return true, false, true, with unlogged() 1, then 2.
    if (!first && now - m_lastLogged < countEvery)
        return false;
    m_unlogged = m_sinceLogged;
    m_sinceLogged = 0;
    m_lastLogged = now;
    return true;
}

bool FailureRun::succeed(Clock::time_point now) {
    if (!m_failing)
        return false;
    // The counts stay readable until the next fail() resets them.
    m_failing = false;
    m_end = now;
    return true;
}

FailureRun::Clock::duration FailureRun::lasted(Clock::time_point now) const {
    return (m_failing ? now : m_end) - m_first;
}
