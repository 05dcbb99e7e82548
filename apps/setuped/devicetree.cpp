/*
 * Keeps the device tree as a table of slots linked by parent and child indexes, answers questions
 * about its shape, records and number clashes, and fills it from a setup file. A load runs
 * beginload, then one load call per record, which hangs the node under the root, then finishload,
 * which links the nodes, fits numbers and outputs and gathers warnings in the status line. The
 * parent index and the child list of a slot mirror each other, and attach and freenode change both
 * together. Code that alters a child list must also call invalidateorder, because displayorder
 * hands out a cached walk.
 */
#include "apps/setuped/devicetree.h"

#include "apps/setuped/setupedtexts.h"
#include "shared/link/devicetypes.h"
#include "shared/model/deviceid.h"
#include "shared/services/language.h"
#include "shared/services/zv20fkts.h"

#include <algorithm>
#include <cstring>

using namespace devicetypes;

DeviceTree::DeviceTree(TreeDialogs& dialogs, const TLanguage& language)
    : m_dialogs(dialogs), m_language(language) {
    beginload();
    m_state.changed = false;
}

bool DeviceTree::inuse(SlotIndex slot) const {
    // The range test comes first, as it keeps the index that follows inside the slot table.
    return slotnumber(slot) < slotCount && m_state.slots[at(slot)].cache.extras.inuse;
}

NodeId DeviceTree::node(SlotIndex slot) const {
    return inuse(slot) ? m_state.slots[at(slot)].cache.extras.node : noNode;
}

// Empty for the root and for a free slot. The slot number itself is not checked here, so the
// caller must pass one inside the table.
std::optional<SlotIndex> DeviceTree::parent(SlotIndex slot) const {
    return m_state.slots[at(slot)].parent;
}

const std::vector<SlotIndex>& DeviceTree::children(SlotIndex slot) const {
    return m_state.slots[at(slot)].children;
}

int DeviceTree::level(SlotIndex slot) const {
    int depth = 0;
    for (std::optional<SlotIndex> up = parent(slot); up; up = parent(*up))
        ++depth;
    return depth;
}

