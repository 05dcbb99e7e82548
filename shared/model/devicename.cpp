/*
 * Builds the on-screen label from an address and two type values; the diverter bit is tested
 * first, so typ and oben matter only for addresses below 128.
 */
#include "shared/model/devicename.h"

#include "shared/model/deviceid.h"

namespace {

constexpr uint8_t firstTubeStationType = 35;
constexpr uint8_t lastTubeStationType = 37;
// A tube station unless it is the variant mounted on top.
constexpr uint8_t tubeOrTopStationType = 39;

bool isTubeStation(uint8_t typ, uint8_t oben) {
    return (typ >= firstTubeStationType && typ <= lastTubeStationType) ||
           (typ == tubeOrTopStationType && oben == 0);
}

} // namespace

QString addressName(uint8_t address, uint8_t typ, uint8_t oben) {
    // Address 133 (0x85) loses its top bit and becomes "W5".
    if (isDiverterAddress(address))
        return QStringLiteral("W%1").arg(address & ~diverterAddressBit & 0xFF);
    return (isTubeStation(typ, oben) ? QStringLiteral("T%1") : QStringLiteral("S%1")).arg(address);
}
