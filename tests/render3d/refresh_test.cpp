/*
 * Checks how a drawn device follows the status records on disk: the change flags refresh returns,
 * when its display lists are compiled again, and which GL calls end up in them. A test writes
 * records through the StatusFixture, calls refresh on a device built by made, and reads the
 * recorded calls back from the GlRecorder. Lists are looked up by a base number plus the device
 * id, so device 0x0105, which is 261, has the lists 100261, 200261 and 400261. The order of steps
 * matters: a refresh compares the files with what the device cached before, so a record has to be
 * written before the refresh that should see it.
 */
#include "rendertestsupport.h"

#include "shared/model/deviceid.h"
#include "shared/render3d/statusbytes.h"
#include "shared/render3d/statuschange.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The member order matters: files writes its empty records into the folder that data provides, so
// data has to be constructed first. The devices are locals of the tests and are destroyed before
// gl, which they draw into.
class Refresh : public ::testing::Test {
  protected:
    void SetUp() override { ensureGuiApplication(); }

    // Builds a device in zone 1 whatever zone record is passed. The folder and the textures are
    // set before Init, because Init already compiles lists that hold texture binds.
    std::unique_ptr<TZVGfx300Device> made(uint8_t address, uint8_t typ,
                                          const zvZone& zone = zoneRecord(1, 7)) {
        auto device = std::make_unique<TZVGfx300Device>(gl);
        device->setdbdir(data.dataDir());
        // Slot s gets texture 700 + s, so a recorded bind tells its slot: "bindTexture 709" is
        // slot 9, the digit 9.
        for (int s = 0; s < 32; ++s)
            device->SetTexture(s, 700 + s, false);
        gfxdata g = placedGfx();
        g.gfxrs = 0x03;
        device->Init(deviceRecord(1, address, typ), zone, g, counter);
        return device;
    }

    static zvstatus status(uint16_t id) {
        zvstatus s{};
        s.id = id;
        return s;
    }
    static zvstatus2 status2(uint16_t id) {
        zvstatus2 s{};
        s.id = id;
        return s;
    }

    TestDataDir data;
    StatusFixture files{data.dataDir()};
    GlRecorder gl;
    uint16_t counter = 0;
};

// One step from a cached state to a new one. after works on the records that before has already
// changed, so fields it leaves alone keep their values and cannot raise a flag.
struct ChangeCase {
    const char* name;
    uint8_t typ;
    std::function<void(zvstatus&, zvstatus2&)> before;
    std::function<void(zvstatus&, zvstatus2&)> after;
    uint32_t flags;
};

