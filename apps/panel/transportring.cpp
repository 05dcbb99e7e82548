#include "apps/panel/transportring.h"

#include "shared/model/transportkind.h"

#include <algorithm>

namespace {

bool inclass(const transport& t, int cls) {
    const uint16_t f = t.flags;
    switch (cls) {
    case 0:
        return t.error == -2 && (f & (transportFlagFollowUp | transportFlagConfirmed)) == 0;
    case 1:
        return (f & transportFlagClosed) == 0;
    case 2:
        return (f & (transportFlagArrivalMail | transportFlagFollowUp | transportFlagConfirmed)) ==
                   0 &&
               t.kind != transportkind::emptyCarrier;
    default:
        return (f & (transportFlagConfirmed | transportFlagNoConfirm)) == 0;
    }
}

bool tooold(const transport& t, const CompactRule& rule) {
    if (!rule.autoconfirm)
        return false;
    const ZvDateTime stamp = t.endtime != 0 ? t.endtime : t.starttime;
    return rule.now - stamp > rule.hours / 24.0;
}

int wrapslot(int slot) { return slot < 0 ? slot + TransportRing::size : slot; }

} // namespace

void TransportRing::push(const transport& record) {
    ++writeindex;
    if (writeindex >= size) {
        writeindex = 0;
        wrapped = true;
    }
    slots[writeindex] = record;
}

int TransportRing::slotof(int n) const {
    if (n < 0 || n >= count())
        return -1;
    return wrapslot(writeindex - n);
}

void compactring(TransportRing& ring, const CompactRule& rule) {
    const int filled = ring.count();
    int count = 0;
    for (int cls = 0; cls < 4; ++cls) {
        int p = ring.writeindex - count;
        if (p < 0)
            p = ring.wrapped ? p + TransportRing::size : 0;
        if (p < 0 || p >= TransportRing::size)
            p = 0;
        for (int k = count; k < filled; ++k) {
            if (inclass(ring.slots[p], cls) && !tooold(ring.slots[p], rule)) {
                const int target = wrapslot(ring.writeindex - count);
                const transport moved = ring.slots[p];
                int s = p;
                while (s != target) {
                    const int next = (s + 1) % TransportRing::size;
                    ring.slots[s] = ring.slots[next];
                    s = next;
                }
                ring.slots[target] = moved;
                ++count;
            }
            p = p == 0 ? TransportRing::size - 1 : p - 1;
        }
    }
}

uint32_t nextscanstart(uint32_t last, const TransportRing& send, const TransportRing& arrived) {
    uint32_t result = last;
    for (const TransportRing* ring : {&send, &arrived}) {
        uint32_t oldest = last;
        if (ring->wrapped)
            oldest = ring->slots[(ring->writeindex + 1) % TransportRing::size].ownoffset;
        else if (ring->writeindex >= 0)
            oldest = ring->slots[0].ownoffset;
        result = std::min(result, oldest);
    }
    return result;
}
