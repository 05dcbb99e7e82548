/*
 * Draws into one display list what changes with the state of a device: the balls of its tube
 * switches, its carriers and the drive parts of its type. drawantrieb opens the list and runs the
 * steps in a fixed order, each reading the drive words and status bytes held in the device. The
 * drive functions turn the position in a word into an offset or angle, and its highlight and fault
 * bits into a colour. The steps share one current matrix and colour, so those that draw in device
 * coordinates call objpos again first.
 */
#include "shared/render3d/zvgfx300device.h"

#include "shared/link/devicetypes.h"
#include "shared/render3d/ringpositions.h"
#include "shared/render3d/shapes.h"
#include "shared/render3d/statusbytes.h"

#include <algorithm>

// What moves inside a device: tube switches, carriers and the drive parts of each type.

namespace dt = devicetypes;

namespace {

constexpr GlColour green{0, 1, 0, 1};
constexpr GlColour carrierGrey{0.7, 0.7, 0.7, 0.4};
constexpr GlColour carrierRed{0.7, 0, 0, 1};

// Step of a slide: 0 at rest, 2 moved, 1 while on its way.
int slideStep(uint16_t word) {
    // The highlight is tested first, so the position in the word does not count while it is set.
    // Otherwise every position but 0 is a full move: position 1 gives 2 here, but 1 in
    // limitedStep.
    if (driveHighlight(word))
        return 1;
    return drivePosition(word) == 0 ? 0 : 2;
}

// Positions above 2 are held at 2, so a larger value in the word cannot push a part beyond its end
// place.
int limitedStep(uint16_t word) { return std::min<int>(drivePosition(word), 2); }

// Limited step, or 1 while on its way.
int movingStep(uint16_t word) { return driveHighlight(word) ? 1 : limitedStep(word); }

} // namespace

// The status is read while the list is recorded, so a change of status shows only after this has
// run again. The list name is 200000 + id, which stays clear of the next range as long as ids are
// below 100000.
void TZVGfx300Device::drawantrieb() {
    m_gl.newList(glist::moving + id());
    drawrohrschalter();
    drawtbh();
    // drawrohrschalter leaves the matrix at the last switch it drew, and drawtbh does not call
    // objpos on every path, so the place is set anew for the drive parts.
    objpos();
    m_gl.disable(GlCap::Texture2D);
    drawDriveParts();
    m_gl.endList();
}

// Fault wins over highlight, and highlight over the base colour. The alpha argument replaces the
// alpha in base, but yellow and red are always opaque; callers that want a translucent highlight
// set the colour again afterwards.
void TZVGfx300Device::driveColour(uint16_t word, const GlColour& base, double alpha) {
    GlColour c = base;
    c[3] = alpha;
    if (driveHighlight(word))
        c = {1, 1, 0, 1};
    if (driveFault(word))
        c = {1, 0, 0, 1};
    m_gl.color(c[0], c[1], c[2], c[3]);
}