// The reference points at the cached list, which the next call after a change rebuilds in place. A
// loop that alters the tree as it goes should walk a copy.
const std::vector<SlotIndex>& DeviceTree::displayorder() const {
    if (m_orderValid)
        return m_order;
    m_order.clear();
    // Depth first without recursion: a device chain may be a thousand nodes deep.
    std::vector<SlotIndex> pending{rootSlot};
    while (!pending.empty()) {
        const SlotIndex slot = pending.back();
        pending.pop_back();
        m_order.push_back(slot);
        const std::vector<SlotIndex>& below = children(slot);
        // Children are pushed in reverse so that the first one is on top of the stack. With
        // children A and B the stack holds B, A, and the whole branch of A is listed before B.
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    m_orderValid = true;
    return m_order;
}

int DeviceTree::freeslots() const {
    return static_cast<int>(std::count_if(m_state.slots.begin(), m_state.slots.end(),
                                          [](const Slot& s) { return !s.cache.extras.inuse; }));
}

bool DeviceTree::isplaceholder(SlotIndex slot) const { return rec(slot).typ == placeholder; }

QString DeviceTree::nodetext(SlotIndex slot) const { return TZV20Fkts::devstring(rec(slot)); }

CachedDevice DeviceTree::getdevice(int slot) const {
    if (slot < 0 || slot >= slotCount)
        slot = 0;
    return m_state.slots[static_cast<size_t>(slot)].cache;
}

bool DeviceTree::storedevice(const CachedDevice& device) {
    const SlotIndex slot = device.extras.index;
    // The form may hold its copy longer than the node lives. A slot that was freed and taken again
    // has another node id, so a late copy cannot overwrite the new node.
    if (!inuse(slot) || node(slot) != device.extras.node)
        return false;
    rec(slot) = device.record;
    m_state.changed = true;
    return true;
}

zvCC DeviceTree::getcc(int number) const {
    if (number < 0 || number > highestCc)
        number = 0;
    return m_state.ccs[static_cast<size_t>(number)];
}

// The table has 256 entries, so no uint8_t value can fall outside it and no range test is needed.
zvZone DeviceTree::getzone(uint8_t zone) const { return m_state.zones[zone]; }

void DeviceTree::storezone(const zvZone& record) {
    m_state.zones[record.zone] = record;
    m_state.changed = true;
}

gfxdata DeviceTree::getgfx(uint8_t typ, int index) const {
    if (typ == zone)
        return m_state.zonegfx[static_cast<uint8_t>(index)];
    if (typ == centralControl && index >= 0 && index <= highestCc)
        return m_state.ccgfx[static_cast<size_t>(index)];
    if (typ != centralControl && index >= 0 && index < slotCount)
        return m_state.devicegfx[static_cast<size_t>(index)];
    return m_state.ccgfx[0];
}

void DeviceTree::storegfx(uint8_t typ, int index, const gfxdata& record) {
    if (typ == zone)
        m_state.zonegfx[static_cast<uint8_t>(index)] = record;
    else if (typ == centralControl && index >= 0 && index <= highestCc)
        m_state.ccgfx[static_cast<size_t>(index)] = record;
    else if (typ != centralControl && index >= 0 && index < slotCount)
        m_state.devicegfx[static_cast<size_t>(index)] = record;
    else
        return;
    m_state.changed = true;
}

// Gives the index that getgfx and storegfx expect for the record's type, so the three must agree
// on which table a type uses.
int DeviceTree::gfxindex(const CachedDevice& device) {
    if (device.record.typ == centralControl)
        return device.record.cc;
    if (device.record.typ == zone)
        return deviceZone(device.record.devnr);
    return slotnumber(device.extras.index);
}

std::vector<SlotIndex> DeviceTree::selectdevice(uint16_t id) const {
    std::vector<SlotIndex> found;
    for (int n = 0; n < slotCount; ++n) {
        const SlotIndex slot{static_cast<uint16_t>(n)};
        if (inuse(slot) && rec(slot).devnr == id)
            found.push_back(slot);
    }
    return found;
}

// With id zone 1, address 5, a node at zone 2, address 5 counts within the same central control
// but not in another one, where zone and address must both match.
int DeviceTree::countdevnr(uint16_t id, uint8_t cc) const {
    const uint8_t address = deviceAddress(id);
    int count = 0;
    for (const Slot& s : m_state.slots) {
        if (!s.cache.extras.inuse)
            continue;
        const zvdevice& r = s.cache.record;
        if (r.cc != cc)
            count += r.devnr == id ? 1 : 0;
        else if (address != zoneHeadAddress)
            count += deviceAddress(r.devnr) == address ? 1 : 0;
        else
            // Two zones of one central control with one number would share their sections.
            count += r.devnr == id ? 1 : 0;
    }
    return count;
}

// The walk starts at the slot itself, so a node counts as its own descendant. linknodes relies on
// that to refuse a node as its own parent.
bool DeviceTree::isdescendant(SlotIndex slot, SlotIndex ancestor) const {
    for (std::optional<SlotIndex> up = slot; up; up = parent(*up))
        if (*up == ancestor)
            return true;
    return false;
}

std::optional<SlotIndex> DeviceTree::freeslot() const {
    for (int n = 0; n < slotCount; ++n)
        if (!m_state.slots[static_cast<size_t>(n)].cache.extras.inuse)
            return SlotIndex{static_cast<uint16_t>(n)};
    return std::nullopt;
}

// Use attach instead where the status line has to survive, as newnode does.
void DeviceTree::movenode(SlotIndex slot, SlotIndex target, Attach where) {
    attach(slot, target, where);
    m_state.status.clear();
}

// With Attach::Before the target must have a parent, so the root is no valid target there. The
// slot must not be the target either.
void DeviceTree::attach(SlotIndex slot, SlotIndex target, Attach where) {
    // Detaching comes before the insert position is looked up, so a move among siblings works:
    // with A, B, C and C put before A, the list becomes A, B and then C, A, B.
    if (const std::optional<SlotIndex> old = parent(slot)) {
        std::vector<SlotIndex>& siblings = m_state.slots[at(*old)].children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), slot));
    }
    if (where == Attach::LastChild) {
        m_state.slots[at(target)].children.push_back(slot);
        m_state.slots[at(slot)].parent = target;
    } else {
        const SlotIndex above = *parent(target);
        std::vector<SlotIndex>& siblings = m_state.slots[at(above)].children;
        siblings.insert(std::find(siblings.begin(), siblings.end(), target), slot);
        m_state.slots[at(slot)].parent = above;
    }
    invalidateorder();
}

