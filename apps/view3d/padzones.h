#pragma once

#include <cstdint>
#include <optional>
#include <utility>

// The navigation pad's hot zones, key map and actions, in pixels of its 233 x 129 picture.
namespace pad {

inline constexpr int width = 233;
inline constexpr int height = 129;
inline constexpr int zoneCount = 13; // pictures 0 (nothing lit) to 12

using ActionPair = std::pair<int, int>; // (wheel up, wheel down)

struct HotZone {
    int zone;
    int left, right, top, bottom; // exclusive bounds
    bool parallelOnly;
    int hint; // language text
    std::optional<ActionPair> hover;
    int action;
    int rightAction; // with the right mouse button
    bool repeats;
};

// The zone under a point, 0 for none; where zones overlap the later one wins. Zones 11 and 12
// exist only in parallel projection.
int zoneAt(int x, int y, bool parallel);
// The table row of a zone from 1 to 12; nothing for 0, 9 (never a zone of its own) and others.
const HotZone* zoneInfo(int zone);

// The pad action of a key (Qt key code, with whether it came from the numeric keypad); 0 when
// the key is not mapped. Every key is consumed, mapped or not.
int keyAction(int qtKey, bool keypad);

// What an action does to the view.
struct Action {
    enum class Kind {
        None,
        Close,
        Move,
        LoadDefaultView,
        AskSaveDefaultView,
        Options,
        Zoom,
        WheelZoom
    };
    Kind kind = Kind::None;
    float dx = 0, dy = 0, dz = 0; // Move
    float factor = 0;             // Zoom
};
Action actionOf(int n, bool nav2d);

inline constexpr int wheelZoomAction = 100;

} // namespace pad
