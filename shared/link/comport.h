#pragma once

#include <cstdint>

// A serial port by its number, as the zone table names it: COM1 is 1. 0 is no port. Its own type
// so that a zone or central-control number is never taken for a port by accident.
enum class ComPort : uint8_t {};

inline constexpr ComPort noComPort{0};
