/*
 * Decides whether a transport record passes the history filter. An inactive filter passes
 * everything, and with the TAN criterion on, a record of that TAN passes whatever else is set.
 * After that the station and destination criteria are weighed together, while time, value, word,
 * error, zone and nibble must each hold if switched on.
 */
#include "apps/history/filterrecord.h"

namespace {

double selectedTime(const histfilterrecord& filter, const transport& r) {
    switch (filter.timeselect) {
    case 1:
        return r.lasttime;
    case 2:
        return r.endtime;
    default:
        return r.starttime;
    }
}

uint8_t zoneOf(uint16_t device) { return static_cast<uint8_t>(device >> 8); }

} // namespace

bool matchfilter(const histfilterrecord& filter, const transport& r) {
    if (!filter.active)
        return true;
    const transport& t = filter.templ;
    if (filter.tanon && r.tan == t.tan)
        return true;

    bool any = false;
    // With allmusthit off, a miss does not fail the record at once, so these two remember whether
    // a criterion was set and whether one hit.
    bool hit = false;
    // One station or destination criterion: false means the record fails at once.
    const auto criterion = [&](bool on, bool equal) {
        if (!on)
            return true;
        any = true;
        if (equal)
            hit = true;
        return equal || !filter.allmusthit;
    };
    if (!criterion(filter.dest1on, r.dest[0] == t.dest[0]))
        return false;
    if (filter.recdeston) {
        if (filter.destselect > 2)
            return false;
        // destselect 0 to 2 picks dest[1] to dest[3]; dest[0] has its own criterion above.
        const size_t which = 1u + filter.destselect;
        if (!criterion(true, r.dest[which] == t.dest[which]))
            return false;
    }
    if (!criterion(filter.senderon, r.reportdev == t.reportdev))
        return false;
    if (!criterion(filter.receiveron, r.reportword == t.reportword))
        return false;
    if (any && !hit)
        return false;

    if (filter.fromon || filter.toon) {
        const double time = selectedTime(filter, r);
        if (filter.fromon && time < filter.fromtime)
            return false;
        if (filter.toon && time > filter.totime)
            return false;
    }
    if (filter.valueon && t.code != r.code && t.code != static_cast<uint32_t>(r.value))
        return false;
    if (filter.wordon && t.code2 != r.code2 && t.code2 != static_cast<uint16_t>(r.value2))
        return false;
    if (filter.erroronly && r.error < 0)
        return false;
    if (filter.zoneon && filter.zone != zoneOf(r.sendstation))
        return false;
    if (filter.nibbleon) {
        const uint8_t nibble = t.reportbytes[0] & 0x0F;
        const uint8_t bytes = r.reportbytes[0];
        // The nibble may sit in either half of the byte: 5 matches both 0x53 and 0x35.
        return nibble == (bytes >> 4) || nibble == (bytes & 0x0F);
    }
    return true;
}
