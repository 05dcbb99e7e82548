/*
 * Sorts the differences between two settings records into two independent groups and returns one
 * bit for each group that differs, so the result is 0, either bit, or both (0x0003).
 */
#include "shared/link/propertiescompare.h"

#include <tuple>

namespace {

constexpr int firstZone = 1;
constexpr int lastZone = 254;

bool linkDiffers(const properties& now, const properties& before) {
    // Switching from online to offline skips the table, but the onlinepc comparison below still
    // reports it.
    if (now.onlinepc) {
        // Entries 0 and 255 are left out.
        for (int n = firstZone; n <= lastZone; ++n) {
            if (now.com[n] != before.com[n] || now.cc[n] != before.cc[n])
                return true;
        }
    }
    return now.onlinepc != before.onlinepc || now.dirs.dbdir != before.dirs.dbdir;
}

bool othersDiffer(const properties& now, const properties& before) {
    const auto compared = [](const properties& p) {
        // The tuple holds references into p, so nothing is copied; a setting missing from this
        // list does not set the bit.
        return std::tie(p.headline, p.language, p.setclock, p.setTAN, p.passwords[password0],
                        p.transparent, p.morvekcount, p.autostart, p.errormail, p.errorpager,
                        p.smtpserver, p.smtpport, p.smtpuser, p.smtppwd, p.smtpsendemail,
                        p.smtpsendname, p.smtpverifycert, p.pagernr, p.pagermsg, p.swcancel,
                        p.trtimeerror);
    };
    return compared(now) != compared(before);
}

} // namespace

uint16_t compareproperties(const properties& now, const properties& before) {
    uint16_t changes = 0;
    if (linkDiffers(now, before))
        changes |= linkSettingsChanged;
    if (othersDiffer(now, before))
        changes |= otherSettingsChanged;
    return changes;
}
