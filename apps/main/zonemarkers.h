#pragma once

#include <array>
#include <cstdint>

// Per zone, the address of the device that holds the zone's current-device marker (byte 72 of
// its status record). It lives for the program's run, across restarts of the status scanner.
using ZoneMarkers = std::array<uint8_t, 256>;
