#pragma once

#include <chrono>
#include <functional>

// The monotonic clock the gateway's timers run on. The program passes steadyTickClock(); tests
// pass a clock they move by hand, so that a cycle of minutes runs in no time. A clock set back
// on the PC never touches it.
using TickClock = std::function<std::chrono::steady_clock::time_point()>;

inline TickClock steadyTickClock() {
    return [] { return std::chrono::steady_clock::now(); };
}
