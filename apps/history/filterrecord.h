#pragma once

#include "shared/link/filterfile.h"
#include "shared/model/hostendian.h"
#include "shared/model/transport.h"
#include "shared/model/zvdatetime.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

// The viewer's filter as it lies in "ZVFilter.zvw". Every viewer of the plant reads the same
// bytes, so the layout is fixed; the template is a transport record whose fields hold the values
// to compare, its own-offset field reused for the count of last records to scan.
struct histfilterrecord {
    uint8_t reserved[16];
    double savetime;
    double fromtime;
    double totime;
    transport templ;
    uint8_t destselect; // 0 destination 2, 1 destination 3, 2 destination 4
    uint8_t timeselect; // 0 time 1, 1 time 2, 2 time 3
    uint8_t unused150[2];
    uint8_t zone;
    uint8_t active;
    uint8_t dest1on;
    uint8_t recdeston;
    uint8_t senderon;
    uint8_t receiveron;
    uint8_t fromon;
    uint8_t toon;
    uint8_t valueon;
    uint8_t wordon;
    uint8_t erroronly;
    uint8_t zoneon;
    uint8_t senderlock;
    uint8_t receiverlock;
    uint8_t allmusthit; // 1: every station and destination criterion must hit
    uint8_t tanon;
    uint8_t nibbleon;
    uint8_t unused169[3];
};

#pragma pack(pop)

static_assert(sizeof(histfilterrecord) == filterRecordSize);
static_assert(offsetof(histfilterrecord, savetime) == filterSaveTimeOffset);
static_assert(offsetof(histfilterrecord, fromtime) == 24);
static_assert(offsetof(histfilterrecord, totime) == 32);
static_assert(offsetof(histfilterrecord, templ) == 40);
static_assert(offsetof(histfilterrecord, destselect) == 148);
static_assert(offsetof(histfilterrecord, timeselect) == 149);
static_assert(offsetof(histfilterrecord, zone) == 152);
static_assert(offsetof(histfilterrecord, active) == 153);
static_assert(offsetof(histfilterrecord, zoneon) == 163);
static_assert(offsetof(histfilterrecord, allmusthit) == 166);
static_assert(offsetof(histfilterrecord, tanon) == 167);
static_assert(offsetof(histfilterrecord, nibbleon) == 168);

inline FilterRecord toFilterBytes(const histfilterrecord& record) {
    FilterRecord bytes;
    std::memcpy(bytes.data(), &record, bytes.size());
    return bytes;
}

inline histfilterrecord fromFilterBytes(const FilterRecord& bytes) {
    histfilterrecord record;
    std::memcpy(&record, bytes.data(), bytes.size());
    return record;
}

// The count N of last records to scan, kept in the template's own-offset field as a signed number.
inline int32_t filterLastCount(const histfilterrecord& record) {
    return static_cast<int32_t>(record.templ.ownoffset);
}

// The test of one transport against the filter; the first deciding step wins.
bool matchfilter(const histfilterrecord& filter, const transport& record);
