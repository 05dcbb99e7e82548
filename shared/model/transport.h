#pragma once

#include "shared/model/hostendian.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One step of a carrier's transport in the history file. All records of one transport number
// are chained by file offset, so a reader can walk a transport without scanning the file.
struct transport {
    uint32_t ownoffset; // byte offset of this record in its file
    double starttime;
    double lasttime; // time of the latest event applied; event processing resumes from here
    double endtime;
    uint32_t dest[4];      // destination numbers 1 to 4 (24-bit plant numbers)
    int16_t chaincount;    // never set by the plant side; viewers keep their own count here
    uint8_t kind;          // transport kind code of the central control's report
    uint8_t reportversion; // format version of that report
    int16_t tanvalue;      // value that a command-155 telegram reported for the TAN
    int16_t spare50;
    uint32_t devvalue; // from the report, or the value a PC message stored for the device at 62
    uint32_t reportvalue;
    uint16_t sendstation; // device id; address 255 means none
    uint16_t reportdev;   // device id from the report; address 255 means none
    uint16_t deststation; // device id
    uint16_t reportword;
    uint32_t tan;
    uint32_t code;
    int32_t value;
    uint16_t code2;
    int16_t value2;
    uint32_t eventrecord; // record number, in its event file, of the latest event applied
    int16_t error;        // -1 while no error is known
    int16_t value3;
    uint32_t prevlink; // own offset of the previous record of this TAN, or its own offset
    uint32_t nextlink; // own offset of the next record of this TAN, 0 while there is none
    uint8_t reportbytes[6];
    uint16_t flags;
};

#pragma pack(pop)

static_assert(sizeof(transport) == 108);
static_assert(offsetof(transport, ownoffset) == 0);
static_assert(offsetof(transport, starttime) == 4);
static_assert(offsetof(transport, lasttime) == 12);
static_assert(offsetof(transport, endtime) == 20);
static_assert(offsetof(transport, dest) == 28);
static_assert(offsetof(transport, chaincount) == 44);
static_assert(offsetof(transport, kind) == 46);
static_assert(offsetof(transport, reportversion) == 47);
static_assert(offsetof(transport, tanvalue) == 48);
static_assert(offsetof(transport, spare50) == 50);
static_assert(offsetof(transport, devvalue) == 52);
static_assert(offsetof(transport, reportvalue) == 56);
static_assert(offsetof(transport, sendstation) == 60);
static_assert(offsetof(transport, reportdev) == 62);
static_assert(offsetof(transport, deststation) == 64);
static_assert(offsetof(transport, reportword) == 66);
static_assert(offsetof(transport, tan) == 68);
static_assert(offsetof(transport, code) == 72);
static_assert(offsetof(transport, value) == 76);
static_assert(offsetof(transport, code2) == 80);
static_assert(offsetof(transport, value2) == 82);
static_assert(offsetof(transport, eventrecord) == 84);
static_assert(offsetof(transport, error) == 88);
static_assert(offsetof(transport, value3) == 90);
static_assert(offsetof(transport, prevlink) == 92);
static_assert(offsetof(transport, nextlink) == 96);
static_assert(offsetof(transport, reportbytes) == 100);
static_assert(offsetof(transport, flags) == 106);

inline constexpr uint16_t transportFlagClosed = 0x0001;
// Only together with transportFlagClosed: the transport ended without arriving.
inline constexpr uint16_t transportFlagNotArrived = 0x0002;
inline constexpr uint16_t transportFlagArrivalMail = 0x0004;
inline constexpr uint16_t transportFlagFollowUp = 0x0008;
inline constexpr uint16_t transportFlagConfirmed = 0x0010;
inline constexpr uint16_t transportFlagNoConfirm = 0x0020;
// Held in the main program's table of open transports; rewrites from the table carry it along.
inline constexpr uint16_t transportFlagOpen = 0x8000;

inline constexpr int16_t transportNoError = -1;

// A transport given to the history without a TAN is numbered by the low 24 bits of its first
// record's own offset. The top byte of a TAN names the zone that numbered the transport, so a
// number made here falls to no zone, and every writer of a history makes the same one.
inline constexpr uint32_t madeUpTanMask = 0x00FFFFFF;

constexpr uint32_t madeUpTan(uint32_t ownoffset) { return ownoffset & madeUpTanMask; }

// The file keeps no mark of a made-up TAN; what marks it is its number: that of the record's own
// offset (the transport's first record), or of the record it follows (its confirmation appended
// after it). Such a record belongs to no chain of a TAN the plant gave with the same number, and
// a plant TAN that happens to equal one of these numbers is taken for made up as well: no later
// record of that TAN links to its record.
constexpr bool hasMadeUpTan(const transport& t) {
    return t.tan == madeUpTan(t.ownoffset) || t.tan == madeUpTan(t.prevlink);
}