// Bit i of gfxrs says whether switch i exists. A value of 0 gives a dark blue ball whose size
// depends on airstate, any other value a green ball, or a red one for the active switch.
void TZVGfx300Device::drawrohrschalter() {
    for (int i = 0; i < 8; ++i) {
        if (!(m_gfx.gfxrs & (1 << i)))
            continue;
        const dVektorTAG at = makevektor(m_gfx.rs3d[i].x, m_gfx.rs3d[i].y, m_gfx.rs3d[i].z);
        // Starting from the identity keeps the offset of one switch from adding to that of the one
        // before.
        m_gl.loadIdentity();
        m_gl.translate(m_position.x + at.x, m_position.y + at.y, m_position.z + at.z);
        m_gl.polygonsFilled();
        const uint8_t value = m_status2.switchvalues[i];
        if (value != 0) {
            // activeswitch counts from 1, so 3 marks index 2, and 0 marks none.
            const bool active = i + 1 == m_status2.activeswitch;
            const GlColour colour = active ? GlColour{1, 0, 0, 1} : GlColour{0, 0.7, 0, 1};
            m_gl.color(colour[0], colour[1], colour[2], colour[3]);
            // The active ball is one percent larger, so it covers a green one drawn at the same
            // place instead of mixing with it.
            const double size = active ? 1.5 * 1.01 : 1.5;
            m_gl.pushMatrix();
            m_gl.scale(size, size, size);
            m_gl.callList(glist::ball);
            m_gl.popMatrix();
            // A value of 1 shows as a plain ball. From 2 on two digits are drawn: 7 gives 0 and 7,
            // and 150 is held at 99, as there is room for two digits only.
            if (value >= 2) {
                const int shown = std::min<int>(value, 99);
                m_gl.enable(GlCap::Texture2D);
                // Seen from +y the tens stand left, on the +x side.
                for (const auto& [digit, x0] : {std::pair{shown / 10, 0.0}, {shown % 10, -0.1}}) {
                    // Textures 0 to 9 are the digits, so the digit is itself the index; the named
                    // slots start at 10.
                    m_gl.bindTexture(m_textures[digit]);
                    m_gl.begin(GlPrim::Quads);
                    m_gl.normal(0, 1, 0);
                    m_gl.texCoord(0, 0);
                    m_gl.vertex(x0 + 0.1, 0.05, -0.1);
                    m_gl.texCoord(1, 0);
                    m_gl.vertex(x0, 0.05, -0.1);
                    m_gl.texCoord(1, 1);
                    m_gl.vertex(x0, 0.05, 0.1);
                    m_gl.texCoord(0, 1);
                    m_gl.vertex(x0 + 0.1, 0.05, 0.1);
                    m_gl.end();
                }
                // Texturing must be off again before the carrier and the next balls, which are
                // drawn in plain colour.
                m_gl.disable(GlCap::Texture2D);
            }
        } else {
            m_gl.color(0, 0, 0.4, 1);
            const double size = m_status2.airstate != 0 ? 1.2 : 0.8;
            m_gl.pushMatrix();
            m_gl.scale(size, size, size);
            m_gl.callList(glist::ball);
            m_gl.popMatrix();
        }
        // Bits 0 to 7 of the mask belong to the tube switches. The matrix still stands at this
        // switch, so the carrier's place is relative to it.
        if (carrierMask(m_status) & (1 << i))
            drawCarrier({-0.075, 0.05, 0}, {0.5, 0.5, 0.5, 1}, true);
    }
}

// The place is relative to the current matrix, which is restored at the end; the colour stays set.
// The turn comes after the translation, so it does not affect the place: it only lays the
// carrier's z axis along x.
void TZVGfx300Device::drawCarrier(const dVektorTAG& at, const GlColour& colour, bool lying) {
    m_gl.pushMatrix();
    m_gl.translate(at.x, at.y, at.z);
    if (lying)
        m_gl.rotate(90, 0, 1, 0);
    m_gl.color(colour[0], colour[1], colour[2], colour[3]);
    m_gl.callList(glist::carrier);
    m_gl.popMatrix();
}

// A false from either step ends the drawing. Both steps turn the carousels down, so their ring of
// carriers appears only while the in-station bit, the send bit and sendplace are all clear;
// stations 39 and 49 get their second carrier only while nothing is being sent.
void TZVGfx300Device::drawtbh() {
    if (!drawCarrierStep1() || !drawCarrierStep2())
        return;
    const uint8_t typ = m_device.typ;
    if (typ == dt::carousel38 || typ == dt::carousel48) {
        // Both steps may return before they call objpos, so the matrix can still be that of a tube
        // switch.
        objpos();
        const uint8_t turn = static_cast<uint8_t>(driveWord(m_status, 0));
        for (int i = 0; i < 16; ++i) {
            if (m_status.errors[i] == emptySlot)
                continue;
            // The mask wraps the index round the ring of 16, also below zero: slot 2 at turn 5
            // gives -3, which becomes place 13.
            const auto& [x, y] = ringPositions[(i - turn) & 15];
            drawCarrier({x, y, -0.3}, carrierGrey, false);
        }
    }
    // This carrier needs the same equipment bit as the second slide in drawSlides3949 and stands
    // just above it: 0.3 against 0.265, both 0.6 lower in the low form.
    if ((typ == dt::station39 || typ == dt::station49) && (m_device.equiped & 0x02) &&
        (carrierMask(m_status) & 0x1000)) {
        objpos();
        const bool low = typ == dt::station49 || m_device.oben != 0;
        drawCarrier({0, 0, low ? -0.3 : 0.3}, carrierGrey, false);
    }
}

