#pragma once

#include <cstdint>

// A colour as the plant software stores and compares it: 0x00BBGGRR, red in the low byte. The
// logic keeps this form; only forms turn it into a QColor (ui/colorconvert.h).
enum class TColor : uint32_t {
    darkRed = 0x0000D0,
    red = 0x0000FF,
    orange = 0x00C0FF,
    yellow = 0x00FFFF,
    green = 0x00B000,
    white = 0xFFFFFF,
};
