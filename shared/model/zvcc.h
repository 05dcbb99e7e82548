#pragma once

#include "shared/model/hostendian.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Configuration of one central control. In the setup file each field is a key of its own; the
// reader fills the record with 255 first, so a missing key and every spare byte read as 255.
struct zvCC {
    uint8_t typ; // always 3
    uint8_t cc;
    uint8_t zone[16]; // keys zone000 to zone015
    uint8_t spare18;
    uint8_t digits;
    uint8_t tranfra;
    uint8_t menulang;
    uint8_t statlang;
    uint8_t powermax;
    uint8_t emptymode;
    uint8_t relaisdev;
    uint8_t relaisaks;
    uint8_t masterccrs;
    uint8_t rssb;
    uint8_t alarmrs;
    uint8_t alarmrx;
    uint8_t feuerrs;
    uint8_t feuerrx;
    uint8_t prtprot;
    uint8_t prtendlos;
    uint8_t prtzeilen;
    uint8_t canlong;
    uint8_t historyon;
    uint8_t statbycc;
};

// Configuration of one zone. Blower 1 and blower 2 alternate field by field; the keys of
// blower 2 end in "1".
struct zvZone {
    uint8_t typ; // always 4
    uint8_t cc;
    uint8_t zone;
    uint8_t segnr;
    uint8_t rootdev;
    uint8_t blowertyp;
    uint8_t blowertyp1;
    uint8_t blowerdev;
    uint8_t blowerdev1;
    uint8_t blowerGU;
    uint8_t blowerGU1;
    uint8_t blowercap;
    uint8_t blowercap1;
    uint8_t phasenwd;
    uint8_t phasenwd1;
    uint8_t speed;
    uint8_t speed1;
    uint8_t blowerMZ;
    uint8_t blowerMZ1;
    uint8_t blowermotnr;
    uint8_t blowermotnr1;
    uint8_t frequenz;
    uint8_t frequenz1;
    uint8_t spare23;
    int32_t blowernachlzeit;
    int32_t blowernachlzeit1;
    int32_t blowerauszeit;
    int32_t blowerauszeit1;
    int32_t rauszeit;
    int32_t suchzeit;
    int32_t lumpdest; // destinations are BCD coded, written in hexadecimal
    int32_t glumpdest;
    int32_t fixdest1;
    int32_t fixdest2;
    uint8_t MCanz;
    uint8_t MCzeit;
    uint8_t MCmax;
    uint8_t MCoverbook;
    uint8_t fahrroutine;
    uint8_t Aerror;
    uint8_t Berror;
    uint8_t Cerror;
    uint8_t Derror;
    uint8_t Eerror;
    uint8_t Perror;
    uint8_t spare75;
};

#pragma pack(pop)

static_assert(sizeof(zvCC) == 39);
static_assert(offsetof(zvCC, zone) == 2);
static_assert(offsetof(zvCC, digits) == 19);
static_assert(offsetof(zvCC, statbycc) == 38);

static_assert(sizeof(zvZone) == 76);
static_assert(offsetof(zvZone, zone) == 2);
static_assert(offsetof(zvZone, rootdev) == 4);
static_assert(offsetof(zvZone, blowertyp) == 5);
static_assert(offsetof(zvZone, blowerdev) == 7);
static_assert(offsetof(zvZone, frequenz1) == 22);
static_assert(offsetof(zvZone, blowernachlzeit) == 24);
static_assert(offsetof(zvZone, lumpdest) == 48);
static_assert(offsetof(zvZone, fixdest2) == 60);
static_assert(offsetof(zvZone, MCanz) == 64);
static_assert(offsetof(zvZone, fahrroutine) == 68);
static_assert(offsetof(zvZone, Perror) == 74);

inline constexpr uint8_t ccNodeType = 3;
inline constexpr uint8_t zoneNodeType = 4;
