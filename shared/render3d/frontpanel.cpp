/*
 * Compiles the front of a device into its own display list: the parts that show its state, placed
 * to fit the body that the housing list draws. drawfront opens the list, sets the device frame
 * with objpos and lets the device type choose a shape and an anchor. The shape methods then draw
 * relative to that anchor inside a push and pop, so no offset leaks into what follows. Colours
 * come from the current status, so a front shows the state it was compiled with until it is
 * compiled again.
 */
#include "shared/render3d/zvgfx300device.h"

#include "shared/link/devicetypes.h"
#include "shared/render3d/shapes.h"
#include "shared/render3d/statusbytes.h"

#include <array>

// The front of each device type: operator panel and state colours.

namespace dt = devicetypes;

namespace {

// States below this have a word texture at slot::zoneState + state; drawZoneFront uses it as the
// bound for that index.
constexpr int zoneStateCount = 10;

// Colour of the zone-state plate for states 0 to 9.
GlColour zoneStateColour(uint8_t state) {
    // States 0, 4, 6 and 7 have no case and turn yellow, as does any value from 10 up.
    switch (state) {
    case 9:
        return {0, 1, 1, 1};
    case 5:
        return {0, 1, 0, 1};
    case 3:
    case 8:
        return {1, 0, 0, 1};
    case 1:
    case 2:
        return {0.6, 0.6, 0.6, 1};
    default:
        return {1, 1, 0, 1};
    }
}

} // namespace