// Draws the carriers standing in the station. True lets drawtbh go on, also when the bit is clear
// and there is nothing to draw; false, for a type with no place here, ends it.
bool TZVGfx300Device::drawCarrierStep1() {
    if (!(m_status.status & carrierInStationBit))
        return true;
    objpos();
    const uint8_t typ = m_device.typ;
    const auto standing = [&](const dVektorTAG& at) { drawCarrier(at, carrierGrey, false); };
    // The n-th place belongs to the n-th entry of errors, and an entry that is not drawn still
    // uses up its number, so the order of the places matters.
    const auto slotCarriers = [&](std::initializer_list<dVektorTAG> places) {
        int s = 0;
        for (const dVektorTAG& at : places) {
            if (m_status.errors[s++] < occupiedSlotLimit)
                standing(at);
        }
    };
    const uint8_t p0 = drivePosition(driveWord(m_status, 0));
    switch (typ) {
    case dt::station20:
    case dt::station46:
        standing({0, 0, -0.27});
        return true;
    case dt::station21:
    case dt::station22: {
        // Versions from the doubled ones on count two positions per place, so their position 4 is
        // place 2 and gives x = -0.2. The channel in drawDriveParts moves by the same 0.1 a place.
        const int q = versionBelowDoubled(uint32_t(m_device.version)) ? p0 : p0 / 2;
        standing({q == 1 || q == 2 ? -0.1 * q : 0, 0, -0.53});
        return true;
    }
    case dt::station23:
    case dt::station26:
    case dt::station37:
        standing({-0.1, 0, -0.67});
        return true;
    case dt::station25:
    case dt::station47:
        slotCarriers({{-0.1, 0, -0.67}, {0, 0.1, -0.67}, {0.1, 0, -0.67}});
        return true;
    case dt::station24:
        slotCarriers({{-0.1, 0, -0.67}, {0.1, 0, -0.67}});
        return true;
    case dt::station27:
    case dt::station28: {
        const double z = typ == dt::station27 ? 0.12 : -0.37;
        // These places follow the drum, which turns 45 degrees a position about (0.05, 0.05): from
        // (0.1, 0.1) a quarter turn leads to (0, 0.1) and a half turn to (0, 0). Any other
        // position puts the carrier at the device's origin.
        standing(p0 == 0   ? dVektorTAG{0.1, 0.1, z}
                 : p0 == 2 ? dVektorTAG{0, 0.1, z}
                 : p0 == 4 ? dVektorTAG{0, 0, z}
                           : dVektorTAG{0, 0, 0});
        return true;
    }
    case dt::station29:
        standing({-0.09, 0.15, 0.42});
        return true;
    case dt::station30:
        standing({-0.09, 0.15, -0.08});
        return true;
    case dt::station32:
    case dt::station33:
        standing({0, 0, 0.3});
        return true;
    case dt::station36:
        standing({0, 0, -0.3});
        return true;
    case dt::station39:
    case dt::station49:
        standing({0, 0, typ == dt::station49 || m_device.oben != 0 ? 0.085 - 0.6 : 0.085});
        return true;
    case dt::station40:
        standing({-0.1, 0.1, 0.42});
        return true;
    case dt::station41:
        standing({-0.1, 0.1, -0.08});
        return true;
    case dt::station42:
        // Nothing is drawn here for this type: step 2 places its carrier from the drive positions
        // when the send bit is set.
        return true;
    case dt::station43:
        standing({-0.2, 0.1, -0.475});
        return true;
    case dt::station45:
        standing({-0.1, 0.1, -0.67});
        return true;
    default:
        return false;
    }
}

