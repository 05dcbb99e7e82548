#pragma once

#include "shared/model/hostendian.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The four-line display of a station being programmed, one image per zone. Characters and blink
// flags are stored column by column.
struct progdisplay {
    uint8_t zone; // also the record's index in the display image file
    uint8_t spare1;
    char16_t chars[64];
    uint8_t blink[64]; // non-zero: the character at the same index blinks
};

#pragma pack(pop)

static_assert(sizeof(progdisplay) == 194);
static_assert(offsetof(progdisplay, zone) == 0);
static_assert(offsetof(progdisplay, spare1) == 1);
static_assert(offsetof(progdisplay, chars) == 2);
static_assert(offsetof(progdisplay, blink) == 130);

inline constexpr int progdisplayRows = 4;
inline constexpr int progdisplayColumns = 16;
inline constexpr int progdisplayRecordCount = 256;

// Index into chars and blink of the character at a row (0-3) and column (0-15).
constexpr int progdisplayIndex(int row, int column) { return column * progdisplayRows + row; }
