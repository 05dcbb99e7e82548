#pragma once

#include "apps/gateway/replysender.h"
#include "shared/link/properties.h"
#include "shared/model/zvdatetime.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

// Sets the clocks of the central controls: every hour (10 s after start, then hourly) when the
// setclock setting is on, in the first second of the next minute; and at once when a zone asks,
// followed by the same telegram at the next full minute.
//
// It owns no timer: the program calls tick() at least every tickInterval with the monotonic time
// (which paces the hour) and the local time (which goes into the telegrams), so tests drive it
// with clocks of their own.
class GatewayClock {
  public:
    using MonoTime = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::milliseconds tickInterval{50};
    static constexpr std::chrono::milliseconds firstHourly{10'000};
    static constexpr std::chrono::milliseconds hourly{3'600'000};

    // started: when the gateway started; the first hourly setting is due 10 s later.
    GatewayClock(ReplySender& sender, MonoTime started);

    // Takes com and setclock; clears the clock flags and the immediate flag.
    void loadsettings(const properties& settings, RepZoneLookup repzone);
    // A zone asked for the clock: with setclock on, its representative zone gets the clock at
    // the next tick and again at the next full minute.
    void request(uint8_t zone);
    void tick(MonoTime now, ZvDateTime local);

    bool setClockEnabled() const { return m_setClockDue.has_value(); }

  private:
    void hourlyTick();
    void setClockTick(ZvDateTime local);
    void flag(uint8_t zone);

    ReplySender& m_sender;
    RepZoneLookup m_repzone;
    bool m_setclock = false;
    std::array<bool, properties::tableSize> m_hasPort{};
    std::array<bool, properties::tableSize> m_flags{};
    bool m_immediate = false;
    MonoTime m_hourlyDue;
    // Set while the 50-ms setting timer runs; the earliest time point means at the next tick.
    std::optional<MonoTime> m_setClockDue;
};
