/*
 * Carries the form's edits into the tree. Typed text first passes a rule from propertyrules; the
 * accepted value then goes, as a small function, to editdevice or editgfx, which apply it both to
 * a record read anew from the tree and to the member copy the form shows. A type change and a zone
 * colour take their own way through the tree. Tree writes depend on current(), so show() must have
 * taken a node first, and the edits that can touch more than one field end in reload() to copy the
 * node again.
 */
#include "apps/setuped/propertyedits.h"

#include "apps/setuped/propertyrules.h"
#include "apps/setuped/setupedtexts.h"
#include "apps/setuped/treedialogs.h"
#include "shared/link/devicetypes.h"
#include "shared/model/deviceid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace dt = devicetypes;
namespace rules = propertyrules;

namespace {

constexpr uint8_t highestNumberedAddress = 251;
constexpr uint8_t noOutput = 255;

// The record is packed and may lie at any address, so its coordinates are reached by their
// offset and copied, never bound to a reference.
size_t axisOffset(PropertyEdits::Axis axis) { return sizeof(int32_t) * static_cast<size_t>(axis); }

// Each offset is that of the X coordinate. axisOffset adds 4 bytes for Y and 8 for Z, so the three
// fields of a triple must stay adjacent and in this order in gfxdata.
constexpr size_t position = offsetof(gfxdata, pos3dx);
constexpr size_t rotation = offsetof(gfxdata, drehungx);

size_t waypoint(int n) { return offsetof(gfxdata, wp) + sizeof(gfxpoint) * static_cast<size_t>(n); }

// Gives the byte offset of a grid column's point. Column 3 is rs3d[2]; a column outside 1 to 11 is
// pulled to the nearest tube point, so 0 reads the first and 12 the eighth, and the offset stays
// inside the array.
size_t pointcolumn(int column) {
    switch (column) {
    case PropertyEdits::aksColumn:
        return offsetof(gfxdata, aksposx);
    case PropertyEdits::tagColumn:
        return offsetof(gfxdata, tagposx);
    case PropertyEdits::sizeColumn:
        return offsetof(gfxdata, groessex);
    default:
        return offsetof(gfxdata, rs3d) +
               sizeof(gfxpoint) * static_cast<size_t>(std::clamp(column, 1, 8) - 1);
    }
}

int32_t coordinate(const gfxdata& g, size_t point, PropertyEdits::Axis axis) {
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const std::byte*>(&g) + point + axisOffset(axis),
                sizeof value);
    return value;
}

void setcoordinate(gfxdata& g, size_t point, PropertyEdits::Axis axis, int32_t value) {
    std::memcpy(reinterpret_cast<std::byte*>(&g) + point + axisOffset(axis), &value, sizeof value);
}

} // namespace

PropertyEdits::PropertyEdits(DeviceTree& tree, TreeDialogs& dialogs)
    : m_tree(tree), m_dialogs(dialogs) {}

bool PropertyEdits::show(const CachedDevice& device) {
    if (device.extras.node == noNode)
        return false;
    m_device = device;
    const zvdevice& r = m_device.record;
    if (r.typ == dt::centralControl) {
        // A central control has no 3D page; the gfx copy of the node before stays unused.
        m_cc = m_tree.getcc(r.cc);
        return true;
    }
    // The zone copy is replaced for a zone alone; for other types zone() still gives the zone
    // shown before, so callers have to look at the type first.
    if (r.typ == dt::zone)
        m_zone = m_tree.getzone(deviceZone(r.devnr));
    m_gfx = m_tree.getgfx(r.typ, DeviceTree::gfxindex(m_device));
    return true;
}

bool PropertyEdits::current() const {
    const SlotIndex slot = m_device.extras.index;
    // A slot can be freed and taken by another node, so being in use isn't enough: the node number
    // has to match as well. shown() is tested first so that the tree isn't asked about a device
    // that was never shown.
    return shown() && m_tree.inuse(slot) && m_tree.node(slot) == m_device.extras.node;
}

uint16_t PropertyEdits::viewid() const {
    if (m_device.record.typ == dt::zone)
        return makeDeviceId(deviceZone(m_device.record.devnr), zoneHeadAddress);
    return m_device.record.devnr;
}

// When the node has lost its slot the old copies stay, instead of being replaced by whatever the
// slot holds now.
void PropertyEdits::reload() {
    if (current())
        show(m_tree.getdevice(slotnumber(m_device.extras.index)));
}