// Draws what is at the send place: red with the send bit, grey with sendplace alone. True also
// means there was nothing to do; false ends drawtbh.
bool TZVGfx300Device::drawCarrierStep2() {
    const bool sendBit = (m_status.status & sendPlaceBit) != 0;
    if (m_status2.sendplace == 0 && !sendBit)
        return true;
    objpos();
    const uint8_t typ = m_device.typ;
    dVektorTAG place;
    switch (typ) {
    case dt::station20:
    case dt::station46:
        place = {-0.075, 0, -0.6};
        break;
    case dt::station21:
    case dt::station22:
        place = {-0.175, 0, -0.75};
        break;
    case dt::station23:
    case dt::station24:
    case dt::station26:
    case dt::station28:
    case dt::station30:
    case dt::station41:
    case dt::station45:
        place = {0.125, 0, -0.85};
        break;
    case dt::station27:
    case dt::station29:
    case dt::station40:
        place = {0.125, 0, -0.35};
        break;
    case dt::station32:
    case dt::station33:
        // With the bit set, step 1 has already put a carrier at z = 0.3, exactly where the red one
        // below would stand (0.25 + 0.05).
        if (m_status.status & carrierInStationBit)
            return false;
        place = {0, 0, 0.25};
        break;
    case dt::station42:
        break;
    case dt::station43:
        place = {0.35, 0.1, -0.47};
        break;
    default:
        return false;
    }
    const bool lyingDrawn = typ != dt::station32 && typ != dt::station33;
    if (sendBit) {
        if (typ == dt::station42) {
            // The carrier goes along with the tube and the rod that drawDriveParts draws for this
            // type: with both drives at 1 it stands at (0.1, 0.1, -0.175).
            dVektorTAG at{0, 0, -0.275};
            if (drivePosition(driveWord(m_status, 0)) == 1) {
                at.x += 0.1;
                at.y += 0.1;
            }
            if (drivePosition(driveWord(m_status, 1)) == 1)
                at.z += 0.1;
            drawCarrier(at, carrierGrey, false);
            return false;
        }
        // Type 43 shows two upright carriers, at x = 0.35 and 0.1. The others show one upright,
        // 0.05 above the place, and one lying at it, except 32 and 33, which have the upright one
        // only.
        if (typ == dt::station43) {
            drawCarrier(place, carrierRed, false);
            place.x -= 0.25;
        } else {
            drawCarrier({place.x, place.y, place.z + 0.05}, carrierRed, false);
        }
        if (lyingDrawn)
            drawCarrier(place, carrierRed, typ != dt::station43);
    } else if (lyingDrawn && typ != dt::station42) {
        drawCarrier(place, carrierGrey, typ != dt::station43);
    }
    return true;
}

// Takes a corner and the edge lengths, while the helper wants two opposite corners. The box gets
// whatever colour is current.
void TZVGfx300Device::drawSlide(const dVektorTAG& at, const dVektorTAG& size) {
    shapes::stretched(m_gl, glist::cube, at, {at.x + size.x, at.y + size.y, at.z + size.z});
}

// Each of the low four bits of equiped adds a slide; the second and third both follow word 1. A
// highlighted slide is drawn at step 1: the first then has x = -0.14, between -0.1 at rest and
// -0.18 at step 2.
void TZVGfx300Device::drawSlides3949() {
    const bool low = m_device.typ == dt::station49 || m_device.oben != 0;
    const double drop = low ? -0.6 : 0;
    m_gl.color(0, 0.7, 0.7, 0.2);
    shapes::tubeZ(m_gl, 0, 0, 0.05 + drop, 0.5 + drop);
    const uint16_t e0 = driveWord(m_status, 0);
    const uint16_t e1 = driveWord(m_status, 1);
    const uint16_t e2 = driveWord(m_status, 2);
    if (m_device.equiped & 0x01) {
        driveColour(e0, green);
        drawSlide({-0.1 - 0.04 * movingStep(e0), -0.05, 0.05 + drop}, {0.15, 0.1, 0.01});
    }
    if (m_device.equiped & 0x02) {
        driveColour(e1, green);
        drawSlide({-0.1 - 0.04 * movingStep(e1), -0.05, 0.265 + drop}, {0.15, 0.1, 0.01});
    }
    if (m_device.equiped & 0x04) {
        driveColour(e1, green);
        drawSlide({-0.085, -0.05, 0.55 + 0.04 * movingStep(e1) + drop}, {0.01, 0.1, 0.15});
    }
    if (m_device.equiped & 0x08) {
        driveColour(e2, green);
        drawSlide({-0.1 - 0.02 * movingStep(e2), -0.05, 0.52 + drop}, {0.1, 0.1, 0.01});
    }
}

