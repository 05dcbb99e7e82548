/*
 * Tests the fields one after another without an early exit, so telegrams that differ in sender and
 * command give 0x02 | 0x08 = 0x0A.
 */
#include "apps/monitor/cancompare.h"

#include <algorithm>

uint16_t comparecan(const canmsg20& a, const canmsg20& b) {
    uint16_t mask = 0;
    if (a.zone != b.zone)
        mask |= canDiffZone;
    if (a.sender != b.sender)
        mask |= canDiffSender;
    if (a.receiver != b.receiver)
        mask |= canDiffReceiver;
    if (a.command != b.command)
        mask |= canDiffCommand;
    if (a.length != b.length)
        mask |= canDiffLength;
    if (a.flags != b.flags)
        mask |= canDiffFlags;
    // With b.length 3 only data[0] to data[2] count; a length above canMaxDataLength is cut to it.
    const int used = std::min<int>(b.length, canMaxDataLength);
    if (!std::equal(a.data, a.data + used, b.data))
        mask |= canDiffData;
    return mask;
}
