/*
 * Maps pad points and keys to action numbers and those numbers to view changes. Mouse and keyboard
 * share one numbering, so actionOf is the single place that gives a number its effect.
 */
#include "apps/view3d/padzones.h"

#include <Qt>

#include <array>

namespace pad {
namespace {

using Pair = std::optional<ActionPair>;

// Columns follow HotZone: zone, left, right, top, bottom, parallelOnly, hint, hover, action,
// rightAction, repeats. Only zone 8 has a different right-button action, 9, and only it does not
// repeat: 8 loads the default view and 9 asks to save it.
const std::array<HotZone, 11> zones{{
    {1, 167, 195, 0, 11, false, 408, std::nullopt, 1, 1, true},
    {2, 80, 150, 2, 17, false, 405, Pair{{2, 5}}, 2, 2, true},
    {3, 38, 79, 15, 51, false, 403, Pair{{3, 4}}, 3, 3, true},
    {4, 150, 197, 15, 51, false, 404, Pair{{3, 4}}, 4, 4, true},
    {5, 70, 160, 50, 76, false, 406, Pair{{2, 5}}, 5, 5, true},
    {6, 12, 50, 95, 120, false, 401, Pair{{6, 7}}, 6, 6, true},
    {7, 64, 101, 95, 120, false, 402, Pair{{6, 7}}, 7, 7, true},
    {8, 80, 150, 20, 50, false, 407, std::nullopt, 8, 9, false},
    {10, 20, 70, 50, 80, false, 460, std::nullopt, 10, 10, true},
    {11, 130, 170, 95, 117, true, 411, Pair{{11, 12}}, 11, 11, true},
    {12, 181, 222, 95, 117, true, 412, Pair{{11, 12}}, 12, 12, true},
}};

} // namespace

int zoneAt(int x, int y, bool parallel) {
    int found = 0;
    for (const HotZone& z : zones) {
        if (z.parallelOnly && !parallel)
            continue;
        // Bounds are exclusive: (149, 30) is in zone 8 and (151, 30) in zone 4, but (150, 30) is
        // in neither and gives 0.
        if (x > z.left && x < z.right && y > z.top && y < z.bottom)
            found = z.zone;
    }
    return found;
}

const HotZone* zoneInfo(int zone) {
    for (const HotZone& z : zones)
        if (z.zone == zone)
            return &z;
    return nullptr;
}

// Qt uses the same key code for plus and minus on both parts of the keyboard, so the keypad flag
// alone decides whether they zoom.
int keyAction(int qtKey, bool keypad) {
    switch (qtKey) {
    case Qt::Key_Escape:
        return 1;
    case Qt::Key_Up:
        return 2;
    case Qt::Key_Left:
        return 3;
    case Qt::Key_Right:
        return 4;
    case Qt::Key_Down:
        return 5;
    case Qt::Key_PageUp:
        return 6;
    case Qt::Key_PageDown:
        return 7;
    case Qt::Key_Plus:
        return keypad ? 11 : 0;
    case Qt::Key_Minus:
        return keypad ? 12 : 0;
    default:
        return 0;
    }
}

// With nav2d the pairs 2/5 and 6/7 trade the y and z axes: action 2 moves z by 0.1 instead of y by
// -0.1. Both numbers of a wheel pair must stay exact opposites, or turning the wheel back would
// not undo a step.
Action actionOf(int n, bool nav2d) {
    using K = Action::Kind;
    const auto move = [](float dx, float dy, float dz) { return Action{K::Move, dx, dy, dz, 0}; };
    switch (n) {
    case 1:
        return {K::Close};
    case 2:
        return nav2d ? move(0, 0, 0.1f) : move(0, -0.1f, 0);
    case 3:
        return move(0.1f, 0, 0);
    case 4:
        return move(-0.1f, 0, 0);
    case 5:
        return nav2d ? move(0, 0, -0.1f) : move(0, 0.1f, 0);
    case 6:
        return nav2d ? move(0, -0.1f, 0) : move(0, 0, 0.1f);
    case 7:
        return nav2d ? move(0, 0.1f, 0) : move(0, 0, -0.1f);
    case 8:
        return {K::LoadDefaultView};
    case 9:
        return {K::AskSaveDefaultView};
    case 10:
        return {K::Options};
    case 11:
        // The three zeros fill dx, dy and dz, so that 0.1 lands in factor.
        return {K::Zoom, 0, 0, 0, 0.1f};
    case 12:
        return {K::Zoom, 0, 0, 0, -0.1f};
    case wheelZoomAction:
        return {K::WheelZoom};
    default:
        return {};
    }
}

} // namespace pad
