/*
 * Compiles the body of a device into its own display list, in the device's frame. makegehlist sets
 * up frame and drawing state, calls the label list and hands over to drawHousingOf, which builds
 * the body for the type from shared lists and tubes; unlisted types get a plain box with a floor.
 * The current colour is the state that links the steps: a called list may change it, so
 * deviceColour is set again after boxes and cones. Tubes mostly run along z, and the fronts are
 * placed to fit the boxes given here.
 */
#include "shared/render3d/zvgfx300device.h"

#include "shared/link/devicetypes.h"
#include "shared/render3d/ringpositions.h"
#include "shared/render3d/shapes.h"

#include <cmath>

// The body of each device type, below the label plate.

namespace dt = devicetypes;

namespace {

using shapes::tubeZ;

void ball(GlSink& gl) { gl.callList(glist::ball); }
void stub(GlSink& gl) { tubeZ(gl, 0, 0, -0.1, 0); }
// Box bodies below the origin mostly end at z = -0.45, so an outlet from -0.5 to -0.4 stands out
// by 0.05 and reaches 0.05 inside, leaving no gap.
void outlet(GlSink& gl, double x, double y) { tubeZ(gl, x, y, -0.5, -0.4); }
void box(GlSink& gl, const dVektorTAG& a, const dVektorTAG& b) {
    shapes::stretched(gl, glist::housingBox, a, b);
}
void cone(GlSink& gl, double x, double y, double zFrom, double zTo) {
    gl.pushMatrix();
    gl.translate(x, y, zFrom);
    // Only the length is scaled, so the cone keeps its width: from -0.1 to 0 the factor is 0.1.
    // The two z values must differ, as a factor of 0 would flatten it.
    gl.scale(1, 1, zTo - zFrom);
    gl.callList(glist::cone);
    gl.popMatrix();
}

} // namespace

void TZVGfx300Device::makegehlist() {
    m_gl.newList(glist::housing + id());
    objpos();
    m_gl.polygonsFilled();
    // Without this, a texture left enabled by earlier drawing would cover the untextured shapes of
    // the body.
    m_gl.disable(GlCap::Texture2D);
    // Stored as a call by name, so the label list can be compiled again and the housing shows the
    // new label without being rebuilt.
    m_gl.callList(glist::label + id()); // leaves the device frame set
    drawHousingOf(m_device.typ);
    m_gl.endList();
}

// Shared by the blower and the zone, which adds its state box. It sets its own colours, so it can
// follow any other shape.
void TZVGfx300Device::drawBlowerHousing() {
    deviceColour();
    shapes::tubeBetween(m_gl, {0, 0, -0.5}, {0, 0.25, -0.5}, 0.08);
    shapes::ellipsoid(m_gl, {0, 0.25, -0.5}, 0.08, 0.008, 0.08);
    shapes::ellipsoid(m_gl, {0, 0, -0.5}, 0.2, 0.08, 0.2);
    m_gl.begin(GlPrim::Quads);
    // Lower and upper wall of the duct, which widens from 0.16 at z = -0.5 to 0.32 at z = -0.7.
    for (double y : {0.0, 0.2}) {
        m_gl.normal(0, y == 0 ? -1 : 1, 0);
        m_gl.vertex(-0.08, y, -0.5);
        m_gl.vertex(0.08, y, -0.5);
        m_gl.vertex(0.16, y, -0.7);
        m_gl.vertex(-0.16, y, -0.7);
    }
    // The slanted side walls, mirrored by the sign of side: x goes from 0.08 to 0.16 on one side
    // and from -0.08 to -0.16 on the other.
    for (double side : {-1.0, 1.0}) {
        Normale({side * 0.08, 0, -0.5}, {side * 0.16, 0, -0.7}, {side * 0.16, 0.2, -0.7});
        m_gl.normal(side * m_normal.x, m_normal.y, m_normal.z);
        m_gl.vertex(side * 0.08, 0, -0.5);
        m_gl.vertex(side * 0.16, 0, -0.7);
        m_gl.vertex(side * 0.16, 0.2, -0.7);
        m_gl.vertex(side * 0.08, 0.2, -0.5);
    }
    m_gl.end();
    shapes::stretched(m_gl, glist::cube, {-0.1, -0.05, -0.25}, {0.1, 0.05, -0.05});
    m_gl.color(0.8, 0.8, 0.8, 1);
    // Lies 0.001 in front of the cube's face at y = 0.05 so the two don't share a plane. For a
    // zone, drawZoneFront puts the blower picture in front of it again, at 0.06.
    shapes::quadY(m_gl, -0.09, 0.09, 0.051, -0.24, -0.06);
    deviceColour();
    ball(m_gl);
    stub(m_gl);
    // These two tubes join the cube, which ends at z = -0.25, to the round body, whose near end is
    // at -0.3; running on to -0.35 hides their ends inside it.
    tubeZ(m_gl, -0.05, 0, -0.35, -0.25);
    tubeZ(m_gl, 0.05, 0, -0.35, -0.25);
}