void DeviceTree::freenode(SlotIndex slot) {
    // Children go with their node, so that no slot stays in use without a node to show it.
    while (!children(slot).empty())
        freenode(children(slot).back());
    if (const std::optional<SlotIndex> above = parent(slot)) {
        std::vector<SlotIndex>& siblings = m_state.slots[at(*above)].children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), slot));
    }
    Slot& s = m_state.slots[at(slot)];
    s.parent.reset();
    // The record and the 3D data stay behind in the freed slot; newnode clears them when the slot
    // is taken again.
    s.cache.extras.inuse = false;
    s.cache.extras.node = noNode;
    invalidateorder();
}

// Removes up to count placeholders in child order and stops early when none is left, so a count of
// slotCount clears them all. Real devices are not touched.
void DeviceTree::deletencs(SlotIndex slot, int count) {
    for (int k = 0; k < count; ++k) {
        const std::vector<SlotIndex>& below = children(slot);
        // The search starts over on each pass because freenode erases from this list and leaves
        // the iterator invalid.
        const auto found = std::find_if(below.begin(), below.end(),
                                        [this](SlotIndex c) { return isplaceholder(c); });
        if (found == below.end())
            return;
        freenode(*found);
    }
}

// When several nodes match, the one in the lowest slot wins. Zone 0 and number 0 look up a central
// control.
std::optional<SlotIndex> DeviceTree::findslot(uint8_t cc, uint8_t zone, uint8_t number) const {
    const uint16_t id = makeDeviceId(zone, number);
    for (int n = 0; n < slotCount; ++n) {
        const SlotIndex slot{static_cast<uint16_t>(n)};
        if (inuse(slot) && rec(slot).cc == cc && rec(slot).devnr == id)
            return slot;
    }
    return std::nullopt;
}

bool DeviceTree::clashes(SlotIndex slot) const {
    const zvdevice& r = rec(slot);
    if (r.typ == centralControl) {
        // A central control listed twice in the file gives two nodes of one number.
        for (SlotIndex other : displayorder()) {
            if (other == slot)
                return false;
            if (rec(other).typ == centralControl && rec(other).cc == r.cc)
                return true;
        }
        return false;
    }
    if (r.typ == root || r.typ == placeholder || deviceAddress(r.devnr) == broadcastAddress)
        return false;
    // The node counts itself, so a count of 1 is no clash.
    return countdevnr(r.devnr, r.cc) > 1;
}

std::vector<SlotIndex> DeviceTree::clashes() const {
    std::vector<SlotIndex> found;
    for (SlotIndex slot : displayorder())
        if (clashes(slot))
            found.push_back(slot);
    return found;
}

QString DeviceTree::clashnames() const {
    QStringList names;
    for (SlotIndex slot : clashes())
        names.append(nodetext(slot).trimmed());
    return names.join(QStringLiteral(", "));
}

void DeviceTree::notestatus(const QString& text) {
    // Many nodes may raise the same warning during one load; it is shown once.
    if (m_state.status.contains(text))
        return;
    m_state.status = m_state.status.isEmpty() ? text : m_state.status + QStringLiteral("; ") + text;
}

