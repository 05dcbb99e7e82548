/*
 * Derives the view volume from the window's shape and converts mouse points to framebuffer pixels.
 */
#include "apps/view3d/projection.h"

#include <cmath>

std::optional<Projection> projectionOf(const ViewState& view, int width, int height) {
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const double r = static_cast<double>(height) / width;
    Projection p;
    p.parallel = view.parallel;
    if (view.parallel) {
        // Dividing by r widens the box with the window: at 800 x 400 and zoom 1 it spans -10 to 10
        // across and -5 to 5 up, so shapes keep their proportions.
        p.left = -5 / (r * view.zoom);
        p.right = 5 / (r * view.zoom);
        p.bottom = -5 / view.zoom;
        p.top = 5 / view.zoom;
        p.nearPlane = -50000;
        p.farPlane = 50000;
    } else {
        p.left = -1;
        p.right = 1;
        p.bottom = -r;
        p.top = r;
        p.nearPlane = 1;
        p.farPlane = 100000;
    }
    return p;
}

PickPixel pickPixel(int x, int y, int heightPixels, double devicePixelRatio) {
    const int px = static_cast<int>(std::lround(x * devicePixelRatio));
    const int py = static_cast<int>(std::lround(y * devicePixelRatio));
    // With 600 rows, a point at the top edge reads row 599.
    return {px, heightPixels - 1 - py};
}
