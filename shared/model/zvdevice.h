#pragma once

#include "shared/model/hostendian.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Configuration of one device of the plant. In the setup file each field is a key of its own;
// indexed fields are keys with the index appended (sendcmd0, motpar73). The reader fills the
// record with 255 first, so spare bytes read as 255 and never reach the file.
struct zvdevice {
    uint16_t devnr; // device id
    uint8_t cc;
    uint8_t typ;
    uint8_t cctyp;
    uint8_t devbefore; // address of the device before this one in the zone, 254 the zone head
    uint8_t dir;       // output of the device before
    uint8_t traffic;
    uint8_t equiped;
    uint8_t oben;
    uint8_t homepos;
    uint8_t spare11;
    uint16_t dist;
    uint8_t spare14[2];
    uint8_t sendcmd[3];
    uint8_t dial[3];
    uint8_t sendrfid;
    uint8_t spare23;
    int32_t kurzwahl[10]; // short-dial destinations, BCD coded, written in hexadecimal
    int32_t defkurzwahl;
    uint16_t RSBdelay[3];
    uint8_t brakedev;
    uint8_t brakeswitch[3];
    uint8_t umlgrund;
    uint8_t aks;
    uint8_t kv;
    uint8_t recrfid;
    uint8_t returntime;
    uint8_t spare83;
    int32_t umldest;
    uint8_t userstate;
    uint8_t sendsecmode[3];
    uint8_t sendsecakt[3];
    uint8_t recsecmode;
    uint8_t recsecakt;
    uint8_t gruppe;
    uint8_t sendfast; // 0 or 1
    uint8_t recfast;  // 0 or 1
    uint8_t sprio;
    uint8_t rprio;
    uint8_t wendedev;
    uint8_t saugrs;
    uint8_t blasrs;
    uint8_t motpar[8][4]; // four parameter bytes for each of motors 0 to 7
    uint8_t errorstrat;
    uint8_t NT;
    uint8_t emptydev;
    uint8_t ventilation;
    uint8_t spare141;
    uint16_t tbhsoll;
    uint8_t spare144[2];
    uint8_t neighborzone;
    uint8_t neighbordev;
    uint8_t slots;
    uint8_t spare149[3];
    int32_t version;
    uint8_t spare156[12];
};

#pragma pack(pop)

static_assert(sizeof(zvdevice) == 168);
static_assert(offsetof(zvdevice, devnr) == 0);
static_assert(offsetof(zvdevice, cc) == 2);
static_assert(offsetof(zvdevice, typ) == 3);
static_assert(offsetof(zvdevice, dist) == 12);
static_assert(offsetof(zvdevice, sendcmd) == 16);
static_assert(offsetof(zvdevice, kurzwahl) == 24);
static_assert(offsetof(zvdevice, RSBdelay) == 68);
static_assert(offsetof(zvdevice, umldest) == 84);
static_assert(offsetof(zvdevice, sendsecakt) == 92);
static_assert(offsetof(zvdevice, motpar) == 105);
static_assert(offsetof(zvdevice, tbhsoll) == 142);
static_assert(offsetof(zvdevice, neighborzone) == 146);
static_assert(offsetof(zvdevice, version) == 152);
static_assert(offsetof(zvdevice, spare156) == 156);
