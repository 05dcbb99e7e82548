#pragma once

#include "apps/view3d/viewstate.h"

#include <optional>

// The projection of one frame: an orthographic box scaled by the zoom in parallel projection,
// else a fixed frustum whose height follows the window's shape.
struct Projection {
    bool parallel = true;
    double left = 0, right = 0, bottom = 0, top = 0, nearPlane = 0, farPlane = 0;
};

// Nothing for a window of zero width or height: such a frame draws nothing.
std::optional<Projection> projectionOf(const ViewState& view, int width, int height);

// The pixel a mouse point reads in a framebuffer of heightPixels rows: x and y scaled by the
// device-pixel ratio, the row counted from the bottom.
struct PickPixel {
    int x;
    int row;
};
PickPixel pickPixel(int x, int y, int heightPixels, double devicePixelRatio);