void TZVGfx300Device::drawDriveParts() {
    const uint8_t typ = m_device.typ;
    const uint16_t e0 = driveWord(m_status, 0);
    const uint16_t e1 = driveWord(m_status, 1);
    const bool doubled = !versionBelowDoubled(uint32_t(m_device.version));
    switch (typ) {
    case dt::twoWayDiverter:
    case dt::threeWayDiverter:
    case dt::station37: {
        const uint16_t word = typ == dt::station37 ? e0 : e1;
        // The division by 2 is done in whole numbers before the angle is taken, so on station 37
        // positions 2 and 3 both give 90 degrees.
        const double angle = typ == dt::twoWayDiverter     ? drivePosition(word) * 180.0
                             : typ == dt::threeWayDiverter ? drivePosition(word) * 90.0
                                                           : (drivePosition(word) / 2) * 90.0;
        driveColour(word, m_colour);
        m_gl.pushMatrix();
        m_gl.translate(0, 0, -0.1);
        // The half turn about y is applied after the angle, so in device coordinates the flap
        // turns the opposite way round z.
        m_gl.rotate(180, 0, 1, 0);
        m_gl.rotate(angle, 0, 0, 1);
        m_gl.callList(glist::flap);
        m_gl.popMatrix();
        return;
    }
    case dt::station21:
    case dt::station22: {
        const int g = std::min(doubled ? drivePosition(e0) / 2 : drivePosition(e0), 2);
        driveColour(e0, m_colour);
        shapes::listAt(m_gl, glist::channel, {-0.1 * g, 0, -0.35});
        return;
    }
    case dt::station25:
        driveColour(e1, green);
        drawSlide({-0.09, -0.05, 0.04 * slideStep(e1) - 0.055}, {0.01, 0.1, 0.15});
        return;
    case dt::station27:
    case dt::station28:
        driveColour(e0, m_colour);
        m_gl.pushMatrix();
        m_gl.translate(0.05, 0.05, typ == dt::station27 ? 0.1 : -0.4);
        // x and y are scaled alike, so the drum keeps its shape at every angle.
        m_gl.scale(0.9, 0.9, 1);
        m_gl.rotate(drivePosition(e0) * 45.0, 0, 0, 1);
        m_gl.callList(glist::drum);
        m_gl.popMatrix();
        return;
    case dt::station32: {
        if (m_device.sendsecakt[0] == 2) {
            const bool pusher = driveWord(m_status, 15) & 1;
            const bool lid = driveWord(m_status, 13) & 1;
            const auto mark = [&](bool set) {
                if (set)
                    m_gl.color(0.7, 0.7, 0, 1);
                else
                    m_gl.color(0, 1, 0, 1);
            };
            mark(pusher);
            drawSlide({-0.08 - (pusher ? 0.045 : 0), 0.005, 0.41}, {0.04, 0.01, 0.01});
            mark(lid);
            m_gl.pushMatrix();
            m_gl.translate(0.06, 0.06, 0.4);
            // The half turn puts the lid's corner at (0.06, 0.06) and its far corner at (-0.06,
            // -0.06). The lid then swings about its edge at x = 0.06, and the far edge rises by
            // 0.12 * sin 75, about 0.116.
            m_gl.rotate(180, 0, 0, 1);
            if (lid)
                m_gl.rotate(-75, 0, 1, 0);
            drawSlide({0, 0, 0}, {0.12, 0.12, 0.01});
            m_gl.popMatrix();
        }
        driveColour(e0, green);
        drawSlide({-0.1 - 0.04 * limitedStep(e0), -0.05, 0.2}, {0.15, 0.1, 0.01});
        return;
    }
    case dt::station33:
        driveColour(e0, green);
        drawSlide({-0.1 - 0.04 * slideStep(e0), -0.05, 0.2}, {0.15, 0.1, 0.01});
        driveColour(e1, green);
        drawSlide({-0.1, -0.05, -0.04 * slideStep(e1)}, {0.01, 0.1, 0.15});
        return;
    case dt::carousel38:
    case dt::carousel48:
        driveColour(e0, {0, 0.7, 0.7, 0.2}, 0.2);
        // driveColour makes the highlight opaque, which would hide the carriers in the tubes, so
        // yellow gets its alpha of 0.2 back. A fault stays opaque red.
        if (driveHighlight(e0) && !driveFault(e0))
            m_gl.color(1, 1, 0, 0.2);
        for (const auto& [x, y] : ringPositions)
            shapes::tubeZ(m_gl, x, y, -0.35, -0.05);
        return;
    case dt::station39:
    case dt::station49:
        drawSlides3949();
        return;
    case dt::station42: {
        driveColour(e1, {0, 0.7, 0, 1});
        // At rest the rod lies inside the box drawn next, from -0.4 to -0.3; at position 1 it
        // stands on top of it.
        const double z = drivePosition(e1) == 1 ? -0.3 : -0.4;
        shapes::tubeZ(m_gl, 0.1, 0.1, z, z + 0.1, 0.016);
        m_gl.color(0.6, 0.6, 0.6, 0.5);
        drawSlide({0.08, 0.08, -0.4}, {0.04, 0.04, 0.1});
        driveColour(e0, {0, 0.7, 0.7, 0.4}, 0.4);
        if (driveHighlight(e0) && !driveFault(e0))
            m_gl.color(1, 1, 0, 0.4);
        const double at = drivePosition(e0) == 1 ? 0.1 : 0;
        shapes::tubeZ(m_gl, at, at, -0.3, -0.1);
        return;
    }
    case dt::station43:
        drawType43Parts();
        return;
    case dt::station44: {
        const bool open = driveWord(m_status, 15) & 1;
        if (open)
            m_gl.color(0.7, 0.7, 0, 1);
        else
            m_gl.color(0.5, 0.5, 0.5, 1);
        m_gl.pushMatrix();
        m_gl.translate(-0.04, 0.095, -0.04);
        // The door swings about its edge at z = -0.04, its free edge moving out towards +y by 0.08
        // * sin 75, about 0.077.
        if (open)
            m_gl.rotate(-75, 1, 0, 0);
        drawSlide({0, 0, 0}, {0.08, 0.01, 0.08});
        m_gl.popMatrix();
        return;
    }
    default:
        return;
    }
}