void DeviceTree::beginload() {
    // The mark is carried over the reset, so a load that never reaches finishload does not make a
    // changed tree look saved.
    const bool changed = m_state.changed;
    m_state = State{};
    m_state.changed = changed;
    CachedDevice& root = m_state.slots[0].cache;
    std::memset(&root.record, 0, sizeof root.record);
    // The qualified name is needed because the local reference root hides the type constant.
    root.record.typ = devicetypes::root;
    root.extras = SlotExtras{true, NodeId{++m_state.lastnode}, rootSlot};
    m_missingplaceholders = 0;
    invalidateorder();
}

bool DeviceTree::loadcc(const zvCC& record) {
    // newnode throws when no slot is free, and outside a command nobody catches that, so the load
    // functions test for a slot first.
    if (record.cc < 1 || record.cc > highestCc || !freeslot())
        return false;
    newnode(rootSlot, centralControl, record.cc, 0);
    m_state.ccs[record.cc] = record;
    return true;
}

bool DeviceTree::loadzone(const zvZone& record, const gfxdata& gfx) {
    if (!freeslot())
        return false;
    newnode(rootSlot, zone, record.cc, makeDeviceId(record.zone, zoneHeadAddress));
    // The zone tables go by zone number, not by slot: a second record for the same zone number
    // replaces the first.
    m_state.zones[record.zone] = record;
    m_state.zonegfx[record.zone] = gfx;
    return true;
}

bool DeviceTree::loaddevice(const zvdevice& record, const gfxdata& gfx) {
    if (!freeslot())
        return false;
    const SlotIndex slot = newnode(rootSlot, record.typ, record.cc, record.devnr);
    // The whole record replaces the few fields newnode filled in, and the loaded 3D data replaces
    // its default.
    rec(slot) = record;
    m_state.devicegfx[at(slot)] = gfx;
    return true;
}

void DeviceTree::finishload() {
    // While this is set, normalize and renumbernodes do not prompt, and normalize counts missing
    // placeholders instead of throwing.
    m_loading = true;
    linknodes();
    sortoutputs(std::nullopt);
    m_loading = false;
    if (m_missingplaceholders > 0)
        notestatus(m_language.gettext(setupedtexts::tableFull));
    // Clashes are looked for after linknodes, when the numbers have their final values.
    if (const QString names = clashnames(); !names.isEmpty())
        notestatus(m_language.gettext(setupedtexts::usedTwice) + names);
    // Adjustments made while loading do not count as edits.
    m_state.changed = false;
}

void DeviceTree::linknodes() {
    for (int n = 1; n < slotCount; ++n) {
        const SlotIndex slot{static_cast<uint16_t>(n)};
        if (!inuse(slot))
            continue;
        const zvdevice& r = rec(slot);
        if (r.typ == centralControl) {
            if (parent(slot) != rootSlot)
                movenode(slot, rootSlot, Attach::LastChild);
            continue;
        }
        if (r.typ == building) {
            // Buildings are the root's; a building's `devbefore` says nothing about where it
            // hangs.
            movenode(slot, rootSlot, Attach::LastChild);
            continue;
        }
        // A device at zone 3, address 5 with devbefore 2 looks for zone 3, address 2 in its own
        // central control. The parent may sit in a later slot, since all nodes are loaded before
        // linking begins.
        std::optional<SlotIndex> above =
            r.typ == zone ? findslot(r.cc, 0, 0) : findslot(r.cc, deviceZone(r.devnr), r.devbefore);
        // A zone hangs on its central control, a device on a zone or a device; a parent that
        // is the node itself or one of its own descendants would close a loop. Anything else
        // waits under the root and keeps what it is.
        const bool fits = above && !isdescendant(*above, slot) &&
                          (r.typ == zone ? rec(*above).typ == centralControl
                                         : rec(*above).typ == zone || isdevice(rec(*above).typ));
        movenode(slot, fits ? *above : rootSlot, Attach::LastChild);
    }
    // This needs a second pass: the child counts are complete only once all nodes hang in place,
    // and a later movenode would wipe out the warnings normalize leaves.
    for (int n = 1; n < slotCount; ++n) {
        const SlotIndex slot{static_cast<uint16_t>(n)};
        if (inuse(slot))
            normalize(m_state.slots[at(slot)].cache);
    }
    renumbernodes();
}
