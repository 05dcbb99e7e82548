#pragma once

#include "shared/model/zvstatus.h"

#include <cstdint>

// What a refresh found changed. Bits 8 and above rank how urgently the view should look at the
// device.
namespace changeflag {
inline constexpr uint32_t drawn = 0x0001;
inline constexpr uint32_t drive = 0x0002; // also a zone's air state
inline constexpr uint32_t sendPlaceToggled = 0x1000;
inline constexpr uint32_t driveFault = 0x2000;
inline constexpr uint32_t deviceError = 0x4000;
inline constexpr uint32_t zoneError = 0x8000;
inline constexpr uint32_t type30Error = 0x10000000;
} // namespace changeflag

// Takes freshly read status records of a device of type typ into the caches and returns what
// changed. The status cache takes every field; of the status2 cache only the send-place
// carrier, the two marks, the tube switches and the active switch, and for a zone its air
// state; its other bytes are the device's own.
uint32_t mergeStatus(uint8_t typ, const zvstatus& fresh, const zvstatus2& fresh2, zvstatus& cache,
                     zvstatus2& cache2);
