/*
 * Checks which settings count as changed when two sets are compared. compareproperties answers
 * with a bit mask: linkSettingsChanged for the zone table and the data folder,
 * otherSettingsChanged for the rest that matters, and 0 when nothing differs or only fields it
 * leaves out do. A table of single changes to one common baseline pins the group of each field,
 * and a second test covers the switch that makes the zone table count.
 */
#include "shared/link/propertiescompare.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The baseline is online because the zone table is compared only then; offline, the port and
// central control cases would give 0.
properties onlineSettings() {
    properties settings;
    settings.onlinepc = true;
    settings.com[4] = ComPort{1};
    settings.cc[4] = 1;
    settings.dirs.dbdir = u"/plant/data/"_s;
    settings.passwords = {u"$pbkdf2-sha256$1$a$b"_s, u"zweit"_s, u"fesok"_s};
    return settings;
}

// change edits a copy of the baseline, and expected is the whole mask, so an extra bit fails the
// case as well as a missing one.
struct Case {
    const char* what;
    std::function<void(properties&)> change;
    uint16_t expected;
};

// Fields with a 0 are left out on purpose: of the three entries in passwords only the first
// counts, while the master password does not and the smtp password does. A new field in properties
// needs a row here to fix its group.
TEST(Compareproperties, EachFieldCountsWhereItBelongs) {
    const Case cases[] = {
        {"nothing", [](properties&) {}, 0},
        {"port of a zone", [](properties& p) { p.com[4] = ComPort{2}; }, linkSettingsChanged},
        {"central control", [](properties& p) { p.cc[200] = 3; }, linkSettingsChanged},
        {"zone 255 is not compared", [](properties& p) { p.cc[255] = 3; }, 0},
        {"data folder", [](properties& p) { p.dirs.dbdir = u"/other/"_s; }, linkSettingsChanged},
        {"headline", [](properties& p) { p.headline = u"Lab"_s; }, otherSettingsChanged},
        {"language", [](properties& p) { p.language = 1; }, otherSettingsChanged},
        {"first password",
         [](properties& p) { p.passwords[password0] = u"$pbkdf2-sha256$1$c$d"_s; },
         otherSettingsChanged},
        {"second password", [](properties& p) { p.passwords[password1] = u"x"_s; }, 0},
        {"service password", [](properties& p) { p.passwords[servicePassword] = u"x"_s; }, 0},
        {"master password", [](properties& p) { p.masterpassword = u"x"_s; }, 0},
        {"smtp password", [](properties& p) { p.smtppwd = u"x"_s; }, otherSettingsChanged},
        {"smtp port", [](properties& p) { p.smtpport = 587; }, otherSettingsChanged},
        {"certificate check", [](properties& p) { p.smtpverifycert = false; },
         otherSettingsChanged},
        {"autostart", [](properties& p) { p.autostart[2] = true; }, otherSettingsChanged},
        {"time limit", [](properties& p) { p.trtimeerror = 20; }, otherSettingsChanged},
        {"pager number", [](properties& p) { p.pagernr = u"1"_s; }, otherSettingsChanged},
        {"swcancel", [](properties& p) { p.swcancel = true; }, otherSettingsChanged},
        {"error mail address", [](properties& p) { p.errormailadr = u"a@b"_s; }, 0},
        {"error mail text", [](properties& p) { p.errormailtxt = u"t"_s; }, 0},
        {"release", [](properties& p) { p.release = u"V 9"_s; }, 0},
        {"remote, exists", [](properties& p) { p.remote = p.exists = true; }, 0},
        {"line mode, module",
         [](properties& p) {
             // Neither the line mode of a zone nor a module flag is compared, even though the zone
             // itself is in use.
             p.zv13zone[4] = 2;
             p.modul[0] = true;
         },
         0},
        {"headline and folder",
         [](properties& p) {
             // One change from each group must set both bits; finding the first must not end the
             // comparison.
             p.headline = u"x"_s;
             p.dirs.dbdir = u"/x/"_s;
         },
         otherSettingsChanged | linkSettingsChanged},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that no change leaks into the next one. The new settings
        // are the first argument, the old ones the second.
        properties now = onlineSettings();
        c.change(now);
        EXPECT_EQ(compareproperties(now, onlineSettings()), c.expected) << c.what;
    }
}

// The first argument's onlinepc decides. With both sides offline the different cc[7] gives 0; once
// the new side is online the link bit is set, and going online adds no otherSettingsChanged.
TEST(Compareproperties, ZoneTableCountsOnlyWhenNowOnline) {
    properties before = onlineSettings();
    before.onlinepc = false;
    properties now = before;
    now.cc[7] = 9;
    EXPECT_EQ(compareproperties(now, before), 0);
    now.onlinepc = true;
    EXPECT_EQ(compareproperties(now, before), linkSettingsChanged);
}

} // namespace
