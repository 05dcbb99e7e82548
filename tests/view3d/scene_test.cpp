// Loading the setup into the device table and compiling the scene lists, through the call
// recorder.
#include "apps/view3d/deviceinfo.h"
#include "apps/view3d/pickdevice.h"
#include "apps/view3d/scenelists.h"
#include "apps/view3d/statuspoll.h"
#include "platform/zvpath.h"
#include "shared/link/sendfilename.h"
#include "shared/render3d/listnames.h"
#include "tests/view3d/scenefixture.h"

#include <QFile>

#include <cstring>

namespace {

using viewtest::Node;
using viewtest::SceneTest;

// Zone 1: head, diverter 0x81 on the head, stations 3 (output 1) and 4 (output 0) on it,
// station 5 and 6 without predecessor (0 and 255); building 1 in zone 0.
const std::vector<Node> smallPlant{
    {1, 254, 4},
    {1, 0x81, 12, 254, 0, 1, 0, 1},
    {1, 3, 20, 0x81, 1, 2, 0, 1},
    {1, 4, 20, 0x81, 0, 3, 0, 1},
    {1, 5, 20, 0, 0, 4, 0, 1},
    {1, 6, 20, 255, 0, 5, 0, 1},
    {0, 1, 0, 255, 0, 0, 2, 0},
};

// Writes the position into the status file only. The device table learns of it at the next
// pollStatus(), so each change needs a poll before it is checked.
void setDiverter(StatusFiles& files, uint16_t id, uint8_t position) {
    zvstatus s{};
    s.id = id;
    s.entries[1].value = position;
    ASSERT_EQ(files.writestatus(s), ZvResult::Done);
}

TEST_F(SceneTest, EveryNodeGetsAnInitialisedObject) {
    load(smallPlant);
    for (uint16_t id : {0x01FE, 0x0181, 0x0103, 0x0104, 0x0105, 0x0106, 0x0001})
        ASSERT_TRUE(table.ready(id)) << std::hex << id;
    // Seven nodes, seven objects. If predecessors 0 and 255 were taken as devices of zone 1, the
    // ids 0x0100 and 0x01FF would be in the table too.
    EXPECT_EQ(table.count(), 7) << "devbefore 0 and 255 make no placeholder";
    EXPECT_FALSE(table.at(0x0100));
    EXPECT_FALSE(table.at(0x01FF));
    EXPECT_EQ(table.ready(0x0181)->gettyp(), 12);
    // The requests follow the order of the setup, and the building 0x0001 gets one as well.
    EXPECT_EQ(requested, (std::vector<uint16_t>{0x0181, 0x0103, 0x0104, 0x0105, 0x0106, 0x0001}))
        << "a request per device, none for the zone head";
    const dVektorTAG p = table.ready(0x0104)->getpos();
    EXPECT_DOUBLE_EQ(p.x, 3.0);
}

// A device's successor is not fixed for a diverter: it is the device on the output that matches
// the polled position. Position 1 leads to station 3, position 0 to station 4, while the head
// before it has the diverter as its successor throughout.
TEST_F(SceneTest, DevicesHangOnTheirPredecessorsOutput) {
    load(smallPlant);
    StatusFiles files(dir.dataDir());
    viewtest::resetStatus(files);
    setDiverter(files, 0x0181, 1);
    pollStatus(table);
    EXPECT_EQ(table.ready(0x01FE)->getdevafter(), 0x0181);
    EXPECT_EQ(table.ready(0x0181)->getdevafter(), 0x0103);
    setDiverter(files, 0x0181, 0);
    pollStatus(table);
    EXPECT_EQ(table.ready(0x0181)->getdevafter(), 0x0104);
}

// Station 3 names diverter 0x82 before that section is read. The link to output 1 has to survive
// until the diverter itself is initialised.
TEST_F(SceneTest, ASuccessorListedBeforeItsDiverterStillLandsOnItsOutput) {
    load({{1, 254, 4}, {1, 3, 20, 0x82, 1, 2, 0, 1}, {1, 0x82, 13, 254, 0, 1, 0, 1}});
    StatusFiles files(dir.dataDir());
    viewtest::resetStatus(files);
    setDiverter(files, 0x0182, 1);
    pollStatus(table);
    EXPECT_EQ(table.ready(0x0182)->getdevafter(), 0x0103);
}

// Being named as a predecessor is enough to create an object, but not to initialise it. at()
// returns such a placeholder, ready() does not, so code that uses a device's data has to go
// through ready() or forEach().
TEST_F(SceneTest, APredecessorWithoutSectionStaysAnUninitialisedPlaceholder) {
    load({{1, 254, 4}, {1, 3, 20, 0x90, 0, 2, 0, 1}});
    ASSERT_TRUE(table.at(0x0190));
    EXPECT_FALSE(table.ready(0x0190));
    int visited = 0;
    table.forEach([&](uint16_t, TZVGfx300Device&) { ++visited; });
    EXPECT_EQ(visited, 2) << "scans skip the placeholder";
    // A value that no pick could have produced here, to show that a miss leaves the caller's
    // variable untouched.
    uint16_t selected = 7;
    EXPECT_FALSE(PickDevice(table, {100, 100, 100}, selected));
    EXPECT_EQ(selected, 7);
}

// The second section updates the existing object: type 21 and x 6.0 replace type 20 and x 2.0, and
// the count stays at head plus one station.
TEST_F(SceneTest, TheSameIdTwiceKeepsOneObjectWithTheLaterRecord) {
    load({{1, 254, 4}, {1, 3, 20, 254, 0, 2, 0, 1}, {1, 3, 21, 254, 0, 6, 0, 1}});
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(table.ready(0x0103)->gettyp(), 21);
    EXPECT_DOUBLE_EQ(table.ready(0x0103)->getpos().x, 6.0);
}

// Building 0x0001 has the lowest id of those drawn and stands second in the setup, yet its list is
// called after the devices of zones 1 and 2. The node with zone 0 and device 0 has id 0 and gets
// no call at all.
TEST_F(SceneTest, SceneListDrawsBuildingsLastAndNeverIdZero) {
    load({{1, 254, 4},
          {0, 1, 0, 255, 0, 0, 2, 0},
          {0, 0, 20, 255, 0, 1, 2, 0},
          {2, 3, 20, 255, 0, 1, 0, 1}});
    BuildDisplayLists(gl, ViewState{}, table);
    const QStringList scene = gl.list(scenelist::scene);
    // A device's own list number is the base plus its id. The calls that follow the devices start
    // from the identity matrix and without lighting, so their order after the devices matters.
    const QStringList expected{
        QStringLiteral("callList %1").arg(glist::device + 0x01FE),
        QStringLiteral("callList %1").arg(glist::device + 0x0203),
        QStringLiteral("callList %1").arg(glist::device + 0x0001),
        QStringLiteral("loadIdentity"),
        QStringLiteral("disable lighting"),
        QStringLiteral("callList 10"),
        QStringLiteral("callList 20"),
    };
    EXPECT_EQ(scene, expected);
}

// A flag that is off leaves an empty list rather than a missing call, so the scene list can call
// both in either case. A change of flag takes effect when the lists are built again.
TEST_F(SceneTest, AxesAndGridFollowTheirFlags) {
    ViewState view;
    view.axis = false;
    view.grid = false;
    BuildDisplayLists(gl, view, table);
    EXPECT_TRUE(gl.list(scenelist::axes).isEmpty());
    EXPECT_TRUE(gl.list(scenelist::grid).isEmpty());
    view.axis = true;
    view.grid = true;
    BuildDisplayLists(gl, view, table);
    EXPECT_EQ(gl.list(scenelist::axes).size(), 11); // begin, 3 colours, 6 vertices, end
    // Begin and end, one colour, and four vertices for each of the 199 positions left when the
    // axes are on: 799 calls.
    EXPECT_EQ(gl.list(scenelist::grid).size(), 2 + 1 + 4 * 199);
}

// The step is given in tenths: 10 means a line each 1.0 from -100 to 99, which is 200 positions,
// and 1 means each 0.1, which is 2000. With the axes on, the position at zero is left out, so 199
// remain.
TEST(GridPositions, StepsAndTheGapUnderTheAxes) {
    const std::vector<double> withAxes = gridPositions(10, true);
    EXPECT_EQ(withAxes.size(), 199u);
    EXPECT_DOUBLE_EQ(withAxes.front(), -100.0);
    EXPECT_NEAR(withAxes.back(), 99.0, 1e-6);
    for (double c : withAxes)
        EXPECT_GT(std::abs(c), 0.01) << "no line under the axes";
    const std::vector<double> noAxes = gridPositions(10, false);
    EXPECT_EQ(noAxes.size(), 200u);
    EXPECT_TRUE(
        std::any_of(noAxes.begin(), noAxes.end(), [](double c) { return std::abs(c) < 0.01; }));
    EXPECT_EQ(gridPositions(1, false).size(), 2000u);
    EXPECT_EQ(gridPositions(0, false).size(), 2000u) << "a step below 1 counts as 1";
    EXPECT_EQ(gridPositions(-5, false).size(), 2000u);
}

// The id is split over the telegram: the device 0x81 goes to byte 6 and the zone 3 to byte 8,
// while byte 4 takes the second argument. All 32 bytes are compared, so the unlisted ones have to
// be zero.
TEST(DeviceInfo, TheRequestTelegram) {
    const canmsg20 t = deviceInfoRequest(0x0381, 7);
    uint8_t expected[32] = {};
    expected[4] = 7;
    expected[5] = 252;
    expected[6] = 0x81;
    expected[7] = 70;
    expected[8] = 3;
    expected[9] = 5;
    expected[14] = 4;
    expected[15] = 1;
    EXPECT_EQ(std::memcmp(&t, expected, 32), 0);
}

TEST_F(SceneTest, RequestsGoToTheSendFileAndRefusalsAreCounted) {
    viewtest::writeSetup(dir.dataDir(), {});
    ASSERT_TRUE(link.init(dir.dataDir(), LinkMode::Viewer));
    // The function gives each zone its own value for byte 4, here zone + 10, so the bytes read
    // back show which zone was asked: 11 for zone 1, 12 for zone 2.
    DeviceInfoRequests refusedAll(&link.sendqueue(), [](int zone) { return uint8_t(zone + 10); });
    refusedAll.RequestDeviceInfo(0x0103);
    EXPECT_EQ(refusedAll.refused(), 1) << "no send file yet";
    EXPECT_EQ(link.sendqueue().queued(), 0) << "a refused request is dropped, not kept";

    // The queue writes only into a send file that already exists, so an empty one is made before
    // the second attempt.
    const QString sendFile =
        dir.writeFile("Data/CAN-Data/" + sendFileName(encodeDateTime({2024, 3, 5}).value(), 1), {});
    DeviceInfoRequests requests(&link.sendqueue(), [](int zone) { return uint8_t(zone + 10); });
    requests.RequestDeviceInfo(0x0103);
    requests.RequestDeviceInfo(0x0281);
    EXPECT_EQ(requests.sent(), 2);
    EXPECT_EQ(requests.refused(), 0);
    QFile f(sendFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Two telegrams of 32 bytes each, one after the other. The refused request from above is not
    // among them, so the second one starts at byte 32.
    ASSERT_EQ(bytes.size(), 64);
    EXPECT_EQ(uint8_t(bytes[4]), 11);
    EXPECT_EQ(uint8_t(bytes[6]), 3);
    EXPECT_EQ(uint8_t(bytes[7]), 70);
    EXPECT_EQ(uint8_t(bytes[32 + 4]), 12);
    EXPECT_EQ(uint8_t(bytes[32 + 6]), 0x81);
}

TEST_F(SceneTest, PickMarksEveryHitAndSelectsTheHighestId) {
    // Both stations stand at x 2, so their boxes overlap and one point can hit both.
    load({{1, 254, 4}, {1, 3, 20, 254, 0, 2, 0, 1}, {1, 4, 20, 3, 0, 2, 0, 1}});
    const PickBox box = table.ready(0x0104)->pickbox();
    const dVektorTAG inside{(box.minimum.x + box.maximum.x) / 2,
                            (box.minimum.y + box.maximum.y) / 2,
                            (box.minimum.z + box.maximum.z) / 2};
    uint16_t selected = 0;
    EXPECT_TRUE(PickDevice(table, inside, selected));
    EXPECT_EQ(selected, 0x0104) << "both stations overlap; the higher id is selected";
    EXPECT_TRUE(table.ready(0x0103)->getselected());
    EXPECT_TRUE(table.ready(0x0104)->getselected());
    // Marks and the selected id part ways on a miss: the marks of the last pick are cleared, the
    // id stays.
    EXPECT_FALSE(PickDevice(table, {500, 500, 500}, selected));
    EXPECT_EQ(selected, 0x0104) << "a miss keeps the selected id";
    EXPECT_FALSE(table.ready(0x0103)->getselected());
    EXPECT_FALSE(table.ready(0x0104)->getselected());
}

} // namespace
