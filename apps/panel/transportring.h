#pragma once

#include "shared/model/transport.h"
#include "shared/model/zvdatetime.h"

#include <array>
#include <cstdint>

// One ring of the scan thread: the transports of one grid, newest at the write index.
struct TransportRing {
    static constexpr int size = 1024;

    std::array<transport, size> slots{};
    int32_t writeindex = -1; // slot of the newest record; -1 when empty
    bool wrapped = false;    // the write index has passed the last slot

    // Empties the ring; the slots keep their old contents.
    void reset() {
        writeindex = -1;
        wrapped = false;
    }
    int count() const { return wrapped ? size : writeindex + 1; }
    void push(const transport& record);
    // Slot of entry n counted back from the newest (n = 0); -1 when the entry is not held.
    int slotof(int n) const;
};

// What decides a record's age for the ordering.
struct CompactRule {
    bool autoconfirm = false;
    int32_t hours = 48;
    ZvDateTime now = 0;
};

// Orders the ring so that its newest slots hold the records that need attention: unanswered
// cancellations, then running transports, then unconfirmed ones that did not arrive, then the
// other unconfirmed ones; the rest keeps its order below them. With auto confirm on, a record
// older than the rule's hours (from its third time stamp, else its first) stays where it is.
void compactring(TransportRing& ring, const CompactRule& rule);

// Where the next pass starts: the oldest record either ring still holds, or last when a ring is
// empty and no held record lies before it.
uint32_t nextscanstart(uint32_t last, const TransportRing& send, const TransportRing& arrived);