// Every case returns by itself, and only types without a case reach drawDefaultHousing. A new type
// needs a case here and, if it shows its state, a matching one in drawfront.
void TZVGfx300Device::drawHousingOf(uint8_t typ) {
    GlSink& gl = m_gl;
    const auto cyan = [&](double alpha) { gl.color(0, 0.7, 0.7, alpha); };
    switch (typ) {
    case dt::blower:
        drawBlowerHousing();
        return;
    case dt::zone:
        // The face at y = 0.1 is exactly where drawZoneFront lays the zone-state plate, so moving
        // this box means moving that plate too.
        box(gl, {0.1, 0, 0}, {0.4, 0.1, 0.2});
        drawBlowerHousing();
        return;
    case dt::twoWayDiverter:
    case dt::threeWayDiverter:
    case dt::station25:
    case dt::station37:
    case dt::station47:
        box(gl, {-0.15, -0.05, -0.45}, {0.15, 0.15, -0.05});
        deviceColour();
        ball(gl);
        stub(gl);
        outlet(gl, -0.1, 0);
        outlet(gl, 0.1, 0);
        // These types build on each other: the two-way diverter stops at two outlets, the
        // three-way one after the third, and the stations add their own parts below.
        if (typ == dt::twoWayDiverter)
            return;
        outlet(gl, 0, 0.1);
        if (typ == dt::station25 || typ == dt::station47) {
            for (auto [x, y] : {std::pair{-0.1, 0.0}, {0.1, 0.0}, {0.0, 0.1}})
                shapes::channel(gl, x, y);
            shapes::tubeBetween(gl, {0, 0, 0}, {-0.1, 0, 0});
        }
        if (typ == dt::station37) {
            // The half-transparent tubes come after the solid parts, so that blending finds those
            // already drawn. One goes down to z = -0.8, the other to -1.5.
            cyan(0.5);
            tubeZ(gl, -0.1, 0, -0.8, -0.5);
            tubeZ(gl, 0.1, 0, -1.5, -0.5);
        }
        return;
    case dt::station20:
    case dt::station46:
        box(gl, {-0.35, -0.06, 0}, {-0.05, -0.04, 0.2});
        deviceColour();
        ball(gl);
        cone(gl, 0, 0, -0.1, 0);
        shapes::basket(gl, {-0.15, -0.08, -0.65}, {0.15, 0.12, -0.5});
        return;
    case dt::station21:
    case dt::station22:
        box(gl, {-0.25, -0.05, -0.35}, {0.05, 0.05, -0.05});
        deviceColour();
        ball(gl);
        tubeZ(gl, 0, 0, -0.35, 0);
        shapes::basket(gl, {-0.25, -0.05, -0.8}, {0.05, 0.15, -0.65});
        return;
    case dt::station23:
    case dt::station24:
    case dt::station26:
        box(gl, {-0.15, -0.15, -0.45}, {0.15, 0.05, -0.05});
        deviceColour();
        ball(gl);
        stub(gl);
        outlet(gl, 0.1, 0);
        outlet(gl, -0.1, 0);
        outlet(gl, 0, -0.1);
        shapes::channel(gl, -0.1, 0);
        // The only difference between these types here: station24 has a channel at both side
        // outlets, the other two only at x = -0.1.
        if (typ == dt::station24)
            shapes::channel(gl, 0.1, 0);
        shapes::basket(gl, {0.05, -0.15, -0.9}, {0.35, 0.05, -0.75});
        return;
    case dt::station28:
        box(gl, {-0.1, -0.1, -0.45}, {0.2, 0.05, -0.05});
        deviceColour();
        ball(gl);
        stub(gl);
        tubeZ(gl, 0, 0, -0.6, -0.4);
        outlet(gl, 0.1, 0);
        shapes::basket(gl, {0.05, -0.1, -0.9}, {0.35, 0.1, -0.75});
        return;
    case dt::station27:
        // The box and basket of station28 moved up by 0.5: z from -0.45 to -0.05 becomes 0.05 to
        // 0.45. The ball stays at the origin, now below the box.
        box(gl, {-0.1, -0.1, 0.05}, {0.2, 0.05, 0.45});
        deviceColour();
        ball(gl);
        tubeZ(gl, 0, 0, 0.4, 0.5);
        tubeZ(gl, 0, 0, 0, 0.1);
        tubeZ(gl, 0.1, 0, 0, 0.1);
        shapes::basket(gl, {0.05, -0.1, -0.4}, {0.35, 0.1, -0.25});
        return;
    case dt::station30:
    case dt::station41: {
        const double cx = typ == dt::station30 ? -0.09 : -0.1;
        const double cy = typ == dt::station30 ? 0.15 : 0.1;
        box(gl, {-0.15, -0.05, -0.45}, {0.15, 0.2, -0.05});
        deviceColour();
        ball(gl);
        stub(gl);
        cone(gl, cx, cy, -0.1, 0);
        // The cone list can leave another colour current, so the device colour is set again for
        // the tubes.
        deviceColour();
        tubeZ(gl, 0, 0, -0.6, -0.4);
        outlet(gl, 0.1, 0.1);
        shapes::basket(gl, {0.05, -0.05, -0.9}, {0.35, 0.15, -0.75});
        return;
    }
    case dt::station29:
    case dt::station40: {
        const double cx = typ == dt::station29 ? -0.09 : -0.1;
        const double cy = typ == dt::station29 ? 0.15 : 0.1;
        // The layout of station30 and station41 raised by 0.5, cone, outlet and basket included.
        // Only the middle tube differs: it starts at the ball, at z = 0, and not at the -0.1 that
        // the shift would give.
        box(gl, {-0.15, -0.05, 0.05}, {0.15, 0.2, 0.45});
        deviceColour();
        ball(gl);
        tubeZ(gl, 0, 0, 0.4, 0.5);
        cone(gl, cx, cy, 0.4, 0.5);
        deviceColour();
        tubeZ(gl, 0, 0, 0, 0.1);
        tubeZ(gl, 0.1, 0.1, 0, 0.1);
        shapes::basket(gl, {0.05, -0.05, -0.4}, {0.35, 0.15, -0.25});
        return;
    }
    case dt::station32:
    case dt::station33:
    case dt::station34:
        box(gl, {-0.35, -0.06, 0.45}, {-0.05, -0.04, 0.65});
        deviceColour();
        ball(gl);
        cyan(1);
        tubeZ(gl, 0, 0, 0, 0.3);
        cone(gl, 0, 0, 0.3, 0.4);
        if (typ == dt::station33) {
            // Repeated because the cone list was called since the colour was last set.
            cyan(1);
            shapes::tubeBetween(gl, {0, 0, 0.1}, {-0.1, 0, 0.1});
        }
        if (typ == dt::station34) {
            gl.color(0, 0.7, 0, 1);
            // With a radius of only 0.012 along y the ellipsoid is a flat disc, lying beside the
            // tube.
            shapes::ellipsoid(gl, {-0.07, 0, 0.2}, 0.06, 0.012, 0.06);
        }
        return;
    case dt::station35:
        deviceColour();
        ball(gl);
        return;
    case dt::station36:
        deviceColour();
        ball(gl);
        stub(gl);
        cyan(0.5);
        tubeZ(gl, 0, 0, -0.4, -0.1);
        return;
    case dt::carousel38:
    case dt::carousel48:
        deviceColour();
        // A carousel has no ball; each ring position gets two short tube ends with a gap from z =
        // -0.35 to -0.05 between them. The axis is drawn with the front, in the status colour.
        for (const auto& [x, y] : ringPositions) {
            tubeZ(gl, x, y, -0.05, 0);
            tubeZ(gl, x, y, -0.4, -0.35);
        }
        return;
    case dt::station39:
    case dt::station49:
        // Only station39 looks at oben. At 0 it has no box, which is why drawfront gives it a
        // plate in the error state alone.
        if (typ == dt::station39 && m_device.oben == 0) {
            deviceColour();
            ball(gl);
            tubeZ(gl, 0, 0, 0, 0.05);
            tubeZ(gl, 0, 0, 0.5, 0.6);
            shapes::tubeBetween(gl, {0, 0, 0.6}, {-0.1, 0, 0.6});
            return;
        }
        box(gl, {-0.45, -0.05, -0.4}, {-0.15, -0.02, -0.2});
        deviceColour();
        ball(gl);
        tubeZ(gl, 0, 0, -0.6, -0.55);
        stub(gl);
        shapes::tubeBetween(gl, {0, 0, 0}, {-0.1, 0, 0});
        if (typ == dt::station49)
            shapes::basket(gl, {-0.15, -0.1, -0.9}, {0.15, 0.1, -0.75});
        return;
    case dt::station42:
        box(gl, {-0.05, -0.05, -0.4}, {0.25, 0.15, -0.05});
        deviceColour();
        ball(gl);
        cyan(1);
        stub(gl);
        // Bridges the two boxes: it begins inside the large one, which ends at z = -0.05, and
        // stops just inside the flat one, which begins at -0.04.
        tubeZ(gl, 0.1, 0.1, -0.1, -0.0375);
        box(gl, {0.05, -0.06, -0.04}, {0.35, -0.04, 0.16});
        return;
    case dt::station43:
        shapes::stretched(gl, glist::lightBox, {-0.15, -0.05, -0.9}, {0.15, 0.05, -0.05});
        // Walls close the cabinet towards +y: low side walls, high side walls, the back.
        shapes::stretched(gl, glist::wallPiece, {-0.15, 0.05, -0.9}, {-0.15, 0.25, -0.5});
        // Wall pieces have two equal coordinates and so no thickness. The side walls leave z from
        // -0.5 to -0.25 open.
        shapes::stretched(gl, glist::wallPiece, {0.15, 0.05, -0.9}, {0.15, 0.25, -0.5});
        shapes::stretched(gl, glist::wallPiece, {-0.15, 0.05, -0.25}, {-0.15, 0.25, -0.05});
        shapes::stretched(gl, glist::wallPiece, {0.15, 0.05, -0.25}, {0.15, 0.25, -0.05});
        shapes::stretched(gl, glist::wallPiece, {-0.15, 0.25, -0.9}, {0.5, 0.25, -0.05});
        shapes::stretched(gl, glist::lightBox, {-0.25, 0.05, -0.51}, {-0.05, 0.25, -0.5});
        shapes::stretched(gl, glist::lightBox, {0.05, 0.05, -0.51}, {0.5, 0.25, -0.5});
        // On the +x side the opening leads into a bay reaching to x = 0.5. This piece closes it at
        // y = 0.05, the long back wall at y = 0.25, and the thin box above is its floor.
        shapes::stretched(gl, glist::wallPiece, {0.15, 0.05, -0.5}, {0.5, 0.05, -0.25});
        deviceColour();
        ball(gl);
        stub(gl);
        gl.color(0.6, 0.6, 0.6, 0.8);
        // Rests on the bay floor at z = -0.5 and keeps 0.005 clear of its ends in x. Being
        // translucent, it is drawn last in this body.
        shapes::stretched(gl, glist::cube, {0.055, 0.08, -0.5}, {0.495, 0.12, -0.48});
        return;
    case dt::station44:
        box(gl, {-0.05, 0.065, -0.05}, {0.05, 0.095, 0.05});
        deviceColour();
        ball(gl);
        // Crosses the box, which spans y from 0.065 to 0.095, and ends 0.005 beyond the face that
        // the status plate covers.
        shapes::tubeBetween(gl, {0, 0, 0}, {0, 0.1, 0});
        return;
    case dt::station45:
        box(gl, {-0.15, -0.15, -0.45}, {0.15, 0.15, -0.05});
        deviceColour();
        ball(gl);
        stub(gl);
        outlet(gl, -0.1, 0.1);
        outlet(gl, -0.1, -0.1);
        outlet(gl, 0.1, -0.1);
        // Three of the four corners have an outlet, and only this one continues as a channel.
        shapes::channel(gl, -0.1, 0.1);
        shapes::basket(gl, {0.05, -0.15, -0.9}, {0.35, 0.05, -0.75});
        return;
    default:
        drawDefaultHousing();
        return;
    }
}

