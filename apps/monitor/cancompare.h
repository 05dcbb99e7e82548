#pragma once

#include "shared/model/canmsg20.h"

#include <cstdint>

// Which fields of two telegrams differ, one bit each; 0 when the monitor shows them as one run.
enum CanDifference : uint16_t {
    canDiffZone = 0x01,
    canDiffSender = 0x02,
    canDiffReceiver = 0x04,
    canDiffCommand = 0x08,
    canDiffLength = 0x10,
    canDiffFlags = 0x20,
    canDiffData = 0x40, // one of the first data bytes in use by b differs
};

// The position word, the priority, the line's trailer bytes and the time are not compared, nor
// data bytes at or beyond b's length (taken as at most 10).
uint16_t comparecan(const canmsg20& a, const canmsg20& b);
