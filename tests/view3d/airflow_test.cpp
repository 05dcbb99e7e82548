// The air-flow marks over a small plant, from real status files.
#include "apps/view3d/airflow.h"
#include "apps/view3d/statuspoll.h"
#include "tests/view3d/scenefixture.h"

namespace {

using viewtest::Node;

// Status records are written to files, polled into the device table and turned into marks by
// UpdateAirFlow, so the tests cover the whole path.
class AirFlow : public viewtest::SceneTest {
  protected:
    void SetUp() override { viewtest::resetStatus(files); }

    void zoneAir(uint8_t zone, uint8_t air) {
        zvstatus2 s{};
        // The zone's own record has address 254: zone 1 gives 0x01FE.
        s.id = static_cast<uint16_t>(zone << 8 | 254);
        s.airstate = air;
        ASSERT_EQ(files.writestatus2(s), ZvResult::Done);
    }
    void position(uint16_t id, uint8_t p) {
        zvstatus s{};
        s.id = id;
        // Entry 1 holds the output a diverter is set to.
        s.entries[1].value = p;
        ASSERT_EQ(files.writestatus(s), ZvResult::Done);
    }
    void marks(uint16_t id, uint8_t green, uint8_t yellow) {
        zvstatus2 s{};
        s.id = id;
        s.cmd5mark = green;
        s.cmd20mark = yellow;
        ASSERT_EQ(files.writestatus2(s), ZvResult::Done);
    }
    // The result of ready is used unchecked, so the id must belong to the loaded plant.
    uint8_t air(uint16_t id) const { return table.ready(id)->getluft(); }
    // The poll comes first because UpdateAirFlow works on what the table holds, not on the files.
    void pollAndMark() {
        pollStatus(table);
        UpdateAirFlow(table);
    }

    StatusFiles files{dir.dataDir()};
};

// Zone 1: head -> diverter 0x81; output 1: station 3 -> station 5; output 0: station 4.
const std::vector<Node> walkPlant{
    {1, 254, 4},
    {1, 0x81, 12, 254, 0, 1, 0, 1},
    {1, 3, 20, 0x81, 1, 2, 0, 1},
    {1, 4, 20, 0x81, 0, 3, 0, 1},
    {1, 5, 20, 3, 0, 4, 0, 1},
    {1, 249, 20, 255, 0, 5, 0, 1},
};

TEST_F(AirFlow, TheWalkFollowsTheDiverterOutput) {
    load(walkPlant);
    zoneAir(1, 1);
    // Device 0x0181 is the diverter. Output 1 leads to station 3 and on to station 5, so station 4
    // on output 0 stays unmarked.
    position(0x0181, 1);
    pollAndMark();
    EXPECT_EQ(air(0x0181), 1);
    EXPECT_EQ(air(0x0103), 1);
    EXPECT_EQ(air(0x0105), 1);
    EXPECT_EQ(air(0x0104), 0);

    zoneAir(1, 2);
    position(0x0181, 0);
    pollAndMark();
    EXPECT_EQ(air(0x0181), 2);
    EXPECT_EQ(air(0x0104), 2);
    EXPECT_EQ(air(0x0103), 0) << "marks of the old path are cleared";
    EXPECT_EQ(air(0x0105), 0);
}

TEST_F(AirFlow, AddressesFrom248KeepTheirMark) {
    load(walkPlant);
    // 0x01F9 is address 249 and keeps its mark, while address 4 lies below 248 and is cleared.
    table.ready(0x01F9)->setluft(2);
    table.ready(0x0104)->setluft(2);
    UpdateAirFlow(table);
    EXPECT_EQ(air(0x01F9), 2);
    EXPECT_EQ(air(0x0104), 0);
}

TEST_F(AirFlow, FahrroutineOneMarksOnlyTheFirstDeviceWithTheMark) {
    Node head{2, 254, 4};
    head.fahrroutine = 1;
    load({head, {2, 1, 20, 254, 0, 1, 0, 1}, {2, 2, 20, 1, 0, 2, 0, 1}, {2, 3, 20, 2, 0, 3, 0, 1}});
    zoneAir(2, 2);
    marks(0x0202, 1, 1);
    marks(0x0203, 0, 1);
    marks(0x0201, 1, 0);
    pollAndMark();
    EXPECT_EQ(air(0x0201), 0) << "green mark only; air 2 looks for yellow";
    EXPECT_EQ(air(0x0202), 2);
    EXPECT_EQ(air(0x0203), 0) << "only the first";

    zoneAir(2, 1);
    // Air 1 looks for the green mark. Devices 1 and 2 both have it, and device 1 comes first.
    pollAndMark();
    EXPECT_EQ(air(0x0201), 1);
    EXPECT_EQ(air(0x0202), 0);

    zoneAir(2, 3);
    pollAndMark();
    EXPECT_EQ(air(0x0201), 0) << "other air values mark nothing";
}

TEST_F(AirFlow, ALoopIsCutAndEnds) {
    // Station 2 follows station 1 and, by a diverter set back into its own path, leads to
    // station 1 again.
    load({{3, 254, 4}, {3, 1, 20, 254, 0, 1, 0, 1}, {3, 2, 20, 1, 0, 2, 0, 1}});
    // Station 1 leads to 2 and 2 back to 1. Both are marked once, and the test finishing at all
    // shows that the walk stops.
    table.ready(0x0302)->setdevafter(0x0301, 0);
    zoneAir(3, 1);
    pollAndMark();
    EXPECT_EQ(air(0x0301), 1);
    EXPECT_EQ(air(0x0302), 1);
}

TEST_F(AirFlow, AZoneWithoutHeadIsLeftAlone) {
    // The plant has no node with address 254, so the mark is neither set nor cleared.
    load({{4, 1, 20, 255, 0, 1, 0, 1}});
    table.ready(0x0401)->setluft(1);
    UpdateAirFlow(table);
    EXPECT_EQ(air(0x0401), 1);
}

} // namespace
