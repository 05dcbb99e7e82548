/*
 * Turns the raw state entries of a device into the pictures shown for it. pictureplan chooses
 * slot, place, kind and value by device type, pictureindex maps kind and value to a number in the
 * common picture list, and showpicture puts the plan into the slots. The low seven bits of a value
 * are the position, bit 0x80 brings up the arrow, and values from 512 up bring up the question
 * mark. Slots keep their last index between calls, so an unchanged picture need not be drawn
 * again, while the visible flags are rebuilt each time.
 */
#include "shared/ui/statepicture.h"

#include "shared/link/devicetypes.h"
#include "shared/ui/devicestate.h"

namespace dt = devicetypes;

namespace statepicture {

namespace {

constexpr int kindPointer = 14;

// The callers add an offset to a value of at least 0, so only the upper end needs a test. An index
// of 7 with highest 5 gives 5 + 0x100 = 261; adding sets the bit because every highest index is
// below 0x100.
int withinKind(int index, int highest) { return index > highest ? highest + invalidBit : index; }

bool below(const zvdevice& device, uint32_t version) {
    return static_cast<uint32_t>(device.version) < version;
}

// End points on a circle of radius 19 around pointerCentre, clockwise from the bottom: 0 is below
// the centre, 4 left, 8 above, 12 right. The ring of dots in statepictures.cpp follows the same
// circle and must change with it.
constexpr std::array<QPoint, 16> pointerPositions{{{31, 50},
                                                   {25, 49},
                                                   {18, 44},
                                                   {13, 38},
                                                   {12, 31},
                                                   {14, 24},
                                                   {18, 18},
                                                   {24, 13},
                                                   {31, 12},
                                                   {38, 14},
                                                   {44, 18},
                                                   {48, 24},
                                                   {50, 31},
                                                   {48, 38},
                                                   {44, 44},
                                                   {38, 48}}};

} // namespace

int pictureindex(int kind, uint16_t value) {
    const int v = value & 0x7F;
    switch (kind) {
    case 0:
        return withinKind(v + 3, 5);
    case 1:
        return withinKind(v + 6, 8);
    case 2:
        // Positions 0, 2 and 4 give pictures 9, 10 and 11. The division would round 1 and 3 down
        // to a valid picture, so they are refused first.
        return v == 1 || v == 3 ? 11 + invalidBit : withinKind(v / 2 + 9, 11);
    case 3:
        return v == 1 || v == 3 ? 14 + invalidBit : withinKind(v / 2 + 12, 14);
    case 4:
        return withinKind(v + 15, 19);
    case 5:
        // Positions 0 and 4 give 20 and 21. 1 to 3 would divide to 0 and pass for 20, hence the
        // test before; 8 gives 22, beyond the last, and so counts as invalid.
        return v >= 1 && v <= 3 ? 21 + invalidBit : withinKind(v / 4 + 20, 21);
    case 6:
        return withinKind(v + 22, 27);
    case 7:
        // Zero gives the higher picture here, the reverse of the two-way kinds below.
        return v == 0 ? 29 : 27;
    case 8:
        return withinKind(v + 27, 29);
    case 9:
        return v == 0 ? 30 : 31;
    case 10:
        return v == 0 ? 32 : 33;
    case 11:
        return v == 0 ? 34 : 35;
    case 12:
        return v == 0 ? 36 : 37;
    case 13:
        return 38;
    case 14:
        return 39;
    case 15:
        return v == 0 ? 40 : 41;
    default:
        return 2;
    }
}

// Doubles the position and leaves the bits above it alone: 0x81 becomes 0x82. The position must be
// below 64, or its top bit moves into the arrow's bit 0x80.
uint16_t halfscaled(uint16_t value) {
    return static_cast<uint16_t>((value & 0xFF80) | ((value & 0x7F) << 1));
}

// As halfscaled, but times four, so the position must be below 32: 0x81 becomes 0x84.
uint16_t quarterscaled(uint16_t value) {
    return static_cast<uint16_t>((value & 0xFF80) | ((value & 0x7F) << 2));
}

std::vector<Placement> pictureplan(const zvdevice& device, const zvstatus& status) {
    const auto entry = [&](int k) { return devicestate::entryvalue(status, k); };
    const bool oldFirmware = below(device, scaledPositionsBelow);
    std::vector<Placement> plan;
    const auto station = [&](int kind, bool scaled) {
        plan.push_back({0, 220, 80, kind, scaled ? halfscaled(entry(0)) : entry(0)});
    };
    switch (device.typ) {
    case dt::twoWayDiverter:
        // Doubling twice makes position 1 a 4, which kind 2 shows as picture 11; position 0 stays
        // picture 9.
        plan.push_back({0, 220, 80, 2, halfscaled(halfscaled(entry(1)))});
        break;
    case dt::threeWayDiverter:
        plan.push_back({0, 220, 80, 2, halfscaled(entry(1))});
        break;
    case dt::station22:
        // Fills slot 1 first, then falls through for the main picture in slot 0.
        plan.push_back({1, 205, 16, 0, entry(1)});
        [[fallthrough]];
    case dt::station21:
        station(3, oldFirmware);
        break;
    case dt::station25:
        // An entry of exactly 1 is passed on as 2, so picture 8 comes up instead of 7.
        plan.push_back({1, 220, 16, 1, entry(1) == 1 ? uint16_t{2} : entry(1)});
        [[fallthrough]];
    case dt::station23:
    case dt::station24:
    case dt::station26:
        station(2, oldFirmware);
        break;
    case dt::station37:
        station(2, false);
        break;
    case dt::station27:
    case dt::station28:
        station(4, false);
        break;
    case dt::station29:
    case dt::station30:
        station(6, false);
        break;
    case dt::station31:
    case dt::station32:
        plan.push_back({0, 260, 80, 0, entry(0)});
        if (device.sendsecakt[0] == 2) {
            plan.push_back({1, 260, 16, 15, entry(13)});
            plan.push_back({2, 210, 22, 12, entry(15)});
        }
        break;
    case dt::station33:
        plan.push_back({0, 220, 80, 0, entry(0)});
        plan.push_back({1, 220, 144, 1, entry(1)});
        plan.push_back({2, 176, 80, 9, entry(15)});
        break;
    case dt::station34:
        station(13, false);
        break;
    case dt::carousel38:
    case dt::carousel48:
        station(kindPointer, false);
        break;
    case dt::station39:
    case dt::station49: {
        // The equipment bits decide which parts are placed, and the heights depend on each other.
        // With 0x0D slot 0 stands at 134, slot 1 at 6 and slot 2 at 70; with 0x0A slot 1 stands at
        // 70 and slot 2 at 6.
        const uint8_t eq = device.equiped;
        const bool b1 = eq & 0x02, b2 = eq & 0x04, b3 = eq & 0x08;
        if (eq & 0x01)
            plan.push_back({0, 220, 134, 0, entry(0)});
        if (b1)
            plan.push_back({1, 220, 70, 0, entry(1)});
        if (b2)
            plan.push_back({1, 220, b3 ? 6 : 70, 1, entry(1)});
        if (b3)
            plan.push_back({2, 220, b2 || !(b1 || b2) ? 70 : 6, 0, entry(2)});
        break;
    }
    case dt::station40:
    case dt::station41:
        plan.push_back({0, 240, 80, 5, oldFirmware ? quarterscaled(entry(0)) : entry(0)});
        plan.push_back({1, 176, 80, 9, entry(15)});
        break;
    case dt::station42:
        plan.push_back({0, 240, 80, 7, entry(0)});
        plan.push_back({1, 176, 80, 9, entry(1)});
        break;
    case dt::station44:
        plan.push_back({2, 220, 80, 12, entry(15)});
        break;
    default:
        break;
    }
    return plan;
}

std::optional<Pointer> pointer(const zvdevice& device, const zvstatus& status) {
    if (device.typ != dt::carousel38 && device.typ != dt::carousel48)
        return std::nullopt;
    const int position = devicestate::entryvalue(status, 0) & 0x7F;
    // Positions 16 to 127 have no end point; they give no pointer instead of a read past the
    // array.
    if (position >= static_cast<int>(pointerPositions.size()))
        return std::nullopt;
    return Pointer{pointerCentre, pointerPositions[static_cast<size_t>(position)]};
}

bool PictureState::placepicture(int slot, int left, int top, int kind, uint16_t value) {
    const int index = pictureindex(kind, value);
    m_visible[static_cast<size_t>(slot + slotCount * Base)] = true;
    Slot& s = m_slots[static_cast<size_t>(slot)];
    // Every pointer position has the same picture index, so the index alone would not show that
    // the pointer has turned; this kind is redrawn each time.
    const bool redraw = index != s.index || kind == kindPointer;
    if (redraw) {
        s.index = index;
        s.position = QPoint(left, top);
    }
    // The flags are only ever set here. showpicture clears them beforehand; without that, old
    // overlays would stay.
    if (value & 0x80)
        m_visible[static_cast<size_t>(slot + slotCount * Arrow)] = true;
    if (index & invalidBit)
        m_visible[static_cast<size_t>(slot + slotCount * Warning)] = true;
    if (value >= 512)
        m_visible[static_cast<size_t>(slot + slotCount * Question)] = true;
    return redraw;
}

int PictureState::showpicture(const zvdevice& device, const zvstatus& status, bool newDevice) {
    m_visible.fill(false);
    // pictureindex never returns noPicture, so after this reset the first placement in each slot
    // counts as a change and takes over its new place too.
    if (newDevice)
        for (Slot& s : m_slots)
            s.index = noPicture;
    int redrawn = 0;
    for (const Placement& p : pictureplan(device, status))
        redrawn += placepicture(p.slot, p.left, p.top, p.kind, p.value) ? 1 : 0;
    m_pointer = pointer(device, status);
    return redrawn;
}

} // namespace statepicture
