/*
 * Follows the links of a record backwards and then forwards, reading each neighbour by its file
 * offset, and writes the chain length and an arrival flag into the record handed in. Both walks
 * share one counter, and the second starts again from the unchanged start record.
 */
#include "apps/history/chaincount.h"

#include "apps/history/searchjob.h"
#include "shared/model/zvfahrt.h"

#include <algorithm>

namespace {

constexpr uint32_t recordSize = sizeof(transport);

// Offset 0 holds no transport: a link there is as broken as one off the grid.
bool readlink(TZVFahrt& reader, uint32_t offset, transport& record) {
    return offset != 0 && offset % recordSize == 0 &&
           reader.readfahrt(record, FahrtReadMode::AtOffset, HistoryOffset{offset}) ==
               ZvResult::Done;
}

} // namespace

bool countchain(TZVFahrt& reader, transport& r, int maxSteps) {
    int chain = 1;
    bool arrived = (r.flags & transportFlagArrivalMail) != 0;
    bool cut = false;
    transport x = r;
    for (int steps = 0; x.prevlink != x.ownoffset; ++steps) {
        transport previous;
        if (steps >= maxSteps || x.prevlink >= x.ownoffset ||
            !readlink(reader, x.prevlink, previous)) {
            cut = true;
            break;
        }
        x = previous;
        ++chain;
        arrived |= (x.flags & transportFlagArrivalMail) != 0;
    }
    x = r;
    for (int steps = 0; x.nextlink != 0; ++steps) {
        transport next;
        if (steps >= maxSteps || x.nextlink <= x.ownoffset || !readlink(reader, x.nextlink, next)) {
            cut = true;
            break;
        }
        x = next;
        ++chain;
        arrived |= (x.flags & transportFlagArrivalMail) != 0;
    }
    // The count is held at 65535 and stored by its bit pattern in a signed 16-bit field: 40000
    // lies there as -25536, so readers must cast back to uint16_t.
    r.chaincount = static_cast<int16_t>(static_cast<uint16_t>(std::min(chain, 65535)));
    if (arrived)
        r.flags |= transportChainArrived;
    return cut;
}
