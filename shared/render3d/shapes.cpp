/*
 * Places shared display lists by moving and scaling the matrix between a push and a pop, so a call
 * leaves nothing behind for the next one. Scale factors are the wanted size divided by the size
 * the list was drawn at. The exception is quadY, which emits its four corners directly and uses no
 * list.
 */
#include "shared/render3d/shapes.h"

#include "shared/render3d/listnames.h"
#include "shared/render3d/tubepath.h"

#include <algorithm>
#include <cmath>

namespace shapes {

void tubeZ(GlSink& gl, double x, double y, double zFrom, double zTo, double radius) {
    gl.pushMatrix();
    gl.translate(x, y, std::min(zFrom, zTo));
    gl.scale(radius / tubeRadius, radius / tubeRadius, std::abs(zTo - zFrom));
    gl.callList(glist::tube);
    gl.popMatrix();
}

void tubeBetween(GlSink& gl, const dVektorTAG& from, const dVektorTAG& to, double radius) {
    const dVektorTAG d{to.x - from.x, to.y - from.y, to.z - from.z};
    const TubeSegment segment = calcSegment(d);
    gl.pushMatrix();
    gl.translate(from.x, from.y, from.z);
    // A step straight down moves to its lower end and draws upward: (0, 0, -2) shifts by -2 and
    // draws length 2. A step straight up needs neither shift nor turn, and has no rotation axis.
    if (segment.downward)
        gl.translate(0, 0, d.z);
    else if (d.x != 0 || d.y != 0)
        gl.rotate(segment.angle, segment.axis.x, segment.axis.y, segment.axis.z);
    gl.scale(radius / tubeRadius, radius / tubeRadius, segment.length);
    gl.callList(glist::tube);
    gl.popMatrix();
}

// The scale is the signed difference of the corners, so a coordinate of b below that of a mirrors
// the list on that axis.
void stretched(GlSink& gl, uint32_t list, const dVektorTAG& a, const dVektorTAG& b) {
    gl.pushMatrix();
    gl.translate(a.x, a.y, a.z);
    gl.scale(b.x - a.x, b.y - a.y, b.z - a.z);
    gl.callList(list);
    gl.popMatrix();
}

void basket(GlSink& gl, const dVektorTAG& a, const dVektorTAG& b) {
    gl.pushMatrix();
    gl.translate(a.x, a.y, b.z);
    // An extent of 0.3 by 0.2 by 0.15 gives scale 1 on each axis; a width of 0.6 doubles x.
    gl.scale((b.x - a.x) / 0.3, (b.y - a.y) / 0.2, (b.z - a.z) / 0.15);
    gl.callList(glist::basket);
    gl.popMatrix();
}

void channel(GlSink& gl, double x, double y) { listAt(gl, glist::channel, {x, y, -0.5}); }

void ellipsoid(GlSink& gl, const dVektorTAG& at, double rx, double ry, double rz) {
    gl.pushMatrix();
    gl.translate(at.x, at.y, at.z);
    gl.scale(rx / tubeRadius, ry / tubeRadius, rz / tubeRadius);
    gl.callList(glist::ball);
    gl.popMatrix();
}

void quadY(GlSink& gl, double x0, double x1, double y, double z0, double z1, bool textured) {
    gl.begin(GlPrim::Quads);
    gl.normal(0, 1, 0);
    // Counter-clockwise seen from +y, so two-sided lighting lights the side facing the viewer;
    // seen from there +x runs to the left, so s runs from x1 to x0.
    const double corners[4][4] = {{x1, z0, 0, 0}, {x0, z0, 1, 0}, {x0, z1, 1, 1}, {x1, z1, 0, 1}};
    for (const auto& c : corners) {
        // OpenGL attaches the current texture coordinate to a vertex when the vertex is given, so
        // it must come first.
        if (textured)
            gl.texCoord(c[2], c[3]);
        gl.vertex(c[0], y, c[1]);
    }
    gl.end();
}

void listAt(GlSink& gl, uint32_t list, const dVektorTAG& at) {
    gl.pushMatrix();
    gl.translate(at.x, at.y, at.z);
    gl.callList(list);
    gl.popMatrix();
}

} // namespace shapes
