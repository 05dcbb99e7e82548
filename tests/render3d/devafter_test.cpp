/*
 * Checks which device follows another on the air path, given positions, station states and
 * firmware versions. The SmallPlant tests build linked devices, write status files, refresh the
 * devices and walk from the zone head through getdevafter. The DevAfter tests work without files:
 * one calls devAfter with a table whose values reveal the output chosen, the other stores
 * successors directly in a device.
 */
#include "rendertestsupport.h"

#include "shared/render3d/devafter.h"

#include <gtest/gtest.h>

#include "shared/model/deviceid.h"
#include "tests/support/testdatadir.h"

#include <map>
#include <vector>

namespace {

// A small zone: the zone head feeds 3X diverter 0x81; the diverter feeds sending station 3 on
// output 0, 2X diverter 0x82 on output 1 and station 4 on output 2; the 2X feeds stations 5 and
// 6; station 3 feeds station 7. Successors are filled as the view fills them, from devbefore and
// dir; positions come from the status files.
class SmallPlant : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureGuiApplication();
        add(254, 4, 0, 0);
        add(0x81, 13, 254, 0);
        add(3, 23, 0x81, 0);
        add(0x82, 12, 0x81, 1);
        add(4, 20, 0x81, 2);
        add(5, 20, 0x82, 0);
        add(6, 20, 0x82, 1);
        add(7, 20, 3, 0);
        // Linking waits until all devices are in the map, because at throws for a parent that has
        // not been added. A before of 0 marks the zone head, which has no parent.
        for (auto& [address, entry] : devices) {
            if (entry.before == 0)
                continue;
            TZVGfx300Device& parent = *devices.at(entry.before).device;
            // Only types 12 and 13 have several outputs, so only there does dir choose the index.
            // For other parents the successor goes to index 0, where a station passing on looks
            // for it.
            const bool diverter = parent.gettyp() == 12 || parent.gettyp() == 13;
            parent.setdevafter(makeDeviceId(1, address), diverter ? entry.dir : 0);
        }
    }

    void add(uint8_t address, uint8_t typ, uint8_t before, uint8_t dir) {
        zvdevice d = deviceRecord(1, address, typ);
        auto device = std::make_unique<TZVGfx300Device>(gl);
        device->setdbdir(data.dataDir());
        device->Init(d, zoneRecord(1, 0), placedGfx(), counter);
        devices[address] = {std::move(device), before, dir};
    }

    // Diverters keep their position in entry 1 and stations their state in entry 0. Each call
    // writes fresh records, so the device's other entries return to zero. The default version is
    // the lowest at which states are not doubled.
    void position(uint8_t address, int entry, uint16_t value, uint32_t version = 0x42600) {
        zvstatus s{};
        zvstatus2 s2{};
        s.id = s2.id = makeDeviceId(1, address);
        s.entries[entry].value = value;
        s2.version = version;
        files.put(s);
        files.put(s2);
    }

    // The addresses along the air path from the zone head, refreshed first.
    std::vector<int> airPath() {
        // getdevafter answers from the status a device has loaded, so without this the walk would
        // miss what position has just written.
        for (auto& [address, entry] : devices)
            entry.device->refresh();
        std::vector<int> path{254};
        // Both noSuccessor and 0 end the walk. The limit of 10 addresses stops it if a wrong link
        // closes a ring, which would otherwise loop forever.
        for (uint16_t next = devices.at(254).device->getdevafter();
             next != noSuccessor && next != 0 && path.size() < 10;
             next = devices.at(deviceAddress(next)).device->getdevafter())
            path.push_back(deviceAddress(next));
        return path;
    }

    struct Entry {
        std::unique_ptr<TZVGfx300Device> device;
        uint8_t before = 0;
        uint8_t dir = 0;
    };

    // The order of these members matters: files needs the folder of data when it is built, and
    // devices comes after gl so that the devices are destroyed while the recorder they refer to
    // still exists.
    TestDataDir data;
    StatusFixture files{data.dataDir()};
    GlRecorder gl;
    uint16_t counter = 0;
    std::map<uint8_t, Entry> devices;
};