template <typename Edit> bool PropertyEdits::editdevice(Edit edit) {
    if (!current())
        return false;
    // Starting from a fresh record keeps fields that changed in the tree since show(). The edit
    // runs once on each of the two records, so it has to set its field from captured values and
    // not depend on having run before.
    CachedDevice fresh = m_tree.getdevice(slotnumber(m_device.extras.index));
    edit(fresh.record);
    edit(m_device.record);
    return m_tree.storedevice(fresh);
}

template <typename Edit> void PropertyEdits::editgfx(Edit edit) {
    // The form's copy changes even when the tree is left alone, which happens when the node has
    // lost its slot or is a central control.
    edit(m_gfx);
    if (!current() || m_device.record.typ == dt::centralControl)
        return;
    const uint8_t typ = m_device.record.typ;
    const int index = DeviceTree::gfxindex(m_device);
    gfxdata fresh = m_tree.getgfx(typ, index);
    edit(fresh);
    m_tree.storegfx(typ, index, fresh);
}

bool PropertyEdits::changetype(int entry) {
    const uint8_t newtyp = dt::indextotype(entry);
    const uint8_t oldtyp = m_device.record.typ;
    // Types below 10, except the placeholder, are refused both as the present type and as the new
    // one. Choosing the present type again also ends here, before the tree is touched.
    const auto untyped = [](uint8_t t) { return t < 10 && t != dt::placeholder; };
    if (!current() || untyped(oldtyp) || untyped(newtyp) || newtyp == oldtyp)
        return false;
    const bool changed = m_tree.changetype(m_device.extras.index, newtyp);
    // Done whether or not the tree accepted the type, so that the copies match what it holds now.
    reload();
    return changed;
}

bool PropertyEdits::changedevnr() {
    const uint16_t old = m_device.record.devnr;
    const uint8_t address = deviceAddress(old);
    const uint8_t zonenumber = deviceZone(old);
    // These nodes are refused before the prompt opens, so the user isn't asked for a number that
    // couldn't be used.
    if (!current() || address > highestNumberedAddress || zonenumber == 0)
        return false;
    const std::optional<QString> text =
        m_dialogs.askvalue(setupedtexts::askDevice.toString(), QString::number(address));
    if (!text)
        return false;
    const std::optional<uint8_t> entered = rules::addressentry(*text, address);
    if (!entered)
        return false;
    const uint16_t id = makeDeviceId(zonenumber, *entered);
    // The number has to be unique within the node's own central control; the same number under
    // another one doesn't count.
    if (id == old || m_tree.countdevnr(id, m_device.record.cc) != 0)
        return false;
    // editdevice checks current() again, which matters here because the tree may have changed
    // while the prompt was open.
    if (!editdevice([id](zvdevice& r) { r.devnr = id; }))
        return false;
    // The devices below take the new number as the one they hang on.
    m_tree.renumber();
    reload();
    return true;
}

bool PropertyEdits::changeoutput(int entry, uint8_t parenttyp) {
    // Output numbers count from 0, so a parent with 3 outputs takes 0 to 2. A negative entry
    // passes this test and is stored as 255 below.
    if (entry >= rules::outputsatparent(parenttyp))
        return false;
    const auto dir = entry < 0 ? noOutput : static_cast<uint8_t>(entry);
    if (!editdevice([dir](zvdevice& r) { r.dir = dir; }))
        return false;
    // The parent's outputs are gone over once the new one is stored, since both calls work on the
    // tree and not on the copies here. A node without a parent skips this.
    if (const std::optional<SlotIndex> above = m_tree.parent(m_device.extras.index)) {
        m_tree.checkoutputs(*above);
        m_tree.sortoutputs(*above);
    }
    reload();
    return true;
}

uint16_t PropertyEdits::changedistance(const QString& text) {
    // "12" is stored as 120, and text that is no number as 0.
    const uint16_t dist = rules::distanceentry(text);
    editdevice([dist](zvdevice& r) { r.dist = dist; });
    return dist;
}

std::optional<int> PropertyEdits::setposition(Axis axis, const QString& text) {
    const std::optional<int> value = rules::integer(text);
    if (!value)
        return std::nullopt;
    // "1500" is stored and returned as 1000, so the field can show the limited value in place of
    // the typed one.
    const int stored = rules::clampcoordinate(*value);
    editgfx([&](gfxdata& g) { setcoordinate(g, position, axis, stored); });
    return stored;
}

std::optional<int> PropertyEdits::setrotation(Axis axis, const QString& text) {
    const std::optional<int> value = rules::integer(text);
    if (!value)
        return std::nullopt;
    // "100" becomes 90 here, which is why the caller gets the snapped value back.
    const int stored = rules::snaprotation(*value);
    editgfx([&](gfxdata& g) { setcoordinate(g, rotation, axis, stored); });
    return stored;
}

