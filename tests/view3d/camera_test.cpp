// The camera's numbers: reset, move, zoom limits, focus rounding and the soft move's steps.
#include "apps/view3d/projection.h"
#include "apps/view3d/viewcamera.h"

#include <gtest/gtest.h>

namespace {

// The view is first set to values unlike the expected ones in eye, centre and zoom, so a reset
// that forgets one of these fields shows up here.
TEST(Camera, ResetGivesTheBuiltInView) {
    ViewState view;
    view.eye = {3, 3, 3};
    view.centre = {1, 1, 1};
    view.zoom = 7;
    ViewCamera(view).ResetView();
    EXPECT_DOUBLE_EQ(view.eye.x, -0.5);
    EXPECT_DOUBLE_EQ(view.eye.y, 8.0);
    EXPECT_DOUBLE_EQ(view.eye.z, 2.5);
    EXPECT_DOUBLE_EQ(view.centre.x, 0.0);
    EXPECT_DOUBLE_EQ(view.centre.y, 6.0);
    EXPECT_DOUBLE_EQ(view.centre.z, 1.4);
    EXPECT_DOUBLE_EQ(view.zoom, 1.0);
}

// A fresh ViewState already holds the reset view, so the sums start there: x goes from -0.5 to
// -0.4, y from 8.0 to 7.9, z from 2.5 to 3.0. The offsets are floats, and 0.1f is not exactly 0.1,
// hence the tolerance.
TEST(Camera, MoveShiftsEyeAndCentreAlike) {
    ViewState view;
    ViewCamera(view).MoveCamera(0.1f, -0.1f, 0.5f);
    EXPECT_NEAR(view.eye.x, -0.4, 1e-6);
    EXPECT_NEAR(view.eye.y, 7.9, 1e-6);
    EXPECT_NEAR(view.eye.z, 3.0, 1e-6);
    EXPECT_NEAR(view.centre.x, 0.1, 1e-6);
    EXPECT_NEAR(view.centre.y, 5.9, 1e-6);
    EXPECT_NEAR(view.centre.z, 1.9, 1e-6);
}

// The step is a share of the current zoom, not a fixed amount: 14 grown by 0.1f would be 15.4 and
// is held at 15, while 0.21 shrunk by a tenth would be 0.189 and is held at 0.2.
TEST(Camera, ZoomStaysWithinItsLimits) {
    struct Case {
        double from;
        float f;
        double to;
    } cases[] = {
        {0.2, -0.1f, 0.2}, {14, 0.1f, 15}, {1, 0.1f, 1.1}, {1, -0.1f, 0.9}, {0.21, -0.1f, 0.2}};
    for (const Case& c : cases) {
        ViewState view;
        view.zoom = c.from;
        ViewCamera(view).ZoomCamera(c.f);
        EXPECT_NEAR(view.zoom, c.to, 1e-6) << c.from << " " << c.f;
    }
}

// Negative values do not go to the nearest tenth. The table fits adding half a tenth and then
// cutting towards zero: -0.96 is -9.6 tenths, plus 0.5 makes -9.1, cut to -9, so -0.9.
TEST(Camera, FocusRoundsToTenthsAndKeepsTheOffset) {
    struct Case {
        double v;
        double rounded;
    } cases[] = {{1.234, 1.2}, {-0.96, -0.9}, {0.27, 0.3}, {0.25, 0.3}, {-0.04, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(roundToTenth(c.v), c.rounded, 1e-9) << c.v;

    // Focus rounds the centre first and then places the eye at the built-in offset from it: -0.5,
    // 2.0 and 1.1, the reset eye minus the reset centre.
    ViewState view;
    ViewCamera(view).FocusPoint(1.234, -0.96, 0.27, 3.0f);
    EXPECT_NEAR(view.centre.x, 1.2, 1e-9);
    EXPECT_NEAR(view.centre.y, -0.9, 1e-9);
    EXPECT_NEAR(view.centre.z, 0.3, 1e-9);
    EXPECT_NEAR(view.eye.x, 1.2 - 0.5, 1e-9);
    EXPECT_NEAR(view.eye.y, -0.9 + 2.0, 1e-9);
    EXPECT_NEAR(view.eye.z, 0.3 + 1.1, 1e-9);
    EXPECT_DOUBLE_EQ(view.zoom, 3.0);
}

// Zoom runs from 1.0 to 3.0 in 40 steps of 2.5 %, which is 0.05 each, and ticks 21 and 41 move
// nothing, which makes 42. zooms[n] holds the zoom after tick n + 1.
TEST(Camera, SoftMoveTakesFortyTwoTicksAndEndsExactly) {
    ViewState view;
    view.softmove = true;
    ViewCamera camera(view);
    camera.FocusPoint(2, 6, 1.4, 3.0f);
    ASSERT_TRUE(camera.softMoving());
    EXPECT_DOUBLE_EQ(view.zoom, 1.0) << "the start moves nothing";
    int ticks = 0;
    std::vector<double> zooms;
    // The limit of 100 turns a move that never finishes into a failed count instead of a hanging
    // test.
    while (camera.softMoving() && ticks < 100) {
        camera.SoftMoveStep(false, 0, {}, {});
        zooms.push_back(view.zoom);
        ++ticks;
    }
    EXPECT_EQ(ticks, 42);
    EXPECT_NEAR(zooms[9], 1.5, 1e-5) << "after 10 steps";
    EXPECT_NEAR(zooms[18], 1.95, 1e-5) << "after 19 ticks";
    EXPECT_NEAR(zooms[20], zooms[19], 1e-9) << "tick 21 rests";
    EXPECT_NEAR(zooms[40], zooms[39], 1e-9) << "tick 41 rests";
    // Tick 40 has seen one resting tick, so 39 steps are done: 1.0 + 39 * 0.05 = 2.95.
    EXPECT_NEAR(zooms[39], 1.0 + 39 * 0.05, 1e-5) << "97.5 % of the way in steps";
    // Unlike the checks on the way, these compare without a wide tolerance: the last tick has to
    // land on the target itself, not on a sum of rounded steps.
    EXPECT_DOUBLE_EQ(view.zoom, 3.0);
    EXPECT_DOUBLE_EQ(view.centre.x, 2.0);
    EXPECT_DOUBLE_EQ(view.eye.x, 1.5);
}

TEST(Camera, ANewSoftMoveStartsFromWhereTheOldOneIs) {
    ViewState view;
    view.softmove = true;
    ViewCamera camera(view);
    camera.FocusPoint(2, 6, 1.4, 3.0f);
    for (int i = 0; i < 10; ++i)
        camera.SoftMoveStep(false, 0, {}, {});
    // The second focus arrives with the zoom at 1.5, after 10 of the 40 steps towards 3.0. Its
    // steps are measured from that 1.5, so ten more ticks give 1.375.
    camera.FocusPoint(0, 6, 1.4, 1.0f);
    for (int i = 0; i < 10; ++i)
        camera.SoftMoveStep(false, 0, {}, {});
    // From 1.5 back towards 1.0: 10 steps of 2.5 % of -0.5.
    EXPECT_NEAR(view.zoom, 1.5 - 10 * 0.0125, 1e-5);
}

TEST(Camera, WithoutSoftMoveFocusJumps) {
    ViewState view;
    ViewCamera camera(view);
    camera.FocusPoint(2, 6, 1.4, 3.0f);
    EXPECT_FALSE(camera.softMoving());
    EXPECT_DOUBLE_EQ(view.zoom, 3.0);
}

// The window is ten times as wide as high, and the box keeps that ratio: 50 by 5 at zoom 2.
TEST(Projection, ParallelBoxFollowsTheWindowAndZoom) {
    ViewState view;
    view.zoom = 2;
    const auto p = projectionOf(view, 1000, 100);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->right - p->left, 50.0) << "100 / zoom across";
    EXPECT_DOUBLE_EQ(p->top - p->bottom, 5.0) << "10 / zoom up and down";
    view.parallel = false;
    const auto q = projectionOf(view, 1000, 100);
    EXPECT_DOUBLE_EQ(q->top, 0.1);
    EXPECT_DOUBLE_EQ(q->nearPlane, 1.0);
}

// The result has to be tested before use: a window without width or height has no usable aspect
// ratio and yields no projection.
TEST(Projection, AnEmptyWindowDrawsNothing) {
    const ViewState view;
    EXPECT_FALSE(projectionOf(view, 0, 100));
    EXPECT_FALSE(projectionOf(view, 100, 0));
}

// Mouse positions count from the top in logical pixels, OpenGL rows from the bottom in device
// pixels. With ratio 2.0 the point 10, 100 becomes column 20 and row 1200 - 1 - 200 = 999.
TEST(Projection, PickPixelCountsRowsFromTheBottomInDevicePixels) {
    EXPECT_EQ(pickPixel(10, 0, 600, 1.0).row, 599);
    EXPECT_EQ(pickPixel(10, 599, 600, 1.0).row, 0);
    const PickPixel hiDpi = pickPixel(10, 100, 1200, 2.0);
    EXPECT_EQ(hiDpi.x, 20);
    EXPECT_EQ(hiDpi.row, 1200 - 1 - 200);
}

} // namespace
