#include "shared/render3d/devafter.h"

#include "shared/render3d/statusbytes.h"

namespace {

constexpr uint8_t diverter2X = 12;
constexpr uint8_t diverter3X = 13;
constexpr uint8_t sendingStation = 23;
constexpr uint8_t tubeDiverterStation = 37;
constexpr uint8_t passOnState = 2;

} // namespace

uint16_t devAfter(uint8_t typ, uint32_t version, const zvstatus& status,
                  const SuccessorTable& successors) {
    if (typ == diverter2X || typ == diverter3X) {
        const uint8_t position = drivePosition(driveWord(status, 1));
        return position < successors.size() ? successors[position] : noSuccessor;
    }
    if (typ == sendingStation || typ == tubeDiverterStation) {
        auto state = static_cast<uint8_t>(driveWord(status, 0));
        if (versionBelowDoubled(version) && typ != tubeDiverterStation)
            state = static_cast<uint8_t>(state * 2);
        return state == passOnState ? successors[0] : noSuccessor;
    }
    return successors[0];
}
