#pragma once

#include "shared/model/hostendian.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One of the sixteen status values of a device. The second half is unused except in the
// parameter-64 entry, which keeps that parameter's second value there.
struct statusentry {
    uint16_t value;
    uint16_t second;
};

// Latest known state of one device. Record n of the status file belongs to device id n and
// carries n in its first two bytes; a record whose id differs from its index is not valid.
struct zvstatus {
    uint16_t id;
    uint8_t written; // 0 after the reset, 1 once the scanner has written the record
    uint8_t status;  // error bits of the device
    uint8_t status2; // second status bits
    uint8_t detail;
    uint8_t pollcount; // central-control polls since the device's own last status telegram
    uint8_t zonestate; // zone head record only
    statusentry entries[16];
    uint8_t marker;      // set in the zone's current device, cleared in the one before
    uint8_t markerinfo;  // D2 of the command-8 telegram that set the marker
    uint8_t zonesummary; // zone head record only; changes of bits 0 and 1 raise e-mails
    uint8_t zonedetail;  // zone head record only
    uint32_t statusword;
    uint8_t spare80[8];
    // Entries whose top byte is 0xFF are gone.
    uint32_t errors[32];
    double errortimes[32];
};

struct zvstatus2 {
    uint16_t id;
    uint8_t spare2[3];
    uint8_t sendplace;
    uint8_t airstate;  // zone head record only
    uint8_t cmd5mark;  // 1 after a command-5 telegram of the central control to the device
    uint8_t cmd20mark; // 1 after a command-20 telegram of the central control
    uint8_t spare9;
    uint8_t switchvalues[8];
    uint8_t activeswitch;
    uint8_t zonestate2; // zone head record only
    uint32_t version;   // firmware version; 0 until the device reports it
    uint8_t spare24;
    uint8_t reply70d4[6]; // D1 to D6 of the long command-70 reply with D0 = 4
    uint8_t spare31[24];
    uint8_t reply70d12[6];
    uint8_t reply70d14[6];
    uint8_t reply70d15[6];
    uint8_t spare73[183];
};

#pragma pack(pop)

static_assert(sizeof(statusentry) == 4);

static_assert(sizeof(zvstatus) == 472);
static_assert(offsetof(zvstatus, id) == 0);
static_assert(offsetof(zvstatus, written) == 2);
static_assert(offsetof(zvstatus, status) == 3);
static_assert(offsetof(zvstatus, status2) == 4);
static_assert(offsetof(zvstatus, detail) == 5);
static_assert(offsetof(zvstatus, pollcount) == 6);
static_assert(offsetof(zvstatus, zonestate) == 7);
static_assert(offsetof(zvstatus, entries) == 8);
static_assert(offsetof(zvstatus, marker) == 72);
static_assert(offsetof(zvstatus, markerinfo) == 73);
static_assert(offsetof(zvstatus, zonesummary) == 74);
static_assert(offsetof(zvstatus, zonedetail) == 75);
static_assert(offsetof(zvstatus, statusword) == 76);
static_assert(offsetof(zvstatus, spare80) == 80);
static_assert(offsetof(zvstatus, errors) == 88);
static_assert(offsetof(zvstatus, errortimes) == 216);

static_assert(sizeof(zvstatus2) == 256);
static_assert(offsetof(zvstatus2, id) == 0);
static_assert(offsetof(zvstatus2, spare2) == 2);
static_assert(offsetof(zvstatus2, sendplace) == 5);
static_assert(offsetof(zvstatus2, airstate) == 6);
static_assert(offsetof(zvstatus2, cmd5mark) == 7);
static_assert(offsetof(zvstatus2, cmd20mark) == 8);
static_assert(offsetof(zvstatus2, spare9) == 9);
static_assert(offsetof(zvstatus2, switchvalues) == 10);
static_assert(offsetof(zvstatus2, activeswitch) == 18);
static_assert(offsetof(zvstatus2, zonestate2) == 19);
static_assert(offsetof(zvstatus2, version) == 20);
static_assert(offsetof(zvstatus2, spare24) == 24);
static_assert(offsetof(zvstatus2, reply70d4) == 25);
static_assert(offsetof(zvstatus2, spare31) == 31);
static_assert(offsetof(zvstatus2, reply70d12) == 55);
static_assert(offsetof(zvstatus2, reply70d14) == 61);
static_assert(offsetof(zvstatus2, reply70d15) == 67);
static_assert(offsetof(zvstatus2, spare73) == 73);

// Both status files hold one record for every possible device id.
inline constexpr uint32_t statusRecordCount = 65536;

// Where the scanner keeps each parameter among the sixteen status entries. In the zone head
// record entry 0 holds parameter 80. Entry 1 also holds D0 of command 3 and, for 2-way and 3-way
// diverters, the diverter's position. Entries 11 and 12 are not set.
inline constexpr int statusEntryParam0 = 0;
inline constexpr int statusEntryParam1 = 1;
inline constexpr int statusEntryParam2 = 2;
inline constexpr int statusEntryParam32 = 3; // parameters 32 to 39 in entries 3 to 10
inline constexpr int statusEntryParam49 = 13;
inline constexpr int statusEntryParam64 = 14;
inline constexpr int statusEntryParamFlags = 15; // bits 0-7: parameters 16 to 23

inline constexpr uint32_t statusErrorGoneMask = 0xFF000000;
