/*
 * Compiles two lists for a device, the tube path and the label plate, each named by a base plus
 * the device id. The path is walked with the matrix itself: drawrohr has calcrohr draw a step,
 * then translates by that step, so the next one starts where the last ended. This works only
 * because calcrohr puts the matrix back as it found it.
 */
#include "shared/render3d/zvgfx300device.h"

#include "shared/render3d/labelpicture.h"
#include "shared/render3d/pickbox.h"
#include "shared/render3d/shapes.h"
#include "shared/render3d/tubepath.h"

// The tube through the waypoints and the label plate.

void TZVGfx300Device::calcrohr(const dVektorTAG& step) {
    // Leaves the rotation axis in m_normal, which the turn and the turn back below both read.
    Normale({0, 0, 1}, step, {0, 0, 0});
    const TubeSegment segment = calcSegment(step);
    const bool air = m_status2.airstate != 0;
    // The same factor as k in drawrohr, so the balls at the waypoints match the tube's thickness.
    const double thickness = air ? 1.0 : 0.5;
    if (air) {
        m_gl.enable(GlCap::Texture2D);
        m_gl.bindTexture(m_textures[slot::dashes]);
    } else {
        m_gl.disable(GlCap::Texture2D);
    }
    deviceColour();
    // A vertical step has no rotation axis: it is drawn unturned.
    const bool turned = step.x != 0 || step.y != 0;
    if (turned)
        m_gl.rotate(segment.angle, m_normal.x, m_normal.y, m_normal.z);
    if (segment.downward)
        m_gl.translate(0, 0, step.z);
    m_gl.scale(thickness, thickness, segment.length);
    m_gl.callList(glist::tube);
    // Undoes the scale, shift and turn in reverse order, since drawrohr moves on along unturned
    // axes. A step of length 0 would divide by zero here; drawrohr skips waypoints whose
    // coordinates are all zero.
    m_gl.scale(1 / thickness, 1 / thickness, 1 / segment.length);
    if (segment.downward)
        m_gl.translate(0, 0, -step.z);
    if (turned)
        m_gl.rotate(-segment.angle, m_normal.x, m_normal.y, m_normal.z);
    // Keeps the dashes off the ball that drawrohr draws next.
    m_gl.disable(GlCap::Texture2D);
}

void TZVGfx300Device::drawrohr() {
    m_gl.newList(glist::tubePath + id());
    m_gl.loadIdentity();
    m_gl.translate(m_position.x, m_position.y, m_position.z);
    const double k = m_status2.airstate != 0 ? 1.0 : 0.5;
    const bool cursorShown = getselected() && editmode();
    for (int i = 0; i < 16; ++i) {
        const gfxpoint& wp = m_gfx.wp[i];
        // Waypoints are steps from the previous point, not positions. An all-zero entry is skipped
        // without ending the path, so later entries still count.
        if (wp.x != 0 || wp.y != 0 || wp.z != 0) {
            const dVektorTAG d = makevektor(wp.x, wp.y, wp.z);
            calcrohr(d);
            m_gl.translate(d.x, d.y, d.z);
            // The push keeps the ball's scale from shrinking the steps that follow.
            m_gl.pushMatrix();
            m_gl.scale(k, k, k);
            m_gl.callList(glist::ball);
            m_gl.popMatrix();
        }
        // Drawn at the point reached so far, so the cursor on an all-zero waypoint sits on the
        // previous point.
        if (cursorShown && i == lastwp()) {
            // The inverse of the device colour makes the cursor stand out; calcrohr sets the
            // device colour again for the next step.
            m_gl.color(1 - m_colour[0], 1 - m_colour[1], 1 - m_colour[2], m_colour[3]);
            shapes::stretched(m_gl, glist::cube, {-0.05, -0.05, -0.05}, {0.05, 0.05, 0.05});
        }
    }
    m_gl.endList();
}

void TZVGfx300Device::drawTAG() {
    m_gl.newList(glist::label + id());
    m_gl.loadIdentity();
    m_gl.translate(m_position.x, m_position.y, m_position.z);
    const dVektorTAG t = makevektor(m_gfx.tagposx, m_gfx.tagposy, m_gfx.tagposz);
    m_gl.translate(t.x, t.y, t.z);
    m_gl.enable(GlCap::Texture2D);
    m_gl.bindTexture(m_textures[getselected() ? slot::selectedLabel : slot::label]);
    // The plate in the device colour, its text in a colour that stands out from it.
    deviceColour();
    m_gl.textureBlend(labelTextColour(m_colour));
    // The lower limit keeps 1 / w below defined for a label without width.
    const double w = std::max(labelWidthUnits(m_gfx), 0.001);
    m_gl.scale(w, 1, 1);
    m_gl.callList(glist::labelPlate);
    m_gl.scale(1 / w, 1, 1);
    // Texture mode and colour outlast a list once it is called, so the blend and the device colour
    // are replaced before it ends.
    m_gl.textureModulate();
    m_gl.color(1, 1, 1, 1);
    // Replaces the whole matrix, so calling this list leaves the device's own turned frame in
    // place.
    objpos();
    m_gl.endList();
}