TEST_F(Refresh, ReportsWhatChangedAsFlags) {
    const auto none = [](zvstatus&, zvstatus2&) {};
    // The flags are compared as a whole, so a flag too many fails as well as a missing one. The
    // pollcount cases mark out the error rule: 1 to 3 and 2 to 0 report deviceError, while 3 to 4
    // reports only drawn.
    const ChangeCase cases[] = {
        {"nothing changed", 20, none, none, 0},
        {"a status byte of a station", 20, none, [](zvstatus& s, zvstatus2&) { s.detail = 1; },
         changeflag::drawn},
        {"status bytes of a building are not drawn", 0, none,
         [](zvstatus& s, zvstatus2&) { s.detail = 1; }, 0},
        {"a drive entry", 20, none, [](zvstatus& s, zvstatus2&) { s.entries[3].value = 1; },
         changeflag::drive | changeflag::drawn},
        {"a drive entry of a building", 0, none,
         [](zvstatus& s, zvstatus2&) { s.entries[3].value = 1; }, changeflag::drive},
        {"a drive entry at fault level 2", 13, none,
         [](zvstatus& s, zvstatus2&) { s.entries[1].value = 0x0201; },
         changeflag::drive | changeflag::driveFault | changeflag::drawn},
        {"the error bit newly set", 20, none, [](zvstatus& s, zvstatus2&) { s.status = 0x80; },
         changeflag::drawn | changeflag::deviceError},
        {"the error bit still set", 20, [](zvstatus& s, zvstatus2&) { s.status = 0x80; },
         [](zvstatus& s, zvstatus2&) { s.status = 0x80 | 0x02; }, changeflag::drawn},
        {"error count jumps", 20, [](zvstatus& s, zvstatus2&) { s.pollcount = 1; },
         [](zvstatus& s, zvstatus2&) { s.pollcount = 3; },
         changeflag::drawn | changeflag::deviceError},
        {"error count creeps", 20, [](zvstatus& s, zvstatus2&) { s.pollcount = 3; },
         [](zvstatus& s, zvstatus2&) { s.pollcount = 4; }, changeflag::drawn},
        {"error count was 2", 20, [](zvstatus& s, zvstatus2&) { s.pollcount = 2; },
         [](zvstatus& s, zvstatus2&) { s.pollcount = 0; },
         changeflag::drawn | changeflag::deviceError},
        {"error count of a type 30", 30, none, [](zvstatus& s, zvstatus2&) { s.pollcount = 5; },
         changeflag::drawn | changeflag::deviceError | changeflag::type30Error},
        {"send-place bit toggles on a station", 20, none,
         [](zvstatus& s, zvstatus2&) { s.status = 0x01; },
         changeflag::drawn | changeflag::sendPlaceToggled},
        {"send-place bit on a diverter", 13, none, [](zvstatus& s, zvstatus2&) { s.status = 0x01; },
         changeflag::drawn},
        {"zone state", 4, none, [](zvstatus& s, zvstatus2&) { s.zonestate = 5; },
         changeflag::drawn},
        {"zone state to ERROR", 4, none, [](zvstatus& s, zvstatus2&) { s.zonestate = 3; },
         changeflag::drawn | changeflag::zoneError},
        {"zone air", 4, none, [](zvstatus&, zvstatus2& s2) { s2.airstate = 1; }, changeflag::drive},
        {"a station's air is left to setluft", 20, none,
         [](zvstatus&, zvstatus2& s2) { s2.airstate = 1; }, 0},
        {"send-place carrier", 20, none, [](zvstatus&, zvstatus2& s2) { s2.sendplace = 1; },
         changeflag::drawn},
        {"a tube switch", 5, none, [](zvstatus&, zvstatus2& s2) { s2.switchvalues[7] = 1; },
         changeflag::drawn},
        {"the active switch", 5, none, [](zvstatus&, zvstatus2& s2) { s2.activeswitch = 2; },
         changeflag::drawn},
        {"the green mark", 5, none, [](zvstatus&, zvstatus2& s2) { s2.cmd5mark = 1; },
         changeflag::drawn},
        {"the yellow mark", 5, none, [](zvstatus&, zvstatus2& s2) { s2.cmd20mark = 1; },
         changeflag::drawn},
        {"the firmware version alone", 20, none,
         [](zvstatus&, zvstatus2& s2) { s2.version = 0x42600; }, 0},
    };
    uint8_t address = 1;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 4 has its status under address 254 of the zone in its zone record, here 0x02FE,
        // although made gives the device itself zone 1 and address 0. The other types take a new
        // address for each case, so no case meets the records of an earlier one.
        const uint16_t id = c.typ == 4 ? makeDeviceId(2, 254) : makeDeviceId(1, address++);
        zvstatus s = status(id);
        zvstatus2 s2 = status2(id);
        c.before(s, s2);
        files.put(s);
        files.put(s2);
        const auto device =
            c.typ == 4 ? made(0, 4, zoneRecord(2, 7)) : made(deviceAddress(id), c.typ);
        // Takes the before state into the cache. Its own flags are not checked, since they
        // describe the step from the empty state.
        device->refresh();
        c.after(s, s2);
        files.put(s);
        files.put(s2);
        EXPECT_EQ(device->refresh(), c.flags);
        EXPECT_EQ(device->refresh(), 0u); // taken into the cache
    }
}