void TZVGfx300Device::drawType43Parts() {
    const auto partColour = [&](int entry) {
        if (driveHighlight(driveWord(m_status, entry)))
            m_gl.color(1, 1, 0, 1);
        else
            m_gl.color(0, 1, 0, 1);
    };
    const auto p = [&](int entry) { return drivePosition(driveWord(m_status, entry)); };
    // Pusher: turns about (0, 0.1) with its block, which slides along it.
    m_gl.pushMatrix();
    m_gl.translate(0, 0.1, -0.5);
    // The block and the tube are drawn in the turned frame, so the 0.03 a position of word 1
    // always runs along the pusher, wherever it points.
    m_gl.rotate(p(0) * -90.0, 0, 0, 1);
    driveColour(driveWord(m_status, 0), green);
    drawSlide({0.03 * p(1), -0.02, 0}, {0.04, 0.04, 0.06});
    m_gl.color(0, 0.7, 0.7, 0.4);
    shapes::tubeBetween(m_gl, {0, 0, 0.03}, {0.2, 0, 0.03}, 0.02);
    m_gl.popMatrix();
    // Lift with its plate.
    partColour(8);
    // At position 2 the lift tube starts at -0.48 and carries its plate at -0.1.
    const double lift = 0.21 * p(8) - 0.9;
    shapes::tubeZ(m_gl, 0, 0.1, lift, lift + 0.38);
    drawSlide({-0.05, 0.05, lift + 0.38}, {0.1, 0.1, 0.01});
    // Short tube.
    partColour(9);
    const double raise = 0.06 * p(9) - 0.5;
    shapes::tubeZ(m_gl, 0, 0.1, raise, raise + 0.15);
    // Bars.
    partColour(11);
    // slideStep puts the bars at x = 0.055, 0.255 on the way, or 0.455.
    for (double y : {0.04, 0.075})
        drawSlide({0.055 + 0.2 * slideStep(driveWord(m_status, 11)), y, -0.5}, {0.015, 0.005, 0.1});
    // Door leaf.
    partColour(10);
    drawSlide({0.15, 0.05 + 0.05 * slideStep(driveWord(m_status, 10)), -0.75}, {0.01, 0.1, 0.25});
    // Flap.
    partColour(12);
    m_gl.pushMatrix();
    m_gl.translate(0.5, 0.151, -0.5);
    // The flap has no stage in between: on its way it is already drawn upright, from y = 0.151 up
    // to 0.251. At rest it lies flat towards -x, from 0.5 to 0.4.
    const bool turned = p(12) != 0 || driveHighlight(driveWord(m_status, 12));
    m_gl.rotate(turned ? 90 : 180, 0, 0, 1);
    drawSlide({0, 0, 0}, {0.1, 0.01, 0.25});
    m_gl.popMatrix();
    // Posts.
    m_gl.color(0.6, 0.6, 0.6, 0.8);
    shapes::tubeZ(m_gl, -0.02, -0.02, -0.5, -0.3);
    shapes::tubeZ(m_gl, -0.02, 0.08, -0.9, -0.7);
}
