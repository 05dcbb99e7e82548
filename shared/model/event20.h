#pragma once

#include "shared/model/hostendian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

// One thing that happened at a device or zone, digested from a message-log telegram.
struct event20 {
    uint16_t address; // zone in the high byte; the low byte as the event type defines
    uint8_t type;
    uint8_t check;
    uint32_t value1;
    uint32_t value2;
    uint32_t source; // own offset of the message-log record the event came from
    double time;     // time of that message-log record
};

#pragma pack(pop)

static_assert(sizeof(event20) == 24);
static_assert(offsetof(event20, address) == 0);
static_assert(offsetof(event20, type) == 2);
static_assert(offsetof(event20, check) == 3);
static_assert(offsetof(event20, value1) == 4);
static_assert(offsetof(event20, value2) == 8);
static_assert(offsetof(event20, source) == 12);
static_assert(offsetof(event20, time) == 16);

// The exclusive-or of every byte before the time except the check byte itself. Readers use it
// to reject records that are damaged or not yet written whole.
inline uint8_t event20CheckByte(const event20& e) {
    uint8_t bytes[sizeof(event20)];
    std::memcpy(bytes, &e, sizeof bytes);
    uint8_t check = 0;
    for (std::size_t i = 0; i < offsetof(event20, time); ++i) {
        if (i != offsetof(event20, check))
            check ^= bytes[i];
    }
    return check;
}