TEST_F(Refresh, ChangeRebuildsTheListsAndNoChangeDoesNot) {
    const auto device = made(5, 20);
    // Init has compiled the list already, so the test counts from here and not from zero.
    const int before = gl.compilations(100261);
    EXPECT_EQ(device->refresh(), 0u);
    EXPECT_EQ(gl.compilations(100261), before);
    zvstatus s = status(0x0105);
    s.status = 0x80;
    files.put(s);
    EXPECT_NE(device->refresh(), 0u);
    // Exactly one more compilation: a change must not build the same list twice.
    EXPECT_EQ(gl.compilations(100261), before + 1);
    EXPECT_TRUE(gl.list(400261).contains("color 1 0 0 1")); // its plate turned red
}

TEST_F(Refresh, UnreadableRecordChangesNothing) {
    // The device is made while its record is still empty and the error bit is written afterwards,
    // so a change is waiting throughout the loop. A refresh that ignored the unreadable record
    // would report it and fail the case.
    const auto device = made(5, 20);
    zvstatus s = status(0x0105);
    s.status = 0x80;
    files.put(s);
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
    };
    // Each of the three sources is enough to stop a refresh: the device's own record, the record
    // of address 0 in its zone, and the second status file. Mending the first puts s back with its
    // error bit, so the change is still waiting for the next case.
    const Case cases[] = {
        {"own record", [&] { files.spoil(0x0105); }, [&] { files.put(s); }},
        {"zone's address 0", [&] { files.spoil(0x0100); }, [&] { files.put(status(0x0100)); }},
        {"status2 file gone",
         [&] { QFile::rename(status2FilePath(data.dataDir()), data.dataDir() + "x"); },
         [&] { QFile::rename(data.dataDir() + "x", status2FilePath(data.dataDir())); }},
    };
    for (const Case& c : cases) {
        c.spoil();
        // Counted after the spoiling and before the refresh, so the comparison covers this one
        // call.
        const int compiled = gl.compilations(100261);
        EXPECT_EQ(device->refresh(), 0u) << c.name;
        EXPECT_EQ(device->getstatus().status, 0) << c.name;
        EXPECT_EQ(gl.compilations(100261), compiled) << c.name;
        c.mend();
    }
    EXPECT_NE(device->refresh(), 0u); // the next call tries again
    EXPECT_EQ(device->getstatus().status, 0x80);
}

TEST_F(Refresh, ZoneShowsItsBlowersSwitchesWhileTheBlowerReads) {
    const auto zone = made(0, 4, zoneRecord(1, 7));
    // Zone 1 names device 7 as its blower, so the switch values are expected from record 0x0107
    // and not from the zone's own 0x01FE.
    zvstatus blower = status(0x0107);
    zvstatus2 blower2 = status2(0x0107);
    setCarrierMask(blower, 0x0002);
    blower2.switchvalues[1] = 150;
    // The active switch counts from 1, while switchvalues counts from 0: 2 means switchvalues[1],
    // whose 150 is shown as "99".
    blower2.activeswitch = 2;
    files.put(blower);
    files.put(blower2);
    EXPECT_EQ(zone->refresh(), changeflag::drawn);
    EXPECT_EQ(zone->getstatus2().switchvalues[1], 150);
    EXPECT_EQ(zone->getstatus().marker, 0x02);
    // Switch 1 is active: red, a little larger, showing "99" with its lying carrier.
    const QStringList moving = gl.list(200000 + 0x01FE);
    EXPECT_TRUE(containsInOrder(moving, {"color 1 0 0 1", "scale 1.515 1.515 1.515", "callList 40",
                                         "bindTexture 709", "bindTexture 709",
                                         "color 0.5 0.5 0.5 1", "callList 60"}));
    // Switch 0 is off: a small dark ball without air.
    EXPECT_TRUE(containsInOrder(moving, {"color 0 0 0.4 1", "scale 0.8 0.8 0.8"}));

    // The blower's record spoiled: the zone keeps refreshing its own state from its records.
    files.spoil(0x0107);
    zvstatus own = status(0x01FE);
    own.zonestate = 5;
    files.put(own);
    EXPECT_EQ(zone->refresh(), changeflag::drawn);
    EXPECT_EQ(zone->getstatus().zonestate, 5);
    // spoil rewrites only the first status file, so the blower's second record still holds 150.
    // The zone drops it all the same and shows the 0 of its own record.
    EXPECT_EQ(zone->getstatus2().switchvalues[1], 0);
}

