#include "rendertestsupport.h"

#include "shared/render3d/tubepath.h"

#include <gtest/gtest.h>

namespace {

struct SegmentCase {
    dVektorTAG d;
    double angle;
    dVektorTAG axis;
    double length;
    bool downward;
};

TEST(TubeSegment, TurnsTheUnitTubeOntoEachKindOfStep) {
    const SegmentCase cases[] = {
        // Horizontal: -90 degrees about (y, -x, 0) normalised lies the tube along d.
        {{1, 0, 0}, -90, {0, -1, 0}, 1, false},
        {{0, 2, 0}, -90, {1, 0, 0}, 2, false},
        // Straight up: no turn at all.
        {{0, 0, 0.5}, 0, {0, 0, 0}, 0.5, false},
        // Straight down: unturned, drawn from its lower end.
        {{0, 0, -0.5}, 0, {0, 0, 0}, 0.5, true},
        // Slanted up by 45 degrees: atan(1 / -1) = -45.
        {{1, 0, 1}, -45, {0, -1, 0}, std::sqrt(2.0), false},
        // Slanted down: the base of 180 brings it below.
        {{1, 0, -1}, 225, {0, -1, 0}, std::sqrt(2.0), false},
    };
    for (const SegmentCase& c : cases) {
        const TubeSegment s = calcSegment(c.d);
        SCOPED_TRACE(testing::Message() << c.d.x << ' ' << c.d.y << ' ' << c.d.z);
        EXPECT_NEAR(s.angle, c.angle, 1e-9);
        EXPECT_NEAR(s.axis.x, c.axis.x, 1e-9);
        EXPECT_NEAR(s.axis.y, c.axis.y, 1e-9);
        EXPECT_NEAR(s.axis.z, c.axis.z, 1e-9);
        EXPECT_NEAR(s.length, c.length, 1e-9);
        EXPECT_EQ(s.downward, c.downward);
    }
}

class TubePath : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureGuiApplication();
        g = placedGfx();
    }
    QStringList tubeList() { return gl.list(300000 + 0x0105); }

    GlRecorder gl;
    gfxdata g;
    uint16_t counter = 0;
};

TEST_F(TubePath, DeviceWithoutWaypointsOnlySetsItsMatrix) {
    TZVGfx300Device device(gl);
    device.Init(deviceRecord(1, 5, 20), zvZone{}, g, counter);
    EXPECT_EQ(tubeList(), QStringList({"loadIdentity", "translate 1 2 3"}));
}

TEST_F(TubePath, ZeroStepsAreSkippedAndThePathGoesOnFromTheSamePoint) {
    g.wp[0] = {0, 0, -5};
    g.wp[2] = {3, 0, 0};
    TZVGfx300Device device(gl);
    device.Init(deviceRecord(1, 5, 20), zvZone{}, g, counter);
    const QStringList list = tubeList();
    // Two segments, two joints: the empty waypoint 1 draws nothing.
    EXPECT_EQ(countCalls(list, "callList 30"), 2);
    EXPECT_EQ(countCalls(list, "callList 40"), 2);
    // Without air the tube is half thick and untextured; down is drawn unturned from below.
    EXPECT_EQ(list.mid(2, 9),
              QStringList({"disable texture", "color 0.6 0.4 0.2 1", "translate 0 0 -0.5",
                           "scale 0.5 0.5 0.5", "callList 30", "scale 2 2 2", "translate 0 0 0.5",
                           "disable texture", "translate 0 0 -0.5"}));
    EXPECT_TRUE(list.contains("rotate -90 0 -1 0"));
    EXPECT_TRUE(list.contains("translate 0.3 0 0"));
}

TEST_F(TubePath, CursorShowsOnlyForTheSelectedDeviceInEditMode) {
    g.wp[0] = {0, 0, 5};
    g.wp[1] = {0, 0, 0};
    TZVGfx300Device device(gl);
    device.Init(deviceRecord(1, 5, 20), zvZone{}, g, counter);
    const auto cursors = [&] { return countCalls(tubeList(), "callList 70"); };
    device.setlastwp(0);
    device.seteditmode(true);
    EXPECT_EQ(cursors(), 0); // not selected
    device.setselected(true);
    EXPECT_EQ(cursors(), 1);
    // The inverse of the device colour, on the end of step 0.
    EXPECT_TRUE(tubeList().contains("color 0.4 0.6 0.8 1"));
    device.setlastwp(1); // a zero step: the cursor stays at the current point
    EXPECT_EQ(cursors(), 1);
    device.setlastwp(255);
    EXPECT_EQ(cursors(), 0);
    device.setlastwp(0);
    device.seteditmode(false);
    EXPECT_EQ(cursors(), 0);
}

TEST_F(TubePath, EditStateRecompilesTheTubeListAlone) {
    TZVGfx300Device device(gl);
    device.Init(deviceRecord(1, 5, 20), zvZone{}, g, counter);
    const int whole = gl.compilations(100261);
    const int tube = gl.compilations(300261);
    device.seteditmode(true);
    device.setlastwp(3);
    EXPECT_EQ(gl.compilations(100261), whole);
    EXPECT_EQ(gl.compilations(300261), tube + 2);
}

TEST_F(TubePath, AirMakesTubesThickAndDashed) {
    g.wp[0] = {2, 0, 0};
    TZVGfx300Device device(gl);
    device.SetTexture(30, 930, false);
    device.Init(deviceRecord(1, 5, 20), zvZone{}, g, counter);
    device.setluft(1);
    const QStringList list = tubeList();
    EXPECT_TRUE(containsInOrder(list, {"enable texture", "bindTexture 930", "scale 1 1 0.2"}));
    EXPECT_TRUE(list.contains("scale 1 1 1")); // the joint ball at full size
    EXPECT_EQ(device.getluft(), 1);
}

} // namespace