void TZVGfx300Device::drawfront() {
    // Compiling draws nothing yet; the front appears when the list is called. Adding id() keeps
    // the lists of different devices apart. The cases below break rather than return, because
    // endList has to be reached.
    m_gl.newList(glist::front + id());
    objpos();
    switch (m_device.typ) {
    case dt::zone:
        drawZoneFront();
        break;
    case dt::station20:
    case dt::station46:
        drawStatusPlate({-0.35, -0.14, 0});
        break;
    case dt::station32:
    case dt::station33:
    case dt::station34:
        drawStatusPlate({-0.35, -0.14, 0.45});
        break;
    case dt::station42:
        drawStatusPlate({0.2, -0.09, -0.09});
        break;
    case dt::station49:
        drawStatusPlate({-0.45, -0.12, -0.4});
        break;
    case dt::station39:
        // With oben set the plate is there in every state. With oben at 0 the housing has no box
        // to carry it, so a plate appears only while the error bit is set, and at another place.
        if (m_device.oben != 0)
            drawStatusPlate({-0.45, -0.12, -0.4});
        else if (m_status.status & deviceErrorBit)
            drawStatusPlate({-0.35, -0.12, 0.2});
        break;
    case dt::twoWayDiverter:
    case dt::threeWayDiverter:
    case dt::station37: {
        paintStatusColour();
        m_gl.pushMatrix();
        // The scaled cube runs from (-0.145, -0.045, -0.445) to (0.145, 0.145, -0.055), which is
        // 0.005 inside each face of the housing box of these types, so the two never share a
        // plane.
        m_gl.translate(-0.145, -0.045, -0.445);
        m_gl.scale(0.29, 0.19, 0.39);
        m_gl.begin(GlPrim::Quads);
        // Five faces of the unit cube, none towards +y: front, bottom, sides, top.
        const std::array<std::array<double, 3>, 20> corners{{
            {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0},
            {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0},
            {1, 1, 1}, {1, 0, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
        }};
        const std::array<std::array<double, 3>, 5> normals{
            {{0, -1, 0}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
        // Normals and corners go in step: face 2 takes corners 8 to 11, which all have x = 0, with
        // the normal towards -x. A change to the order of one table needs the same change in the
        // other.
        for (size_t f = 0; f < normals.size(); ++f) {
            m_gl.normal(normals[f][0], normals[f][1], normals[f][2]);
            for (size_t c = 0; c < 4; ++c) {
                const auto& v = corners[f * 4 + c];
                m_gl.vertex(v[0], v[1], v[2]);
            }
        }
        m_gl.end();
        m_gl.popMatrix();
        break;
    }
    case dt::station21:
    case dt::station22:
        drawConsole({0.05, 0.05, -0.35}, 0.3);
        break;
    case dt::station23:
    case dt::station24:
    case dt::station26:
        drawConsole({0.15, 0.05, -0.45}, 0.4);
        break;
    case dt::station25:
    case dt::station45:
    case dt::station47:
        drawConsole({0.15, 0.15, -0.45}, 0.4);
        break;
    case dt::station29:
    case dt::station40:
        drawConsole({0.15, 0.2, 0.05}, 0.4);
        break;
    case dt::station30:
    case dt::station41:
        drawConsole({0.15, 0.2, -0.45}, 0.4);
        break;
    case dt::station27:
        drawDesk({0.2, 0.05, 0.3});
        break;
    case dt::station28:
        drawDesk({0.2, 0.05, -0.2});
        break;
    case dt::carousel38:
    case dt::carousel48:
        m_gl.color(0.5, 0.5, 0.5, 1);
        setstatusfarbe();
        shapes::tubeZ(m_gl, 0, 0, -0.5, 0.1, 0.028);
        break;
    case dt::station43:
        drawWallFront();
        break;
    case dt::station44:
        paintStatusColour();
        shapes::quadY(m_gl, -0.05, 0.05, 0.095, -0.05, 0.05);
        break;
    default:
        break;
    }
    m_gl.endList();
}

// Two separate error bits reach the blower plate: the one in status2 tints it red, the one in
// status selects the error picture. Either can show without the other.
void TZVGfx300Device::drawZoneFront() {
    // The blower picture, chosen by the blower mode.
    if (m_status.status2 & deviceErrorBit)
        m_gl.color(1, 0, 0, 1);
    else
        m_gl.color(0.7, 0.7, 0.7, 1);
    const bool secondSet = blowerWord(m_status) > 255;
    // Stays -1 when the error bit is clear and the status is not 0, 1 or 2; the plate is then
    // drawn without a texture. With the bit clear, status 2 and a blower word of 300 give
    // slot::blower + 4, and a word of 200 gives slot::blower + 1.
    int picture = -1;
    if (m_status.status & deviceErrorBit)
        picture = slot::zoneError;
    else if (m_status.status == 0)
        picture = slot::blower + 2;
    else if (m_status.status == 1)
        picture = secondSet ? slot::blower + 3 : slot::blower;
    else if (m_status.status == 2)
        picture = secondSet ? slot::blower + 4 : slot::blower + 1;
    if (picture >= 0) {
        m_gl.enable(GlCap::Texture2D);
        m_gl.bindTexture(m_textures[picture]);
    }
    shapes::quadY(m_gl, -0.1, 0.1, 0.06, -0.25, -0.05, picture >= 0);
    // Needed before the next plate: with texturing left on, a state without a word would be drawn
    // using the blower picture that is still bound.
    m_gl.disable(GlCap::Texture2D);

    // The zone-state plate. A state beyond the ten words comes straight from a telegram and
    // has no picture: the plate stays plain.
    const uint8_t state = m_status.zonestate;
    const GlColour colour = zoneStateColour(state);
    m_gl.color(colour[0], colour[1], colour[2], colour[3]);
    const bool worded = state < zoneStateCount;
    if (worded) {
        m_gl.enable(GlCap::Texture2D);
        m_gl.bindTexture(m_textures[slot::zoneState + state]);
    }
    shapes::quadY(m_gl, 0.1, 0.4, 0.1, 0, 0.2, worded);
    m_gl.disable(GlCap::Texture2D);
}

// The visible face lies 0.1 towards +y from the anchor. For station20 an anchor y of -0.14 puts it
// at -0.04, exactly on the face of the box in its housing. The status colour is set after the
// panel list, so a colour left current by that list does not reach the plate.
void TZVGfx300Device::drawStatusPlate(const dVektorTAG& anchor) {
    m_gl.pushMatrix();
    m_gl.translate(anchor.x, anchor.y, anchor.z);
    shapes::listAt(m_gl, glist::panelPicture, {0.25, 0.1, 0.1});
    paintStatusColour();
    shapes::quadY(m_gl, 0, 0.3, 0.1, 0, 0.2);
    m_gl.popMatrix();
}

void TZVGfx300Device::drawConsole(const dVektorTAG& anchor, double height) {
    // The two heights in use differ in bevel width: 0.3 gives a raised face from -0.275 to -0.025,
    // 0.4 one from -0.25 to -0.05. The base is 0.3 wide for both.
    const double inset = height < 0.35 ? 0.025 : 0.05;
    const double left = -0.3 + inset;
    const double right = -inset;
    m_gl.pushMatrix();
    m_gl.translate(anchor.x, anchor.y, anchor.z);
    paintStatusColour();
    shapes::quadY(m_gl, left, right, 0.025, 0, height);
    deviceColour();
    m_gl.begin(GlPrim::Quads);
    // Bevels from the anchor plane to the raised face, then bottom and top.
    Normale({right, 0.025, 0}, {0, 0, 0}, {0, 0, height});
    // Normale leaves its result in m_normal, so it has to run before the normal is passed on, once
    // for each bevel.
    m_gl.normal(m_normal.x, m_normal.y, m_normal.z);
    m_gl.vertex(0, 0, 0);
    m_gl.vertex(right, 0.025, 0);
    m_gl.vertex(right, 0.025, height);
    m_gl.vertex(0, 0, height);
    Normale({-0.3, 0, 0}, {left, 0.025, 0}, {left, 0.025, height});
    m_gl.normal(m_normal.x, m_normal.y, m_normal.z);
    m_gl.vertex(-0.3, 0, 0);
    m_gl.vertex(left, 0.025, 0);
    m_gl.vertex(left, 0.025, height);
    m_gl.vertex(-0.3, 0, height);
    for (double z : {0.0, height}) {
        m_gl.normal(0, 0, z == 0 ? -1 : 1);
        m_gl.vertex(0, 0, z);
        m_gl.vertex(right, 0.025, z);
        m_gl.vertex(left, 0.025, z);
        m_gl.vertex(-0.3, 0, z);
    }
    m_gl.end();
    if (height < 0.35) {
        m_gl.translate(-0.05, 0.025, 0.2);
    } else {
        // The taller console has a face only 0.2 wide instead of 0.25, so the picture is narrowed
        // to 0.9. Scaling after the translation leaves the offset itself unscaled.
        m_gl.translate(-0.06, 0.025, 0.25);
        m_gl.scale(0.9, 1, 1);
    }
    m_gl.callList(glist::panelPicture);
    m_gl.popMatrix();
}

void TZVGfx300Device::drawDesk(const dVektorTAG& anchor) {
    // The blocks sit at the two ends of the housing box. For station27, anchored at z = 0.3, the
    // high one covers 0.3 to 0.45 and the low one 0.05 to 0.1, within a box from 0.05 to 0.45.
    for (int block = 0; block < 2; ++block) {
        const double height = block == 0 ? 0.15 : 0.05;
        m_gl.pushMatrix();
        m_gl.translate(anchor.x, anchor.y, anchor.z - 0.25 * block);
        // Outline seen from above: back edge along y = 0, front corners cut by 0.05.
        const std::array<std::array<double, 2>, 6> outline{
            {{0, 0}, {0, 0.1}, {-0.05, 0.15}, {-0.25, 0.15}, {-0.3, 0.1}, {-0.3, 0}}};
        m_gl.begin(GlPrim::Quads);
        // Six points give five side faces; the back along y = 0 stays open. Edge 2 is the front,
        // the one that carries the status colour.
        for (size_t i = 0; i + 1 < outline.size(); ++i) {
            const auto& a = outline[i];
            const auto& b = outline[i + 1];
            if (i == 2)
                paintStatusColour();
            else if (i == 1 || i == 3)
                m_gl.color(0.8, 0.8, 0.8, 1);
            else
                m_gl.color(0.7, 0.7, 0.7, 1);
            Normale({a[0], a[1], 0}, {b[0], b[1], 0}, {b[0], b[1], height});
            // Taken in planeNormal's order, the points of the first edge give -x, yet the block
            // lies on that side. The sign is turned to make the normal point outwards.
            m_gl.normal(-m_normal.x, -m_normal.y, -m_normal.z);
            m_gl.vertex(a[0], a[1], 0);
            m_gl.vertex(b[0], b[1], 0);
            m_gl.vertex(b[0], b[1], height);
            m_gl.vertex(a[0], a[1], height);
        }
        m_gl.end();
        m_gl.color(0.7, 0.7, 0.7, 1);
        for (double z : {0.0, height}) {
            // A polygon uses all vertices up to end as one outline, so bottom and top each need
            // their own begin. The outline is convex, as OpenGL requires here.
            m_gl.begin(GlPrim::Polygon);
            m_gl.normal(0, 0, z == 0 ? -1 : 1);
            for (const auto& p : outline)
                m_gl.vertex(p[0], p[1], z);
            m_gl.end();
        }
        if (block == 0) {
            m_gl.translate(-0.05, 0.15, 0.045);
            m_gl.scale(0.8, 1, 0.8);
            m_gl.callList(glist::panelPicture);
        }
        m_gl.popMatrix();
    }
}

void TZVGfx300Device::drawWallFront() {
    struct Plate {
        double z0, z1, y;
        bool picture;
    };
    // Two panels and, below them, the door over the cabinet's full height.
    constexpr std::array<Plate, 3> plates{
        {{0, 0.15, 0, true}, {-0.1, 0.05, 0.001, true}, {-0.7, 0.14, 0.002, false}}};
    m_gl.pushMatrix();
    m_gl.translate(0.15, 0.25, -0.2);
    // Swings the front about its edge at x = 0.15: the free edge moves from (-0.15, 0.25) to
    // (0.15, 0.55), so a selected cabinet stands open.
    if (getselected())
        m_gl.rotate(-90, 0, 0, 1);
    for (const Plate& plate : plates) {
        // Set anew for each plate, because a colour set inside the panel list stays current after
        // the call.
        paintStatusColour();
        // The y steps of 0.001 keep overlapping plates out of one plane, where the depth test
        // could not order them.
        shapes::quadY(m_gl, -0.3, 0, plate.y, plate.z0, plate.z1);
        if (plate.picture) {
            m_gl.pushMatrix();
            m_gl.translate(-0.05, plate.y, plate.z0 + 0.045);
            m_gl.callList(glist::panelPicture);
            m_gl.popMatrix();
        }
    }
    m_gl.popMatrix();
}