TEST_F(Refresh, OwnStateBytesSurviveRefresh) {
    const auto device = made(5, 20);
    device->setselected(true);
    device->seteditmode(true);
    device->setlastwp(4);
    zvstatus2 s2 = status2(0x0105);
    // Fills the bytes in which the device keeps its own state with a foreign pattern. If refresh
    // copied the record whole, 0x55 would replace the selection, the edit mode and the last
    // waypoint.
    std::fill(std::begin(s2.spare2), std::end(s2.spare2), 0x55);
    s2.spare9 = 0x55;
    // A real change, so that the refresh has something new to take over from this record.
    s2.sendplace = 1;
    files.put(s2);
    device->refresh();
    const zvstatus2 cached = device->getstatus2();
    EXPECT_EQ(cached.spare2[1], 1);
    EXPECT_EQ(cached.spare2[2], 1);
    EXPECT_EQ(cached.spare9, 4);
    EXPECT_TRUE(device->getselected());
}

// The expected binds follow from the slots: the state word is texture 720 + state for states 0 to
// 9, so state 5 binds 725, and states 10 and 255 bind none.
struct ZoneFrontCase {
    const char* name;
    uint8_t mode;       // status byte 3
    uint8_t state;      // status byte 7
    uint16_t secondSet; // word at offset 74
    QStringList binds;  // texture binds of the front list, in order
};

TEST_F(Refresh, ZoneFrontPicturesFollowBlowerModeAndState) {
    const ZoneFrontCase cases[] = {
        {"mode 0, Serv", 0, 0, 0, {"bindTexture 715", "bindTexture 720"}},
        {"mode 1", 1, 5, 0, {"bindTexture 713", "bindTexture 725"}},
        {"mode 1, second set", 1, 5, 256, {"bindTexture 716", "bindTexture 725"}},
        {"mode 2", 2, 9, 0, {"bindTexture 714", "bindTexture 729"}},
        {"mode 2, second set", 2, 9, 0x0100, {"bindTexture 717", "bindTexture 729"}},
        {"error picture", 0x80, 3, 0, {"bindTexture 718", "bindTexture 723"}},
        {"mode 3 binds no blower picture", 3, 1, 0, {"bindTexture 721"}},
        {"state beyond the words binds no word", 1, 10, 0, {"bindTexture 713"}},
        {"state 255 binds no word", 1, 255, 0, {"bindTexture 713"}},
    };
    const auto zone = made(0, 4, zoneRecord(1, 7));
    for (const ZoneFrontCase& c : cases) {
        zvstatus s = status(0x01FE);
        s.status = c.mode;
        s.zonestate = c.state;
        // The word is stored low byte first: 0x0100 gives zonesummary 0 and zonedetail 1, which
        // selects the second set of blower pictures.
        s.zonesummary = static_cast<uint8_t>(c.secondSet);
        s.zonedetail = static_cast<uint8_t>(c.secondSet >> 8);
        s.detail = static_cast<uint8_t>(&c - cases); // always a change
        files.put(s);
        zone->refresh();
        // Builds the lists directly, so the binds read below do not depend on the flags of the
        // refresh.
        zone->makedevlist();
        QStringList binds;
        for (const QString& call : gl.list(400000 + 0x01FE))
            if (call.startsWith("bindTexture"))
                binds << call;
        EXPECT_EQ(binds, c.binds) << c.name;
    }
}

TEST_F(Refresh, TubeStationShowsItsFrontOnlyWhileInError) {
    const auto device = made(5, 39);
    // Without an error the front list has no vertex at all. The same list gets its red plate once
    // status bit 0x80 is set.
    EXPECT_EQ(countCalls(gl.list(400261), "vertex"), 0);
    zvstatus s = status(0x0105);
    s.status = 0x80;
    files.put(s);
    device->refresh();
    EXPECT_TRUE(containsInOrder(gl.list(400261),
                                {"translate -0.35 -0.12 0.2", "callList 95", "color 1 0 0 1"}));
}

