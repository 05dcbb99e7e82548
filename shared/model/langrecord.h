#pragma once

#include "shared/model/hostendian.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One text of one language in the language table.
struct langrecord {
    uint16_t textnr;
    uint8_t language;
    char location[31]; // where the text is used, 8-bit and NUL-terminated; programs ignore it
    uint16_t testvalue;
    char16_t text[60]; // at most 59 units, NUL-terminated
};

#pragma pack(pop)

static_assert(sizeof(langrecord) == 156);
static_assert(offsetof(langrecord, textnr) == 0);
static_assert(offsetof(langrecord, language) == 2);
static_assert(offsetof(langrecord, location) == 3);
static_assert(offsetof(langrecord, testvalue) == 34);
static_assert(offsetof(langrecord, text) == 36);

inline constexpr int languageTextCount = 2048;
inline constexpr int languageCount = 32;
