/*
 * Checks the zone and device grids against status records written through StatusFiles. Each test
 * puts records, updates the zone grid and, where devices matter, passes it to the device grid,
 * which scans only zones that have a head. An id holds the zone in its high byte and the address
 * in its low byte, with 0xFE for the zone head. The grids keep state between updates, so the order
 * of puts and updates is part of each test.
 */
#include "apps/history/livegrids.h"
#include "shared/model/statusfile.h"
#include "shared/services/language.h"
#include "tests/history/historyfixture.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

namespace {

class LiveGrids : public testing::Test {
  protected:
    void SetUp() override {
        loadProgramLanguage();
        // Without this check, missing texts would hide errors, since a test for an empty string
        // inside another one always succeeds.
        ASSERT_FALSE(langtext(211).isEmpty());
        ASSERT_EQ(files.statusfiles().resetstatusfiles(), ZvResult::Done);
    }
    struct Files {
        explicit Files(const QString& dir) : status(dir) {}
        StatusFiles& statusfiles() { return status; }
        StatusFiles status;
    };
    // The defaults give a device without errors. Putting an id a second time replaces its status,
    // which the refresh test relies on.
    void put(uint16_t id, uint8_t errors, uint8_t state = 0, uint8_t blower = 0, uint8_t level = 0,
             uint8_t value = 0) {
        zvstatus s{};
        s.id = id;
        s.written = 1;
        s.status = errors;
        s.zonestate = state;
        s.zonesummary = blower;
        s.pollcount = level;
        s.detail = value;
        ASSERT_EQ(files.status.writestatus(s), ZvResult::Done);
    }
    TestDataDir dir;
    // Must follow dir, whose folder it needs when it is constructed.
    Files files{dir.dataDir()};
};

TEST_F(LiveGrids, ZoneRowsTextsAndColours) {
    put(0x01FE, 0, 5);
    // The summary value 2 is what adds the second text and the number 1 to the state of row 2.
    put(0x02FE, 0, 3, 2);
    put(0x03FE, 0, 9);
    livegrids::ZoneGrid zones;
    ASSERT_TRUE(zones.updatezonegrid(files.status));
    EXPECT_TRUE(zones.row(1).shown);
    EXPECT_EQ(zones.row(1).state, langtext(181));
    EXPECT_EQ(zones.row(1).colour.start, livegrids::colours::green.start);
    EXPECT_EQ(zones.row(2).colour.start, livegrids::colours::alarm.start);
    EXPECT_EQ(zones.row(2).state, langtext(185) + "  " + langtext(189) + " 1");
    EXPECT_EQ(zones.row(3).colour.start, livegrids::colours::aqua.start);
    EXPECT_FALSE(zones.row(4).shown);
    EXPECT_FALSE(zones.present(4));
    // A state without a text of its own is shown by its number after a general text.
    EXPECT_EQ(livegrids::zonestatetext(42), langtext(187) + ": 42");
}

TEST_F(LiveGrids, DeviceRowsAndRefresh) {
    put(0x01FE, 0, 5);
    put(0x0105, 0x41, 0, 0, 0, 0); // bit 6 with status value 0
    put(0x0106, 0x40, 0, 0, 0, 7); // bit 6 with another value
    put(0x0107, 0, 0, 0, 1);       // only an error level of 1: OK and hidden
    put(0x0205, 0x80);             // zone 2 has no head: not scanned
    livegrids::ZoneGrid zones;
    ASSERT_TRUE(zones.updatezonegrid(files.status));
    // A device for which this returns nothing gets a name made from its id: 0x0105 becomes Z1 S5,
    // and the head 0x01FE becomes Z1GB.
    livegrids::DeviceGrid devices([](uint16_t id) -> std::optional<QString> {
        if (id == 0x0106)
            return QStringLiteral("Lab");
        return std::nullopt;
    });
    ASSERT_TRUE(devices.updatedevicegrid(files.status, zones));
    // Three devices and the head of zone 1. The hidden OK device counts as listed too and keeps
    // its row, so row numbers follow the ids and not what is visible.
    ASSERT_EQ(devices.listed(), 4);
    EXPECT_EQ(devices.row(1).name, "Z1 S5");
    EXPECT_TRUE(devices.row(1).state.contains(langtext(211)));
    EXPECT_TRUE(devices.row(1).state.contains(langtext(205)));
    EXPECT_EQ(devices.row(1).colour.start, livegrids::colours::orange.start);
    EXPECT_EQ(devices.row(2).name, "Lab");
    EXPECT_TRUE(devices.row(2).state.contains(langtext(208)));
    EXPECT_EQ(devices.row(3).state, " OK");
    EXPECT_FALSE(devices.row(3).shown);
    EXPECT_EQ(devices.row(4).name, "Z1GB");
    EXPECT_EQ(devices.deviceat(2), 0x0106);
    // Next tick: only listed devices are read, and a row is redrawn only when it changed.
    put(0x0105, 0x80);
    put(0x0108, 0x01);
    ASSERT_TRUE(devices.updatedevicegrid(files.status, zones));
    EXPECT_EQ(devices.redraws(), 1);
    EXPECT_EQ(devices.row(1).colour.start, livegrids::colours::alarm.start);
    EXPECT_EQ(devices.listed(), 4) << "a new problem waits for the next full scan";
    // Thirty more ticks are enough to include a full scan, which picks up 0x0108 as the fifth
    // device.
    for (int tick = 0; tick < 30; ++tick)
        ASSERT_TRUE(devices.updatedevicegrid(files.status, zones));
    EXPECT_EQ(devices.listed(), 5);
}

TEST_F(LiveGrids, DeviceGridHoldsAPlantsDevicesAndCountsTheRest) {
    // Five zones of 253 faulty devices each, more than a setup can hold.
    for (uint16_t zone = 1; zone <= 5; ++zone) {
        // The head makes the zone count as present; without it the zone's devices would not be
        // scanned.
        put(static_cast<uint16_t>(zone << 8 | 0xFE), 0, 5);
        for (uint16_t address = 1; address <= 253; ++address)
            put(static_cast<uint16_t>(zone << 8 | address), 0x80);
    }
    livegrids::ZoneGrid zones;
    ASSERT_TRUE(zones.updatezonegrid(files.status));
    livegrids::DeviceGrid devices(nullptr);
    // Created before the update, so that it catches the one warning given for each device left
    // out.
    CapturedWarnings warnings("zelva.history.live");
    ASSERT_TRUE(devices.updatedevicegrid(files.status, zones));
    EXPECT_EQ(devices.listed(), livegrids::maxDevices);
    EXPECT_EQ(devices.rowcount(), livegrids::maxDevices + 1);
    EXPECT_EQ(devices.unlisted(), 5u * 254 - livegrids::maxDevices);
    EXPECT_EQ(warnings.messages().size(), static_cast<qsizetype>(devices.unlisted()));
    // With 254 entries a zone in order of id, 0x0507 is entry 4 × 254 + 7 = 1023. Of the 5 × 254 =
    // 1270 entries, 247 are then left unlisted.
    EXPECT_EQ(devices.deviceat(livegrids::maxDevices), 0x0507);
    EXPECT_EQ(devices.deviceat(livegrids::maxDevices + 1), 0);
}

} // namespace
