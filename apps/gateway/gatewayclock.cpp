/*
 * Decides when clock telegrams go out, using two due times that tick() checks: one for the hourly
 * round, one for the sending pass. The hourly round and request() only mark representative zones
 * in m_flags and arm the sending pass, which builds the telegrams. Until loadsettings() has run,
 * no zone has a port and nothing is sent.
 */
#include "apps/gateway/gatewayclock.h"

#include "apps/gateway/gatewaytelegrams.h"

GatewayClock::GatewayClock(ReplySender& sender, MonoTime started)
    : m_sender(sender), m_hourlyDue(started + firstHourly) {}

void GatewayClock::loadsettings(const properties& settings, RepZoneLookup repzone) {
    m_setclock = settings.setclock;
    m_repzone = std::move(repzone);
    for (int z = 0; z < properties::tableSize; ++z)
        m_hasPort[z] = settings.com[z] != noComPort;
    m_flags.fill(false);
    m_immediate = false;
}

void GatewayClock::flag(uint8_t zone) { m_flags[m_repzone ? m_repzone(zone) : uint8_t{0}] = true; }

void GatewayClock::request(uint8_t zone) {
    if (!m_setclock)
        return;
    flag(zone);
    m_immediate = true;
    m_setClockDue = MonoTime::min();
}

void GatewayClock::tick(MonoTime now, ZvDateTime local) {
    if (now >= m_hourlyDue) {
        // Paced from this tick, so a suspended PC gets one setting on waking and not a burst.
        m_hourlyDue = now + hourly;
        hourlyTick();
    }
    if (m_setClockDue && now >= *m_setClockDue) {
        m_setClockDue = now + tickInterval;
        setClockTick(local);
    }
}

void GatewayClock::hourlyTick() {
    if (!m_setclock)
        return;
    for (int z = 1; z < properties::tableSize; ++z) {
        if (m_hasPort[z])
            flag(static_cast<uint8_t>(z));
    }
    // A sending pass that is already armed keeps its due time.
    if (!m_setClockDue)
        m_setClockDue = MonoTime::min();
}

void GatewayClock::setClockTick(ZvDateTime local) {
    const DateTimeFields fields = decodeDateTime(local);
    // The hourly setting goes out in the first second of a minute.
    if (fields.second != 0 && !m_immediate)
        return;
    for (int z = 1; z < properties::tableSize; ++z) {
        if (!m_hasPort[z] || !m_flags[z])
            continue;
        m_sender.send(
            clockTelegram(m_repzone ? m_repzone(static_cast<uint8_t>(z)) : uint8_t{0}, fields));
        // An immediate pass keeps the flags and the due time, so the same zones are served again
        // on a later tick whose local second is 0; that pass clears both.
        if (!m_immediate)
            m_flags[z] = false;
    }
    if (!m_immediate)
        m_setClockDue.reset();
    m_immediate = false;
}
