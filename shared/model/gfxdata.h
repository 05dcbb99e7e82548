#pragma once

#include "shared/model/hostendian.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// A point of a tube path, in tenths of a scene unit.
struct gfxpoint {
    int32_t x;
    int32_t y;
    int32_t z;
};

// How and where a zone, building or device is drawn in the 3D plant view. Coordinates and sizes
// are in tenths of a scene unit. The live edit link passes this record as raw bytes.
struct gfxdata {
    uint8_t exist3d;
    uint8_t useBMP;  // draw the floor picture
    uint8_t useName; // label with gfxname
    uint8_t gfxrs;   // inputs A to H in bits 0 to 7
    int32_t pos3dx;
    int32_t pos3dy;
    int32_t pos3dz;
    gfxpoint wp[16];  // waypoints, keys wpx0 to wpz15
    gfxpoint rs3d[8]; // further tube points, keys rs3dx0 to rs3dz7
    int32_t aksposx;
    int32_t aksposy;
    int32_t aksposz;
    int32_t drehungx; // degrees: 0, 90, 180 or 270
    int32_t drehungy;
    int32_t drehungz;
    int32_t groessex;
    int32_t groessey;
    int32_t groessez;
    int32_t tagposx;
    int32_t tagposy;
    int32_t tagposz;
    uint32_t gfxfarbe;    // 0x00BBGGRR
    char16_t gfxname[31]; // at most 30 characters, NUL-terminated
    uint8_t spare418[2];
};

#pragma pack(pop)

static_assert(sizeof(gfxpoint) == 12);

static_assert(sizeof(gfxdata) == 420);
static_assert(offsetof(gfxdata, exist3d) == 0);
static_assert(offsetof(gfxdata, useBMP) == 1);
static_assert(offsetof(gfxdata, useName) == 2);
static_assert(offsetof(gfxdata, gfxrs) == 3);
static_assert(offsetof(gfxdata, pos3dx) == 4);
static_assert(offsetof(gfxdata, pos3dy) == 8);
static_assert(offsetof(gfxdata, pos3dz) == 12);
static_assert(offsetof(gfxdata, wp) == 16);
static_assert(offsetof(gfxdata, rs3d) == 208);
static_assert(offsetof(gfxdata, aksposx) == 304);
static_assert(offsetof(gfxdata, drehungx) == 316);
static_assert(offsetof(gfxdata, groessex) == 328);
static_assert(offsetof(gfxdata, tagposx) == 340);
static_assert(offsetof(gfxdata, gfxfarbe) == 352);
static_assert(offsetof(gfxdata, gfxname) == 356);
static_assert(offsetof(gfxdata, spare418) == 418);
