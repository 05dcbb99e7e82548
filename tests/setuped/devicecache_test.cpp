/*
 * Checks the list of nodes the cache takes from the index of a setup: how many it holds, which
 * ones a filter mode names, how names and addresses lead back to ids, and what an empty or
 * overlong index gives. The setups are built in memory with the record writers, so no file is
 * read. Loading comes first; BuildDeviceNameList then picks from the loaded entries, and namecount
 * and getdevicename refer to the list built last.
 */
#include "apps/setuped/devicecache.h"

#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/model/deviceid.h"
#include "shared/services/inidocument.h"
#include "tests/support/capturedwarnings.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace setupfile;

namespace {

// One central control 3, its zone 12 and three stations, the last of central control 4.
IniDocument smallPlant() {
    IniDocument setup;
    int n = 0;
    zvCC cc;
    // Gives the fields not set below a defined value, 255, instead of whatever was on the stack.
    std::memset(&cc, 255, sizeof cc);
    cc.cc = 3;
    writecc(setup, cc);
    // Index places count from 1 without gaps, hence the increment before use.
    writedevindex(setup, sectionname(3, 0, 0), ++n);
    zvZone zone;
    std::memset(&zone, 255, sizeof zone);
    zone.cc = 3;
    zone.zone = 12;
    writezone(setup, zone);
    // Address 254 stands for the zone's root, which the test below finds again as device number 12
    // * 256 + 254 = 3326.
    writedevindex(setup, sectionname(3, 12, 254), ++n);
    for (uint8_t address : {1, 2, 3}) {
        zvdevice d;
        std::memset(&d, 255, sizeof d);
        // Puts one station under another central control but in the same zone number, so that the
        // filter by central control has something to leave out.
        d.cc = address == 3 ? 4 : 3;
        d.devnr = makeDeviceId(12, address);
        d.typ = static_cast<uint8_t>(19 + address); // 20, 21, 22
        writedevice(setup, d);
        writedevindex(setup, sectionname(d.cc, 12, address), ++n);
    }
    return setup;
}

TEST(DeviceCache, HoldsEveryListedNodeAndNamesTheChosenOnes) {
    DeviceCache cache;
    cache.LoadDeviceCache(smallPlant());
    EXPECT_EQ(cache.cachecount(), 5);
    EXPECT_EQ(cache.getcacheddevice(0).typ, 3);
    EXPECT_EQ(cache.getcacheddevice(0).cc, 3);
    EXPECT_EQ(cache.getcacheddevice(1).devnr, 12 * 256 + 254);
    EXPECT_EQ(cache.getcacheddevice(4).cc, 4);
    EXPECT_EQ(cache.getcacheddevice(5).typ, 3); // past the count: entry 0
    EXPECT_EQ(cache.getcacheddevice(-1).typ, 3);

    struct ModeCase {
        DeviceCache::NameMode mode;
        uint8_t cc;
        QStringList names;
    };
    const ModeCase cases[] = {
        {DeviceCache::NameMode::All,
         0,
         {u"CC3"_s, u"Z12 Root"_s, u"Z12 S1"_s, u"Z12 S2"_s, u"Z12 S3"_s}},
        {DeviceCache::NameMode::Stations, 0, {u"Z12 S1"_s, u"Z12 S2"_s, u"Z12 S3"_s}},
        {DeviceCache::NameMode::StationsOfCc, 3, {u"Z12 S1"_s, u"Z12 S2"_s}},
        {DeviceCache::NameMode::Routed, 0, {u"Z12 S1"_s, u"Z12 S2"_s, u"Z12 S3"_s}},
    };
    for (const ModeCase& c : cases) {
        cache.BuildDeviceNameList(c.mode, c.cc);
        QStringList names;
        for (int n = 0; n < cache.namecount(); ++n)
            names.append(cache.getdevicename(n));
        EXPECT_EQ(names, c.names) << int(c.mode);
        // Asking one past the last name gives dashes instead of reading beyond the list.
        EXPECT_EQ(cache.getdevicename(cache.namecount()), u"---"_s);
    }
    // The id packs central control, zone and address: 3 * 65536 + 12 * 256 + 2 = 199682.
    EXPECT_EQ(cache.finddevicename(u"Z12 S2"_s), 3 * 65536 + 12 * 256 + 2);
    EXPECT_EQ(cache.finddevicename(u"---"_s), -1);
    EXPECT_EQ(cache.finddeviceid(4, 3), 12 * 256 + 3);
    // Address 3 exists only under central control 4, so the search under 3 ends with 65535.
    EXPECT_EQ(cache.finddeviceid(3, 3), 65535);
    EXPECT_EQ(cache.namecount(), 5); // finddeviceid lists every entry
}

TEST(DeviceCache, AnEmptyIndexGivesMinusOne) {
    DeviceCache cache;
    cache.LoadDeviceCache(IniDocument{});
    // Minus one, not zero, is the count when nothing is listed; loops that run while n is below
    // the count still do nothing.
    EXPECT_EQ(cache.cachecount(), -1);
    cache.BuildDeviceNameList(DeviceCache::NameMode::All);
    EXPECT_EQ(cache.namecount(), -1);
    EXPECT_EQ(cache.getdevicename(0), u"---"_s);
}

TEST(DeviceCache, StopsAtItsSizeAndSaysHowManyWereLeftOut) {
    IniDocument setup;
    // The entries name sections that do not exist. They still take up places, which is enough to
    // run three past the size.
    for (int n = 1; n <= DeviceCache::size + 3; ++n)
        writedevindex(setup, u"Dev%1"_s.arg(n), n);
    // Must exist before the load, which is when the warning is given.
    CapturedWarnings warnings("zelva.setuped");
    DeviceCache cache;
    cache.LoadDeviceCache(setup);
    EXPECT_EQ(cache.cachecount(), DeviceCache::size);
    EXPECT_EQ(cache.skipped(), 3);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().front().contains(u"3 are left out"_s));
}

} // namespace
