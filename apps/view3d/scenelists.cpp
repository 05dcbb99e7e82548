/*
 * Records the scene as display lists. The scene list calls the device, axes and grid lists by
 * number, so the axes and grid can be switched by recompiling their lists, and the device lists
 * are compiled elsewhere.
 */
#include "apps/view3d/scenelists.h"

#include "shared/render3d/listnames.h"

#include <algorithm>

std::vector<double> gridPositions(int32_t step, bool axis) {
    // Counted in whole steps rather than summed up, so that rounding cannot add a line at 100.
    const int32_t tenthsStep = std::max(step, viewlimits::minStep);
    std::vector<double> positions;
    // A step of 50 gives 40 lines from -100 to 95; with the axes shown the one at 0 drops out and
    // 39 remain.
    for (int32_t k = 0; - 1000 + k * tenthsStep < 1000; ++k) {
        const int32_t c = -1000 + k * tenthsStep;
        if (axis && c == 0)
            continue;
        positions.push_back(c * 0.1);
    }
    return positions;
}

void BuildDisplayLists(GlSink& gl, const ViewState& view, const DeviceTable& table) {
    // The list is compiled even when the axes are off, so the scene's call finds an empty list
    // instead of the previous lines.
    gl.newList(scenelist::axes);
    if (view.axis) {
        gl.begin(GlPrim::Lines);
        gl.color(1, 0, 0, 1);
        gl.vertex(-100, 0, 0.001);
        gl.vertex(100, 0, 0.001);
        gl.color(0, 1, 0, 1);
        gl.vertex(0, -100, 0.001);
        gl.vertex(0, 100, 0.001);
        gl.color(0, 0, 1, 1);
        gl.vertex(0, 0, 0.001);
        gl.vertex(0, 0, 100);
        gl.end();
    }
    gl.endList();

    gl.newList(scenelist::grid);
    if (view.grid) {
        gl.begin(GlPrim::Lines);
        gl.color(0.2, 0.2, 0.5, 1);
        for (double c : gridPositions(view.step, view.axis)) {
            // The grid lies just below height 0 and the axes just above it, so the two never share
            // a plane and compete in the depth test.
            gl.vertex(-100, c, -0.002);
            gl.vertex(100, c, -0.002);
            gl.vertex(c, -100, -0.002);
            gl.vertex(c, 100, -0.002);
        }
        gl.end();
    }
    gl.endList();

    gl.newList(scenelist::scene);
    table.forEach([&](uint16_t id, TZVGfx300Device&) {
        if (id >= 256)
            gl.callList(glist::device + id);
    });
    // A second pass is needed because forEach runs in ascending order and would otherwise put
    // these low ids first.
    table.forEach([&](uint16_t id, TZVGfx300Device&) {
        if (id >= 1 && id < 256)
            gl.callList(glist::device + id);
    });
    // Axes and grid are drawn untransformed and unlit; the list does not restore the matrix or the
    // lighting afterwards.
    gl.loadIdentity();
    gl.disable(GlCap::Lighting);
    gl.callList(scenelist::axes);
    gl.callList(scenelist::grid);
    gl.endList();
}
