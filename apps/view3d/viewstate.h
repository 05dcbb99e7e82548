#pragma once

#include "shared/render3d/gfxvector.h"

#include <cstdint>

// The view block: camera and display options of the 3D view, copied out and in as one value
// (the options dialog edits a copy and applies it whole).
struct ViewState {
    dVektorTAG eye{-0.5, 8.0, 2.5};
    dVektorTAG centre{0.0, 6.0, 1.4};
    bool parallel = true;
    bool softmove = false;
    bool grid = true;
    bool axis = true;
    bool floorBMP = true;
    bool nav2d = false;
    uint32_t bcolor = 0xFFCCCC; // 0x00BBGGRR
    int32_t step = 10;          // grid spacing in tenths of a scene unit
    int32_t autozoom = 0;       // auto-focus sensitivity
    double zoom = 1.0;          // scale of the orthographic projection

    bool operator==(const ViewState&) const;
};

namespace viewlimits {
inline constexpr double minZoom = 0.2;
inline constexpr double maxZoom = 15.0;
inline constexpr int32_t minStep = 1;
inline constexpr int32_t maxStep = 100;
inline constexpr int32_t minAutozoom = 0;
inline constexpr int32_t maxAutozoom = 4;
} // namespace viewlimits

// The view with step, autozoom and zoom inside their ranges: values from a hand-edited settings
// file must not make the grid loop endless or the shift of the auto-focus undefined.
ViewState clampedView(ViewState view);