TEST_F(Refresh, DiverterFlapPointsAtTheOutletOfItsPosition) {
    const auto device = made(0x81, 13);
    // The angle is the position times 90 degrees, read from entries[1]. Position 0 equals the
    // empty record, so that round checks the lists as Init built them.
    for (const auto& [position, angle] : {std::pair{0, "rotate 0 0 0 1"},
                                          {1, "rotate 90 0 0 1"},
                                          {2, "rotate 180 0 0 1"},
                                          {3, "rotate 270 0 0 1"}}) {
        zvstatus s = status(0x0181);
        s.entries[1].value = static_cast<uint16_t>(position);
        files.put(s);
        device->refresh();
        EXPECT_TRUE(gl.list(200000 + 0x0181).contains(angle)) << position;
    }
}

TEST_F(Refresh, GateHalvesItsPositionFromTheDoublingFirmware) {
    const auto device = made(5, 21);
    struct Case {
        uint32_t version;
        const char* gate;
        const char* carrier;
    };
    // The position is drawn at a tenth of a unit per step, and from version 0x42600 on at half of
    // that: the value 2 moves the gate by 0.2 with 0x42500 and by 0.1 with 0x42600. The carrier
    // moves along with the gate.
    for (const Case& c : {Case{0x42500, "translate -0.2 0 -0.35", "translate -0.2 0 -0.53"},
                          Case{0x42600, "translate -0.1 0 -0.35", "translate -0.1 0 -0.53"}}) {
        zvstatus s = status(0x0105);
        s.entries[0].value = 2;
        s.status = 0x40; // a carrier in the station
        zvstatus2 s2 = status2(0x0105);
        s2.version = c.version;
        files.put(s);
        files.put(s2);
        device->refresh();
        // The second round differs from the first in the version alone, which raises no flag and
        // so compiles nothing. Without this call the list would still show the gate at -0.2.
        device->makedevlist();
        const QStringList moving = gl.list(200261);
        EXPECT_TRUE(moving.contains(c.gate)) << c.version;
        EXPECT_TRUE(moving.contains(c.carrier)) << c.version;
    }
}

TEST_F(Refresh, CarouselCarriersTurnWithItsPosition) {
    const auto device = made(5, 38);
    zvstatus zoneAddressZero = status(0x0100);
    // The ring's slots are read from the errors of address 0 in the zone, not from the carousel's
    // own record. Slot 0 gets a value of its own and the others 0xFFFFFFFF, so the carrier found
    // below is the one in slot 0.
    std::fill(std::begin(zoneAddressZero.errors), std::end(zoneAddressZero.errors), 0xFFFFFFFF);
    zoneAddressZero.errors[0] = 0x00000012;
    files.put(zoneAddressZero);
    // Returns the call two places before the first carrier, which is its translation. Without a
    // carrier indexOf gives -1 and the result is an empty string, which matches no expected
    // position.
    const auto carrierAt = [&] {
        const QStringList moving = gl.list(200261);
        const qsizetype carrier = moving.indexOf("callList 60");
        return carrier > 2 ? moving[carrier - 2] : QString();
    };
    zvstatus s = status(0x0105);
    // Changes the station's own record, so that the refresh rebuilds the lists with the ring
    // contents written above.
    s.detail = 1;
    files.put(s);
    device->refresh();
    EXPECT_EQ(carrierAt(), "translate 0 0.3 -0.3");
    s.entries[0].value = 1; // one step on: slot 0 now stands at ring place 15
    files.put(s);
    device->refresh();
    EXPECT_EQ(carrierAt(), "translate -0.1 0.3 -0.3");
    s.status = 0x40; // a carrier in the station ends the drawing before the ring
    files.put(s);
    device->refresh();
    EXPECT_EQ(countCalls(gl.list(200261), "callList 60"), 0);
}

TEST_F(Refresh, FirstRefreshOfAResetRecordReportsNothing) {
    const auto device = made(5, 20);
    EXPECT_EQ(device->refresh(), 0u);
    zvstatus s = status(0x0106);
    s.detail = 9;
    files.put(s);
    // Made after its record was filled: Init does not count the record as seen, so the first
    // refresh still compares it with an empty one and reports the difference.
    const auto other = made(6, 20);
    EXPECT_EQ(other->refresh(), changeflag::drawn);
}

} // namespace
