/*
 * Records display lists through GlSink, each between newList and endList, for later replay by
 * callList. Among the helpers, face and line only send vertices and need a primitive already open,
 * while shadedBox, rectangle and prism open and close their own. The flap and carrier lists call
 * ball and tube, so a change to those two shows there as well.
 */
#include "shared/render3d/zvgfx300device.h"

#include "shared/render3d/shapes.h"

#include <array>

// The shared shapes every device list calls. They are the same for every device of a context;
// only the panel picture takes the slot-12 texture, which the view hands to all devices alike, so
// a context compiles them once (and again for another panel picture).

namespace {

using Face = std::array<dVektorTAG, 4>;

// The six faces of the unit cube with their outward normals, in the order y0, z0, x0, x1, z1, y1.
struct CubeFace {
    dVektorTAG normal;
    Face corners;
};

const std::array<CubeFace, 6>& cubeFaces() {
    // Callers pick faces by index, so the order is fixed. Corners run counter-clockwise seen from
    // outside: in the first face the edges (1,0,0) and (0,0,1) have the cross product (0,-1,0),
    // its normal.
    static const std::array<CubeFace, 6> faces{{
        {{0, -1, 0}, {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}},
        {{0, 0, -1}, {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}},
        {{-1, 0, 0}, {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}}},
        {{1, 0, 0}, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}}},
        {{0, 0, 1}, {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}},
        {{0, 1, 0}, {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}}},
    }};
    return faces;
}

void face(GlSink& gl, const CubeFace& f) {
    gl.normal(f.normal.x, f.normal.y, f.normal.z);
    for (const auto& c : f.corners)
        gl.vertex(c.x, c.y, c.z);
}

// Five faces of the unit cube (no face towards +y), y0 and z0 in their own greys.
void shadedBox(GlSink& gl, double frontGrey, double bottomGrey, double otherGrey) {
    gl.begin(GlPrim::Quads);
    // Matched to the faces by index; five entries leave out the last face, y1. For 0.5, 0.4, 0.6
    // the y0 face gets 0.5, z0 gets 0.4 and the other three 0.6.
    const std::array<double, 5> greys{frontGrey, bottomGrey, otherGrey, otherGrey, otherGrey};
    for (size_t i = 0; i < greys.size(); ++i) {
        gl.color(greys[i], greys[i], greys[i], 1);
        face(gl, cubeFaces()[i]);
    }
    gl.end();
}

void line(GlSink& gl, const dVektorTAG& a, const dVektorTAG& b) {
    gl.vertex(a.x, a.y, a.z);
    gl.vertex(b.x, b.y, b.z);
}

void rectangle(GlSink& gl, double x0, double x1, double y0, double y1, double z) {
    gl.begin(GlPrim::LineLoop);
    gl.vertex(x0, y0, z);
    gl.vertex(x1, y0, z);
    gl.vertex(x1, y1, z);
    gl.vertex(x0, y1, z);
    gl.end();
}

// Each outline point gives one vertex pair and neighbouring pairs one side, so n points make n - 1
// sides; the wall closes only if the first point is repeated at the end. Both ends stay open, and
// colour and normal are whatever is current at the call.
void prism(GlSink& gl, const std::vector<std::array<double, 2>>& outline, double zLow,
           double zHigh) {
    gl.begin(GlPrim::QuadStrip);
    for (const auto& p : outline) {
        gl.vertex(p[0], p[1], zLow);
        gl.vertex(p[0], p[1], zHigh);
    }
    gl.end();
}

} // namespace

