// The navigation pad's hot zones, key map, actions and wheel pairs, as tables.
#include "apps/view3d/padstate.h"
#include "apps/view3d/padzones.h"

#include <Qt>

#include <gtest/gtest.h>

namespace {

// Zones 11 and 12, the zoom buttons, exist only in the parallel view: the same points give 0 when
// parallel is false. Zone 9 has no place of its own here, since action 9 comes from a right press
// on zone 8.
TEST(PadZones, PointsFindTheirZone) {
    struct Case {
        int x, y;
        bool parallel;
        int zone;
    } cases[] = {
        {180, 5, true, 1},
        {167, 5, true, 0},
        {100, 10, true, 2},
        {60, 30, true, 3},
        {170, 30, true, 4},
        {100, 60, true, 5},
        {30, 100, true, 6},
        {80, 100, true, 7},
        {100, 30, true, 8},
        {40, 60, true, 10},
        {150, 100, true, 11},
        {200, 100, true, 12},
        {150, 100, false, 0},
        {200, 100, false, 0},
        {0, 0, true, 0},
        {120, 125, true, 0},
        // Bounds are exclusive: the gaps between neighbouring buttons belong to no zone.
        {100, 19, true, 0},
        {79, 30, true, 0},
        {150, 30, true, 0},
        {70, 60, true, 0},
        {75, 60, true, 5},
        {60, 55, true, 10},
        {75, 50, true, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pad::zoneAt(c.x, c.y, c.parallel), c.zone) << c.x << "," << c.y;
}

// Plus and minus count only from the keypad: the same Plus key gives 11 with the keypad flag and 0
// without it. Unmapped keys give 0, which actionOf() turns into no action.
TEST(PadZones, KeysMapToActions) {
    struct Case {
        int key;
        bool keypad;
        int action;
    } cases[] = {{Qt::Key_Escape, false, 1},   {Qt::Key_Up, false, 2},   {Qt::Key_Left, false, 3},
                 {Qt::Key_Right, false, 4},    {Qt::Key_Down, false, 5}, {Qt::Key_PageUp, false, 6},
                 {Qt::Key_PageDown, false, 7}, {Qt::Key_Plus, true, 11}, {Qt::Key_Minus, true, 12},
                 {Qt::Key_Plus, false, 0},     {Qt::Key_A, false, 0},    {Qt::Key_Home, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(pad::keyAction(c.key, c.keypad), c.action) << c.key;
}

// Forward is towards smaller y, as the built-in eye at y 8 looks at y 6. The 2D flag swaps the
// roles of y and z for two pairs of actions: action 2 moves y by -0.1 without it and z by 0.1 with
// it, and action 6 does the reverse. Left and right stay on x in both modes.
TEST(PadZones, ActionsMoveTheCameraBy2DFlag) {
    using K = pad::Action::Kind;
    struct Case {
        int n;
        bool nav2d;
        K kind;
        float dx, dy, dz, factor;
    } cases[] = {
        {1, false, K::Close, 0, 0, 0, 0},
        {2, false, K::Move, 0, -0.1f, 0, 0},
        {2, true, K::Move, 0, 0, 0.1f, 0},
        {3, false, K::Move, 0.1f, 0, 0, 0},
        {3, true, K::Move, 0.1f, 0, 0, 0},
        {4, false, K::Move, -0.1f, 0, 0, 0},
        {5, false, K::Move, 0, 0.1f, 0, 0},
        {5, true, K::Move, 0, 0, -0.1f, 0},
        {6, false, K::Move, 0, 0, 0.1f, 0},
        {6, true, K::Move, 0, -0.1f, 0, 0},
        {7, false, K::Move, 0, 0, -0.1f, 0},
        {7, true, K::Move, 0, 0.1f, 0, 0},
        {8, false, K::LoadDefaultView, 0, 0, 0, 0},
        {9, true, K::AskSaveDefaultView, 0, 0, 0, 0},
        {10, false, K::Options, 0, 0, 0, 0},
        {11, false, K::Zoom, 0, 0, 0, 0.1f},
        {12, true, K::Zoom, 0, 0, 0, -0.1f},
        {100, false, K::WheelZoom, 0, 0, 0, 0},
        {0, false, K::None, 0, 0, 0, 0},
        {13, false, K::None, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const pad::Action a = pad::actionOf(c.n, c.nav2d);
        EXPECT_EQ(a.kind, c.kind) << c.n;
        // The numbers are compared for all kinds, so an action that does not move or zoom has to
        // leave them at zero.
        EXPECT_FLOAT_EQ(a.dx, c.dx) << c.n;
        EXPECT_FLOAT_EQ(a.dy, c.dy) << c.n;
        EXPECT_FLOAT_EQ(a.dz, c.dz) << c.n;
        EXPECT_FLOAT_EQ(a.factor, c.factor) << c.n;
    }
}

// After reset() the wheel has the pair 2 and 5, so it works before the mouse has been on the pad.
TEST(PadState, WheelMovesForwardAndBackBeforeAnyZone) {
    PadState s;
    s.reset();
    EXPECT_EQ(s.wheel(true), 2);
    EXPECT_EQ(s.wheel(false), 5);
}

// The highlight and the wheel's pair have different lifetimes: leaving clears the highlight, but
// the wheel keeps 3 and 4 until something else sets a pair.
TEST(PadState, PointingAtAZoneGivesTheWheelItsPairAndLeavingKeepsIt) {
    PadState s;
    s.reset();
    s.enter();
    s.pointAt(3);
    EXPECT_EQ(s.highlight(), 3);
    EXPECT_EQ(s.wheel(true), 3);
    EXPECT_EQ(s.wheel(false), 4);
    s.pointAt(0);
    s.leave();
    EXPECT_EQ(s.highlight(), 0);
    EXPECT_EQ(s.wheel(true), 3) << "the wheel over the scene keeps the pair";
}

// Zone 8 has no pair, so moving there from zone 6 keeps 6 and 7. Zone 0 clears the hover pair, and
// hoverPair() is then empty, unlike wheelPair(), which always holds a pair.
TEST(PadState, ZonesWithoutAPairLeaveTheHoverPair) {
    PadState s;
    s.reset();
    s.pointAt(6);
    s.pointAt(8);
    EXPECT_EQ(s.hoverPair(), (pad::ActionPair{6, 7}));
    s.pointAt(0);
    EXPECT_FALSE(s.hoverPair());
}

// Zone and action are the same number except for a right press on zone 8, which gives 9. Loading
// and saving the default view, 8 and 9, must not repeat while the button is held. Zones without a
// pair leave the wheel at the 2 and 5 of reset().
TEST(PadState, PressSetsActionRepeatAndWheelPair) {
    struct Case {
        int zone;
        bool right;
        int action;
        bool repeat;
        pad::ActionPair wheel;
    } cases[] = {{2, false, 2, true, {2, 5}},  {4, false, 4, true, {3, 4}},
                 {7, false, 7, true, {6, 7}},  {12, false, 12, true, {11, 12}},
                 {8, false, 8, false, {2, 5}}, {8, true, 9, false, {2, 5}},
                 {1, false, 1, true, {2, 5}},  {10, false, 10, true, {2, 5}},
                 {0, false, 0, true, {2, 5}}};
    for (const Case& c : cases) {
        // A new state for each row, because a pair set by one press would otherwise carry over
        // into the next row.
        PadState s;
        s.reset();
        const PadState::Press p = s.press(c.zone, c.right);
        EXPECT_EQ(p.action, c.action) << c.zone;
        EXPECT_EQ(p.repeat, c.repeat) << c.zone;
        EXPECT_EQ(s.currentAction(), c.action) << c.zone;
        EXPECT_EQ(s.wheelPair(), c.wheel) << c.zone;
    }
}

// This sets the current action as well as the pair, so both the wheel and a reader of
// currentAction() see zooming.
TEST(PadState, DoubleClickMakesTheWheelZoom) {
    PadState s;
    s.reset();
    s.wheelZooms();
    EXPECT_EQ(s.currentAction(), 11);
    EXPECT_EQ(s.wheel(true), 11);
    EXPECT_EQ(s.wheel(false), 12);
}

} // namespace
