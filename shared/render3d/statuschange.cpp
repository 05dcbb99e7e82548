/*
 * Compares freshly read records with the cached ones, gathers the differences as flag bits and
 * then brings the caches up to date. Comparing must come before copying, because the rules look at
 * the step from the old value to the new one. Repeating a call with the same records therefore
 * returns 0.
 */
#include "shared/render3d/statuschange.h"

#include "shared/link/devicetypes.h"
#include "shared/render3d/statusbytes.h"

#include <cstring>

namespace dt = devicetypes;

namespace {

constexpr uint8_t zoneStateError = 3;
// This is 2 << 8, so the comparison tests the fault level in the high byte whatever the low byte
// holds: 0x01FF is below it, 0x0200 reaches it.
constexpr uint16_t faultLevelTwo = 512;
// Types below the diverters (building, root, central control, zone, blower) have no status of
// their own to compare; the stations follow the diverters.
constexpr uint8_t firstDiverterType = dt::bridgeDiverter;
constexpr uint8_t firstStationType = dt::station20;

// The comparison covers the whole record, so a change in any byte sets the drawn flag, even in a
// field that no rule below looks at.
uint32_t statusRecordFlags(uint8_t typ, const zvstatus& fresh, const zvstatus& cache) {
    if (typ < firstDiverterType || std::memcmp(&fresh, &cache, sizeof fresh) == 0)
        return 0;
    uint32_t flags = changeflag::drawn;
    // Reported only when the bit goes from clear to set; an error that persists does not raise the
    // flag again.
    if ((fresh.status & deviceErrorBit) && !(cache.status & deviceErrorBit))
        flags |= changeflag::deviceError;
    const int count = fresh.pollcount;
    const int before = cache.pollcount;
    // Going from 1 to 3 meets the first condition and from 2 to 3 the second, while 3 to 4 meets
    // neither, so a count that keeps climbing by one is reported once.
    if ((count > 2 && count - before > 1) || before == 2) {
        flags |= changeflag::deviceError;
        if (typ == dt::station30)
            flags |= changeflag::type30Error;
    }
    // The exclusive or catches the bit changing in either direction.
    if (typ >= firstStationType && ((fresh.status ^ cache.status) & sendPlaceBit))
        flags |= changeflag::sendPlaceToggled;
    return flags;
}

} // namespace

uint32_t mergeStatus(uint8_t typ, const zvstatus& fresh, const zvstatus2& fresh2, zvstatus& cache,
                     zvstatus2& cache2) {
    uint32_t flags = 0;
    // statusRecordFlags returns 0 for a zone, so its state is compared here.
    if (typ == dt::zone && fresh.zonestate != cache.zonestate) {
        flags |= changeflag::drawn;
        if (fresh.zonestate == zoneStateError)
            flags |= changeflag::zoneError;
    }
    for (int n = 0; n < 16; ++n) {
        const uint16_t word = driveWord(fresh, n);
        if (word != driveWord(cache, n)) {
            flags |= changeflag::drive;
            if (word >= faultLevelTwo)
                flags |= changeflag::driveFault;
        }
    }
    flags |= statusRecordFlags(typ, fresh, cache);
    // Must follow the comparisons above, which still need the old record.
    cache = fresh;

    if (fresh2.sendplace != cache2.sendplace) {
        flags |= changeflag::drawn;
        cache2.sendplace = fresh2.sendplace;
    }
    // For other types the cached air state is left as setluft wrote it, whatever the fresh record
    // says.
    if (typ == dt::zone && fresh2.airstate != cache2.airstate) {
        flags |= changeflag::drive;
        cache2.airstate = fresh2.airstate;
    }
    for (int i = 0; i < 8; ++i) {
        if (fresh2.switchvalues[i] != cache2.switchvalues[i]) {
            flags |= changeflag::drawn;
            cache2.switchvalues[i] = fresh2.switchvalues[i];
        }
    }
    if (fresh2.activeswitch != cache2.activeswitch) {
        flags |= changeflag::drawn;
        cache2.activeswitch = fresh2.activeswitch;
    }
    if (fresh2.cmd5mark != cache2.cmd5mark || fresh2.cmd20mark != cache2.cmd20mark) {
        flags |= changeflag::drawn;
        cache2.cmd5mark = fresh2.cmd5mark;
        cache2.cmd20mark = fresh2.cmd20mark;
    }
    return flags;
}
