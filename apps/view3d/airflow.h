#pragma once

#include "apps/view3d/devicetable.h"

// Marks the air path of every zone that has a zone head: the zone's devices at addresses 0 to
// 247 lose their mark; with fahrroutine 1 the first device (from address 1) carrying the green
// (air 1) or yellow (air 2) mark gets it, otherwise the path is followed from the zone head
// through each device's successor, at most 248 steps, so a loop ends.
void UpdateAirFlow(const DeviceTable& table);

inline constexpr int airWalkLimit = 248;
