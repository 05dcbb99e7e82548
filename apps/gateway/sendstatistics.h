#pragma once

#include <QString>

#include <cstdint>

// The send path's counters as the operator sees them (Shift+E on the front window).
struct SendCounters {
    uint32_t sent = 0;
    uint32_t failed = 0;
};

// "CAN send: <sent>", and once anything was sent " CAN fail: <failed> rate: <percent>%", the
// percentage rounded down.
QString sendstatistics(SendCounters counters);