void TZVGfx300Device::makebasics() {
    m_gl.newList(glist::ball);
    m_gl.polygonsFilled();
    m_gl.smoothShading();
    m_gl.sphere(0.04, 18, 9);
    m_gl.endList();

    m_gl.newList(glist::tube);
    m_gl.polygonsFilled();
    m_gl.smoothShading();
    m_gl.cylinder(0.04, 0.04, 1, 18, 1, true);
    m_gl.endList();

    m_gl.newList(glist::cone);
    m_gl.polygonsFilled();
    m_gl.smoothShading();
    m_gl.color(0, 0.7, 0.7, 0.4);
    m_gl.cylinder(0.04, 0.06, 1, 18, 1, false);
    m_gl.endList();

    m_gl.newList(glist::cube);
    m_gl.begin(GlPrim::Quads);
    for (const auto& f : cubeFaces())
        face(m_gl, f);
    m_gl.end();
    m_gl.endList();

    m_gl.newList(glist::cubeEdges);
    // The edges carry no normals, so lighting goes off for them; afterwards it is on, whatever it
    // was before.
    m_gl.disable(GlCap::Lighting);
    m_gl.begin(GlPrim::Lines);
    // Four pairs of a and b with three lines each give the 12 edges.
    for (double a : {0.0, 1.0}) {
        for (double b : {0.0, 1.0}) {
            line(m_gl, {0, a, b}, {1, a, b});
            line(m_gl, {a, 0, b}, {a, 1, b});
            line(m_gl, {a, b, 0}, {a, b, 1});
        }
    }
    m_gl.end();
    m_gl.enable(GlCap::Lighting);
    m_gl.endList();

    m_gl.newList(glist::housingBox);
    shadedBox(m_gl, 0.5, 0.4, 0.6);
    m_gl.endList();

    m_gl.newList(glist::lightBox);
    shadedBox(m_gl, 0.7, 0.8, 0.8);
    m_gl.endList();

    m_gl.newList(glist::wallPiece);
    m_gl.color(0.8, 0.8, 0.8, 1);
    m_gl.begin(GlPrim::Quads);
    face(m_gl, cubeFaces()[1]);
    face(m_gl, cubeFaces()[2]);
    m_gl.end();
    m_gl.endList();

    m_gl.newList(glist::flap);
    m_gl.callList(glist::ball);
    m_gl.pushMatrix();
    // Turns and shortens the tube so that it ends at the second ball, at (0.1, 0, 0.3): atan(0.1 /
    // 0.3) is 18.4349 degrees, and the root of 0.01 + 0.09 is 0.3162.
    m_gl.rotate(18.4349, 0, 1, 0);
    m_gl.scale(1, 1, 0.3162);
    m_gl.callList(glist::tube);
    m_gl.popMatrix();
    m_gl.translate(0.1, 0, 0.3);
    m_gl.callList(glist::ball);
    m_gl.endList();

    m_gl.newList(glist::drum);
    // Twelve points with the first repeated last: a closed wall of 11 sides.
    prism(m_gl,
          {{0.05, 0.15},
           {-0.05, 0.15},
           {-0.15, 0.05},
           {-0.05, -0.15},
           {0.05, -0.15},
           {0.15, -0.05},
           {0.15, 0.05},
           {0.1, 0},
           {0.05, 0},
           {0, 0.05},
           {0, 0.1},
           {0.05, 0.15}},
          0, 0.3);
    m_gl.endList();

    m_gl.newList(glist::basket);
    m_gl.color(0.2, 0.2, 0.2, 1);
    rectangle(m_gl, 0, 0.3, 0, 0.2, 0);
    rectangle(m_gl, 0.05, 0.25, 0, 0.2, -0.15);
    rectangle(m_gl, 0.025, 0.275, 0, 0.2, -0.075);
    m_gl.begin(GlPrim::Lines);
    for (double y : {0.0, 0.2}) {
        line(m_gl, {0, y, 0}, {0.05, y, -0.15});
        line(m_gl, {0.3, y, 0}, {0.25, y, -0.15});
    }
    m_gl.end();
    for (double x : {0.1, 0.2}) {
        m_gl.begin(GlPrim::Lines);
        line(m_gl, {x, 0, 0}, {x, 0, -0.15});
        line(m_gl, {x, 0, -0.15}, {x, 0.2, -0.15});
        line(m_gl, {x, 0.2, -0.15}, {x, 0.2, 0});
        m_gl.end();
    }
    m_gl.begin(GlPrim::Lines);
    line(m_gl, {0, 0.1, 0}, {0.05, 0.1, -0.15});
    line(m_gl, {0.05, 0.1, -0.15}, {0.25, 0.1, -0.15});
    line(m_gl, {0.25, 0.1, -0.15}, {0.3, 0.1, 0});
    m_gl.end();
    m_gl.endList();

    m_gl.newList(glist::channel);
    // The first point is not repeated, so six points give five sides and the top at y = 0.017
    // stays open.
    prism(m_gl,
          {{-0.04, 0.017},
           {-0.04, -0.017},
           {-0.017, -0.04},
           {0.017, -0.04},
           {0.04, -0.017},
           {0.04, 0.017}},
          -0.2, 0);
    m_gl.endList();

    m_gl.newList(glist::carrier);
    m_gl.disable(GlCap::Texture2D);
    m_gl.pushMatrix();
    // The tube shrinks to length 0.15 and radius 0.032, which puts its ends at the centres of the
    // two balls below.
    m_gl.scale(0.8, 0.8, 0.15);
    m_gl.callList(glist::tube);
    m_gl.popMatrix();
    m_gl.color(0, 0.7, 0, 1);
    for (double z : {0.0, 0.15}) {
        m_gl.pushMatrix();
        m_gl.translate(0, 0, z);
        m_gl.scale(1, 1, 0.6);
        m_gl.callList(glist::ball);
        m_gl.popMatrix();
    }
    m_gl.endList();

    m_gl.newList(glist::labelPlate);
    m_gl.begin(GlPrim::Quads);
    m_gl.normal(0, 1, 0);
    // Seen from +y with z up, x grows to the left, so the texture starts at x = 0.4 to appear
    // unmirrored. The list neither binds nor enables a texture; it uses what is current when it is
    // called.
    m_gl.texCoord(0, 0);
    m_gl.vertex(0.4, 0, 0);
    m_gl.texCoord(1, 0);
    m_gl.vertex(0, 0, 0);
    m_gl.texCoord(1, 1);
    m_gl.vertex(0, 0, 0.25);
    m_gl.texCoord(0, 1);
    m_gl.vertex(0.4, 0, 0.25);
    m_gl.end();
    m_gl.disable(GlCap::Texture2D);
    m_gl.endList();

    m_gl.newList(glist::panelPicture);
    m_gl.color(1, 1, 1, 1);
    m_gl.enable(GlCap::Texture2D);
    // The list keeps the texture name it was compiled with; a new value in m_textures has no
    // effect until it is compiled again.
    m_gl.bindTexture(m_textures[slot::panel]);
    m_gl.begin(GlPrim::Quads);
    m_gl.normal(0, 1, 0);
    m_gl.texCoord(0, 0);
    m_gl.vertex(0, 0.01, 0);
    m_gl.texCoord(1, 0);
    m_gl.vertex(-0.2, 0.01, 0);
    m_gl.texCoord(1, 1);
    m_gl.vertex(-0.2, 0.01, 0.06);
    m_gl.texCoord(0, 1);
    m_gl.vertex(0, 0.01, 0.06);
    m_gl.end();
    m_gl.disable(GlCap::Texture2D);
    m_gl.endList();
    m_gl.sharedShapesCompiled(m_textures[slot::panel]);
}
