#pragma once

#include <chrono>
#include <functional>

// The monotonic clock of the page engine's display throttle and search time-out. The program
// passes steadyMonitorClock(); tests pass one they move, so a time-out of seconds runs at once.
using MonitorClock = std::function<std::chrono::steady_clock::time_point()>;

inline MonitorClock steadyMonitorClock() {
    return [] { return std::chrono::steady_clock::now(); };
}