void PropertyEdits::selectwaypoint(int waypoint) {
    // The limit keeps the later access to the waypoint array in setwaypoint within its 16 entries.
    m_waypoint = std::clamp(waypoint, 0, waypointCount - 1);
}

std::optional<int> PropertyEdits::setwaypoint(Axis axis, const QString& text) {
    const std::optional<int> value = rules::integer(text);
    if (!value)
        return std::nullopt;
    const int stored = rules::clampcoordinate(*value);
    const int n = m_waypoint;
    editgfx([&](gfxdata& g) { setcoordinate(g, waypoint(n), axis, stored); });
    return stored;
}

void PropertyEdits::reorderwaypoints(const std::array<int, waypointCount>& order) {
    editgfx([&](gfxdata& g) {
        // Places are overwritten while the loop runs, so the sources come from a copy: with
        // order[0] = 2 and order[2] = 0, place 2 would otherwise get back its own waypoint. A
        // number listed twice puts that waypoint in both places.
        const gfxdata before = g;
        for (size_t k = 0; k < order.size(); ++k)
            g.wp[k] = before.wp[std::clamp(order[k], 0, waypointCount - 1)];
    });
}

gfxpoint PropertyEdits::point(int column) const {
    const size_t at = pointcolumn(column);
    return {coordinate(m_gfx, at, Axis::X), coordinate(m_gfx, at, Axis::Y),
            coordinate(m_gfx, at, Axis::Z)};
}

std::optional<int> PropertyEdits::setpoint(int column, Axis axis, const QString& text) {
    const std::optional<int> value = rules::integer(text);
    if (!value)
        return std::nullopt;
    const int stored = rules::clampcoordinate(*value);
    editgfx([&](gfxdata& g) { setcoordinate(g, pointcolumn(column), axis, stored); });
    return stored;
}

void PropertyEdits::setexist3d(bool on) {
    editgfx([on](gfxdata& g) { g.exist3d = on ? 1 : 0; });
}

void PropertyEdits::setgfxrs(int bit, bool on) {
    // Bit 3 gives mask 8. The limit to 0..7 keeps the mask within the one byte of the field, and
    // the other seven bits stay as they are.
    const auto mask = static_cast<uint8_t>(1u << std::clamp(bit, 0, 7));
    editgfx([&](gfxdata& g) {
        g.gfxrs = on ? static_cast<uint8_t>(g.gfxrs | mask) : static_cast<uint8_t>(g.gfxrs & ~mask);
    });
}

void PropertyEdits::setusebmp(bool on) {
    editgfx([on](gfxdata& g) { g.useBMP = on ? 1 : 0; });
}

void PropertyEdits::setusename(bool on) {
    editgfx([on](gfxdata& g) { g.useName = on ? 1 : 0; });
}

void PropertyEdits::setname(const QString& text) {
    const QString name = text.left(nameLength);
    editgfx([&](gfxdata& g) {
        // Written as bytes: the packed record may hold its text at an odd address.
        std::memset(g.gfxname, 0, sizeof g.gfxname);
        // Copies up to 30 UTF-16 units, 60 bytes, without a terminator; the zeros written before
        // end a shorter name and clear the rest of a longer old one. A character outside the basic
        // plane takes two units.
        std::memcpy(g.gfxname, name.utf16(), sizeof(char16_t) * static_cast<size_t>(name.size()));
    });
}

bool PropertyEdits::setcolour(uint32_t colour) {
    const uint8_t typ = m_device.record.typ;
    if (!current() || (typ != dt::zone && typ != dt::building))
        return false;
    const bool differs = m_gfx.gfxfarbe != colour;
    m_gfx.gfxfarbe = colour;
    // A colour equal to the node's own ends the edit before the walk over the slots, so other
    // nodes of the zone that differ keep theirs.
    if (!differs)
        return false;
    const uint8_t zonenumber = typ == dt::zone ? deviceZone(m_device.record.devnr) : 0;
    for (int n = 0; n < slotCount; ++n) {
        const CachedDevice slot = m_tree.getdevice(n);
        // Free slots keep whatever they held; only nodes of the tree take the colour.
        if (!slot.extras.inuse || deviceZone(slot.record.devnr) != zonenumber)
            continue;
        const int index = DeviceTree::gfxindex(slot);
        // Each node's record is read, changed in its colour and stored again, so its position,
        // name and other fields survive.
        gfxdata g = m_tree.getgfx(slot.record.typ, index);
        g.gfxfarbe = colour;
        m_tree.storegfx(slot.record.typ, index, g);
    }
    return true;
}