void TZVGfx300Device::drawDefaultHousing() {
    const dVektorTAG size = makevektor(m_gfx.groessex, m_gfx.groessey, m_gfx.groessez);
    deviceColour();
    m_gl.pushMatrix();
    // The sizes act as scale factors on the shared cube edges, so the push and pop keep them away
    // from the floor, whose points already use scene units.
    m_gl.scale(size.x, size.y, size.z);
    m_gl.callList(glist::cubeEdges);
    m_gl.popMatrix();
    if (m_floorPictureAvailable && m_useFloorPicture && m_gfx.useBMP) {
        // White leaves the picture's own colours unchanged, and the alpha of 0.15 makes it faint.
        m_gl.color(1, 1, 1, 0.15);
        m_gl.enable(GlCap::Texture2D);
        m_gl.bindTexture(m_textures[slot::floorPicture]);
        m_gl.begin(GlPrim::Quads);
        m_gl.normal(0, 0, 1);
        // Texture coordinates fall as x and y grow, so the picture lies turned by half a circle:
        // its (0, 0) corner is at (size.x, size.y).
        m_gl.texCoord(1, 1);
        m_gl.vertex(0, 0, 0);
        m_gl.texCoord(0, 1);
        m_gl.vertex(size.x, 0, 0);
        m_gl.texCoord(0, 0);
        m_gl.vertex(size.x, size.y, 0);
        m_gl.texCoord(1, 0);
        m_gl.vertex(0, size.y, 0);
        m_gl.end();
        m_gl.disable(GlCap::Texture2D);
        return;
    }
    m_gl.begin(GlPrim::Lines);
    // A line each full scene unit: a groessex of 25 gives lines at 0, 1 and 2, while the edge at
    // 2.5 comes from the cube edges. A size of 0 or less gives none.
    for (int x = 0; x < m_gfx.groessex; x += 10) {
        m_gl.vertex(x * 0.1, 0, 0);
        m_gl.vertex(x * 0.1, size.y, 0);
    }
    for (int y = 0; y < m_gfx.groessey; y += 10) {
        m_gl.vertex(0, y * 0.1, 0);
        m_gl.vertex(size.x, y * 0.1, 0);
    }
    m_gl.end();
}
