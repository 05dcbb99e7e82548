/*
 * Chooses the next device from the successor table: diverters index it by drive position, two
 * station types use entry 0 only in the pass-on state, and other types use entry 0
 * unconditionally.
 */
#include "shared/render3d/devafter.h"

#include "shared/link/devicetypes.h"
#include "shared/render3d/statusbytes.h"

namespace dt = devicetypes;

namespace {

constexpr uint8_t passOnState = 2;

} // namespace

uint16_t devAfter(uint8_t typ, uint32_t version, const zvstatus& status,
                  const SuccessorTable& successors) {
    if (typ == dt::twoWayDiverter || typ == dt::threeWayDiverter) {
        const uint8_t position = drivePosition(driveWord(status, 1));
        return position < successors.size() ? successors[position] : noSuccessor;
    }
    if (typ == dt::station23 || typ == dt::station37) {
        auto state = static_cast<uint8_t>(driveWord(status, 0));
        // For these versions a station23 state of 1 becomes 2 and so matches passOnState.
        if (versionBelowDoubled(version) && typ != dt::station37)
            state = static_cast<uint8_t>(state * 2);
        return state == passOnState ? successors[0] : noSuccessor;
    }
    return successors[0];
}