TEST_F(SmallPlant, AirPathFollowsDiverterPositionsAndStationState) {
    EXPECT_EQ(airPath(), (std::vector<int>{254, 0x81, 3})); // all at rest: output 0
    position(0x81, 1, 2);
    EXPECT_EQ(airPath(), (std::vector<int>{254, 0x81, 4}));
    // Two diverters in a row: output 1 of 0x81 leads to 0x82, and output 1 of 0x82 leads to
    // station 6.
    position(0x81, 1, 1);
    position(0x82, 1, 1);
    EXPECT_EQ(airPath(), (std::vector<int>{254, 0x81, 0x82, 6}));
    position(0x81, 1, 0);
    position(3, 0, 2); // the station passes the carrier on
    EXPECT_EQ(airPath(), (std::vector<int>{254, 0x81, 3, 7}));
    position(3, 0, 1, 0x42500); // old firmware counts state 1 as 2
    EXPECT_EQ(airPath(), (std::vector<int>{254, 0x81, 3, 7}));
    position(0x81, 1, 0x90); // highlighted position 16: no output there
    EXPECT_EQ(airPath(), (std::vector<int>{254, 0x81}));
}

struct AfterCase {
    const char* name;
    uint8_t typ;
    uint32_t version;
    int entry;
    uint16_t value;
    uint16_t expected;
};

TEST(DevAfter, FollowsPositionStateAndFirmware) {
    SuccessorTable table{};
    // Each slot holds 0x0100 plus its index, so a result of 0x0102 says that output 2 was read.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint16_t>(0x0100 + i);
    // For diverters only the low seven bits count: 0x0081 and 0x0201 both leave 1. For type 23 a
    // version below 0x42600 doubles the state before it is compared with 2, so 1 passes on and 2
    // becomes 4 and does not. The version's top byte is dropped first, so 0xFF0425FF counts as
    // 0x0425FF.
    const AfterCase cases[] = {
        {"3X at position 2", 13, 0, 1, 2, 0x0102},
        {"2X at position 1", 12, 0, 1, 1, 0x0101},
        {"highlight bit is not part of the position", 13, 0, 1, 0x0081, 0x0101},
        {"fault level is not part of the position", 12, 0, 1, 0x0201, 0x0101},
        {"position 15 is the last output", 13, 0, 1, 15, 0x010F},
        {"position 16 has no output", 13, 0, 1, 16, noSuccessor},
        {"position 127 has no output", 12, 0, 1, 0x7F, noSuccessor},
        {"station passing on", 23, 0x42600, 0, 2, 0x0100},
        {"station in another state", 23, 0x42600, 0, 1, noSuccessor},
        {"old firmware counts state 1 as 2", 23, 0x425FF, 0, 1, 0x0100},
        {"old firmware doubles 2 away", 23, 0x425FF, 0, 2, noSuccessor},
        {"high byte of the version is ignored", 23, 0xFF0425FF, 0, 1, 0x0100},
        {"type 37 is never doubled", 37, 0, 0, 1, noSuccessor},
        {"type 37 passing on", 37, 0, 0, 2, 0x0100},
        {"any other type takes output 0", 20, 0, 0, 7, 0x0100},
    };
    for (const AfterCase& c : cases) {
        zvstatus s{};
        s.entries[c.entry].value = c.value;
        EXPECT_EQ(devAfter(c.typ, c.version, s, table), c.expected) << c.name;
    }
}

TEST(DevAfter, OutputsBeyondTheTableAreIgnored) {
    GlRecorder gl;
    TZVGfx300Device device(gl);
    // Index 16 is one past the last output, 15. The store must be dropped and leave index 0
    // usable.
    device.setdevafter(0x0199, 16);
    device.setdevafter(0x0142, 0);
    EXPECT_EQ(device.getdevafter(), 0x0142);
}

} // namespace
