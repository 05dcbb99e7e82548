#pragma once

#include "shared/model/gfxdata.h"
#include "shared/model/hostendian.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The one record of a live edit exchange file: the node being edited or picked, with its 3D
// data byte for byte.
struct gfxeditrecord {
    uint16_t id; // device id; a zone as zone << 8 | 254
    gfxdata gfx;
    uint8_t waypoint; // waypoint (0-15) selected in the setup editor
};

#pragma pack(pop)

static_assert(sizeof(gfxeditrecord) == 423);
static_assert(offsetof(gfxeditrecord, id) == 0);
static_assert(offsetof(gfxeditrecord, gfx) == 2);
static_assert(offsetof(gfxeditrecord, waypoint) == 422);
