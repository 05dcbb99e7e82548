/*
 * Runs the editing commands on the device tree, each as a transaction: command copies the state,
 * runs the edit and puts the copy back when a prompt is cancelled or no slot is free. Both stops
 * are exceptions, so a helper deep inside an edit can give up without passing a result back. A
 * typical edit moves or frees nodes, then normalize fits the number and placeholders of the nodes
 * concerned, children are sorted by output and renumbernodes carries central control and zone down
 * the branches. The load shares these helpers with m_loading set, which silences the prompts.
 */
#include "apps/setuped/devicetree.h"

#include "apps/setuped/setupedtexts.h"
#include "shared/link/devicetypes.h"
#include "shared/model/deviceid.h"
#include "shared/services/inidocument.h"
#include "shared/services/language.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace devicetypes;

namespace {

// Size of the output bookkeeping arrays. A dir of 16 or more, noOutput among them, is skipped when
// they are filled.
constexpr int outputCount = 16;
constexpr uint8_t noOutput = 255;

// Why a command stops half-way; the command then restores the tree as it was.
struct Cancelled {};
struct TableFull {};

// The entered text as a number; the prompt's default when it is none.
int32_t numberOr(const QString& text, int32_t fallback) {
    int32_t value = 0;
    return inivalue::toInteger(text, value) ? value : fallback;
}

// Keeps the zone part of the id and replaces only the address.
uint16_t withAddress(uint16_t id, uint8_t address) { return makeDeviceId(deviceZone(id), address); }

} // namespace

// The body must be visible where it is instantiated, so the commands that use it belong in this
// file.
template <typename Edit> bool DeviceTree::command(Edit edit) {
    // A full copy of slots, tables and status line. The node counter is part of it, so a cancelled
    // command also gives back the node ids it used.
    const State before = m_state;
    try {
        edit();
        m_state.changed = true;
        return true;
    } catch (const Cancelled&) {
        // The user cancelled and knows it, so no message is shown, unlike for a full table.
        m_state = before;
    } catch (const TableFull&) {
        m_state = before;
        m_dialogs.showerror(m_language.gettext(setupedtexts::tableFull));
    }
    // The cached order is not part of State and may describe the abandoned edit, so it has to be
    // dropped after the restore.
    invalidateorder();
    return false;
}

QString DeviceTree::ask(const QString& title, const QString& defaulttext) {
    const std::optional<QString> answer = m_dialogs.askvalue(title, defaulttext);
    // Outside command nothing catches this, so code that may prompt must run inside a command or
    // hold its prompts back while loading.
    if (!answer)
        throw Cancelled{};
    return *answer;
}

// Asks again until the answer is a valid address for the type and no node clashes with it.
// Cancelling is the only other way out. A node being renumbered still counts here, so entering its
// present number again is refused.
uint16_t DeviceTree::askdevicenumber(const QString& title, uint8_t typ, uint8_t zone, uint8_t cc) {
    for (;;) {
        const std::optional<uint8_t> address = deviceaddress(ask(title, QString()), typ);
        if (!address)
            continue;
        const uint16_t id = makeDeviceId(zone, *address);
        if (countdevnr(id, cc) == 0)
            return id;
    }
}

uint8_t DeviceTree::askzone(const QString& title, uint8_t defaultzone) {
    for (;;) {
        const auto number =
            static_cast<uint8_t>(numberOr(ask(title, QString::number(defaultzone)), defaultzone));
        // Zone 0 is the PC's own: no zone of the plant may take it.
        if (number != 0 && countdevnr(makeDeviceId(number, zoneHeadAddress), 0) == 0)
            return number;
    }
}

uint8_t DeviceTree::askbuilding(const QString& title, int defaultnumber) {
    for (;;) {
        // Text that is no number stands for the default, which then goes through the same tests as
        // a typed number.
        const int32_t number = numberOr(ask(title, QString::number(defaultnumber)), defaultnumber);
        if (number < 1 || number > broadcastAddress) {
            m_dialogs.showerror(m_language.gettext(setupedtexts::buildingRange));
            continue;
        }
        // A building's id is its bare number, in zone 0, so it can be compared with whole device
        // ids.
        if (selectdevice(static_cast<uint16_t>(number)).empty())
            return static_cast<uint8_t>(number);
    }
}

// The slot comes back linked as the last child of the parent, with a zeroed record apart from
// type, central control and number. A caller outside a command must test freeslot first, or
// TableFull goes uncaught.
SlotIndex DeviceTree::newnode(SlotIndex parent, uint8_t typ, uint8_t cc, uint16_t devnr) {
    const std::optional<SlotIndex> free = freeslot();
    if (!free)
        throw TableFull{};
    // A new node starts clean, not with what a deleted node left in the slot.
    Slot& s = m_state.slots[at(*free)];
    std::memset(&s.cache.record, 0, sizeof s.cache.record);
    std::memset(&m_state.devicegfx[at(*free)], 0, sizeof(gfxdata));
    // Until the user unticks it, a new node is drawn in the 3D view.
    m_state.devicegfx[at(*free)].exist3d = 1;
    s.cache.record.typ = typ;
    s.cache.record.cc = cc;
    s.cache.record.devnr = devnr;
    // The node id is new even when the slot is reused, which is how stale copies of the old node
    // are told apart.
    s.cache.extras = SlotExtras{true, NodeId{++m_state.lastnode}, *free};
    s.children.clear();
    s.parent.reset();
    // A new placeholder must not wipe out the warning about the node it fills.
    attach(*free, parent, Attach::LastChild);
    return *free;
}

// The placeholder takes central control and zone from its parent and the broadcast address as its
// number. Its output is left open until assignoutput sets it.
SlotIndex DeviceTree::addnc(SlotIndex parent) {
    const zvdevice above = rec(parent);
    const SlotIndex slot =
        newnode(parent, placeholder, above.cc, withAddress(above.devnr, broadcastAddress));
    rec(slot).devbefore = deviceAddress(above.devnr);
    // The cleared record has dir 0, which assignoutput would read as output 0 being taken by the
    // placeholder itself.
    rec(slot).dir = noOutput;
    return slot;
}

// Takes the lowest output no sibling uses: with 0, 1 and 3 in use the slot gets 2. With all 16 in
// use it gets noOutput. The slot is among the children looked at, so its own dir must be noOutput
// beforehand.
void DeviceTree::assignoutput(SlotIndex slot) {
    std::array<bool, outputCount> used{};
    for (SlotIndex sibling : children(*parent(slot)))
        if (rec(sibling).dir < outputCount)
            used[rec(sibling).dir] = true;
    const auto free = std::find(used.begin(), used.end(), false);
    rec(slot).dir = free == used.end() ? noOutput : static_cast<uint8_t>(free - used.begin());
}

// Fits the number to the type, stores the record, then adds or removes placeholders until the
// child count suits the type. The device is passed by value: the slot keeps its former record
// while a prompt is open, and callers can pass a changed copy or the slot's own cache.
void DeviceTree::normalize(CachedDevice device) {
    const SlotIndex slot = device.extras.index;
    zvdevice& r = device.record;
    const uint8_t address = deviceAddress(r.devnr);
    // Only devices are numbered by their type: a building keeps its number, whatever bit 7 of
    // it says.
    if (isdevice(r.typ) && address != broadcastAddress) {
        uint8_t fitted = address;
        // Diverters carry the diverter bit and stations do not: address 5 becomes 133 for a
        // diverter, and a station at 133 goes back to 5. Addresses from pcAddress up are left
        // alone for stations.
        if (isdiverter(r.typ))
            fitted = address | diverterAddressBit;
        else if (address < pcAddress)
            fitted = address & ~diverterAddressBit;
        if (fitted != address) {
            const uint16_t id = withAddress(r.devnr, fitted);
            // The fitted number is taken silently when it is free, and the user is asked only when
            // another node holds it. During a load a clash leaves the stored number as it is.
            if (countdevnr(id, r.cc) == 0)
                r.devnr = id;
            else if (!m_loading)
                r.devnr = askdevicenumber(setupedtexts::askDevice.toString(), r.typ,
                                          deviceZone(r.devnr), r.cc);
        }
    } else if (isdevice(r.typ) && !m_loading) {
        // A placeholder that was just given a device type.
        r.devnr =
            askdevicenumber(setupedtexts::askDevice.toString(), r.typ, deviceZone(r.devnr), r.cc);
    }
    // This must come before the placeholders are added, because addnc copies central control and
    // number from the stored parent record.
    rec(slot) = r;

    const int toadd =
        placeholderstoadd(r.typ, r.devbefore, static_cast<int>(children(slot).size()));
    for (int k = 0; k < toadd; ++k) {
        // During a load a full table is no reason to stop: the shortfall is counted and finishload
        // reports it. In a command addnc throws instead and the edit is undone.
        if (m_loading && !freeslot()) {
            ++m_missingplaceholders;
            break;
        }
        assignoutput(addnc(slot));
    }
    const int limit = capacity(r.typ, r.devbefore);
    const int surplus = static_cast<int>(children(slot).size()) - limit;
    if (surplus > 0) {
        // Only placeholders are removed. With a limit of 2 and four children, one of them a
        // placeholder, the surplus is 2 but just one node goes; the three devices stay and the
        // status line says so.
        deletencs(slot, surplus);
        if (static_cast<int>(children(slot).size()) > limit)
            notestatus(m_language.gettext(setupedtexts::tooManyChildren));
    }
}

bool DeviceTree::shareoutputs(SlotIndex slot) const {
    std::array<bool, outputCount> used{};
    for (SlotIndex child : children(slot)) {
        const uint8_t dir = rec(child).dir;
        // Children without a real output cannot share one, so several of them do not count as a
        // clash.
        if (dir >= outputCount)
            continue;
        if (used[dir])
            return true;
        used[dir] = true;
    }
    return false;
}

void DeviceTree::fitoutput(SlotIndex slot) {
    const SlotIndex above = *parent(slot);
    // The cap at 16 keeps every index below offered inside the array, whatever the capacity is.
    const int offered = std::min(capacity(rec(above).typ, rec(above).devbefore), outputCount);
    std::array<bool, outputCount> taken{};
    for (SlotIndex sibling : children(above))
        if (sibling != slot && !isplaceholder(sibling) && rec(sibling).dir < outputCount)
            taken[rec(sibling).dir] = true;
    // The moved device keeps its output while its new parent offers it and no other device
    // uses it; else it takes the lowest free one.
    uint8_t& dir = rec(slot).dir;
    if (offered > 0 && (dir >= offered || taken[dir])) {
        // With 3 outputs offered and 0 and 1 taken, a device that came with dir 5 gets 2. When all
        // are taken it keeps its dir.
        const auto free = std::find(taken.begin(), taken.begin() + offered, false);
        if (free != taken.begin() + offered)
            dir = static_cast<uint8_t>(free - taken.begin());
    }
    // The device may now sit on a placeholder's output. All placeholders are dropped and normalize
    // puts new ones on the outputs left free.
    if (offered > 0 && shareoutputs(above)) {
        deletencs(above, slotCount);
        normalize(m_state.slots[at(above)].cache);
    }
}

void DeviceTree::sortchildren(SlotIndex slot) {
    std::vector<SlotIndex>& below = m_state.slots[at(slot)].children;
    // Ties keep their order.
    std::stable_sort(below.begin(), below.end(),
                     [this](SlotIndex a, SlotIndex b) { return rec(a).dir < rec(b).dir; });
    invalidateorder();
}

void DeviceTree::sortoutputs(std::optional<SlotIndex> slot) {
    const auto ordered = [this](SlotIndex s) {
        const uint8_t typ = rec(s).typ;
        return typ == twoWayDiverter || typ == threeWayDiverter || typ == carousel38;
    };
    if (slot) {
        if (ordered(*slot))
            sortchildren(*slot);
        return;
    }
    // Sorting marks the cached order stale, so the loop walks a copy. Sorting adds or removes no
    // node, so the copy still names each one once.
    const std::vector<SlotIndex> order = displayorder();
    for (SlotIndex s : order)
        if (ordered(s))
            sortchildren(s);
}

// Works down the tree in display order, where a parent comes before its children: by the time a
// child is handled, the branch entry and number of its parent are final.
void DeviceTree::renumbernodes() {
    struct Branch {
        uint8_t cc = 0;
        uint8_t zone = 0;
    };
    // Central control and zone handed down to children, indexed by slot. The root's entry stays 0.
    std::vector<Branch> branch(slotCount);
    const std::vector<SlotIndex> order = displayorder();
    for (SlotIndex slot : order) {
        if (slot == rootSlot)
            continue;
        const SlotIndex above = *parent(slot);
        const bool onroot = above == rootSlot;
        zvdevice& r = rec(slot);
        // Read before the record changes, so that the prompt shows the node under the name the
        // user knows.
        const QString formertext = nodetext(slot);
        uint8_t cc = branch[at(above)].cc;
        uint8_t zonenumber = deviceZone(r.devnr);
        uint8_t address = deviceAddress(r.devnr);
        if (r.typ == centralControl) {
            cc = r.cc;
            zonenumber = 0;
            address = ccAddress;
        } else if (r.typ == building) {
            cc = r.cc;
            zonenumber = 0;
        } else if (onroot) {
            // A zone or device whose parent was missing from the file keeps its own number.
            cc = r.cc;
        } else if (r.typ != zone) {
            zonenumber = branch[at(above)].zone;
            // The parent has been renumbered already, so this link holds its new address.
            // linknodes finds the parent by it on the next load.
            r.devbefore = deviceAddress(rec(above).devnr);
        }
        // Placeholders share the broadcast address, and a central control has a number of its own
        // that clashes reports on, so neither is tested here.
        const bool tested =
            r.typ != centralControl && r.typ != placeholder && address != broadcastAddress;
        // The node carries the central control of its branch before its number is tested, so
        // that a device moved into another central control is tested there.
        r.cc = cc;
        r.devnr = makeDeviceId(zonenumber, address);
        // The record already holds the number being tested, so the node counts itself and a clash
        // begins at 2.
        if (tested && countdevnr(r.devnr, cc) > 1 && !m_loading) {
            const QString title = setupedtexts::askNewNumber.toString() + formertext;
            if (r.typ == zone) {
                const uint8_t old = zonenumber;
                zonenumber = askzone(title, old);
                // The zone takes its records along to its new number.
                m_state.zones[zonenumber] = m_state.zones[old];
                m_state.zonegfx[zonenumber] = m_state.zonegfx[old];
                r.devnr = makeDeviceId(zonenumber, zoneHeadAddress);
            } else if (r.typ == building) {
                r.devnr = askbuilding(title, deviceAddress(r.devnr));
            } else {
                r.devnr = askdevicenumber(title, r.typ, zonenumber, cc);
            }
        }
        if (r.typ == zone) {
            // The entry may have just been copied from the old number, or the zone may have moved
            // to another central control, so both fields are written again.
            m_state.zones[zonenumber].cc = cc;
            m_state.zones[zonenumber].zone = zonenumber;
        }
        // Read back from the record, as a prompt may have changed the zone. The devices below then
        // follow the zone to its new number.
        branch[at(slot)] = Branch{cc, deviceZone(r.devnr)};
    }
}

std::optional<SlotIndex> DeviceTree::newcc() {
    // A number counts as used when any node carries it, not just a central control. Entry 0
    // belongs to nodes without a central control, so the search for a free one begins at 1.
    std::array<bool, highestCc + 1> used{};
    for (const Slot& s : m_state.slots)
        if (s.cache.extras.inuse && s.cache.record.cc <= highestCc)
            used[s.cache.record.cc] = true;
    if (std::find(used.begin() + 1, used.end(), false) == used.end()) {
        m_dialogs.showerror(m_language.gettext(setupedtexts::allCcsUsed));
        return std::nullopt;
    }
    std::optional<SlotIndex> created;
    command([&] {
        // Tested before the prompt, so that the user does not enter a number for a node that
        // cannot be made.
        if (!freeslot())
            throw TableFull{};
        uint8_t highest = 0;
        for (const Slot& s : m_state.slots)
            if (s.cache.extras.inuse)
                highest = std::max(highest, s.cache.record.cc);
        const int proposed = highest + 1;
        int number = 0;
        for (;;) {
            number =
                numberOr(ask(setupedtexts::askCc.toString(), QString::number(proposed)), proposed);
            if (number < 1 || number > highestCc) {
                m_dialogs.showerror(m_language.gettext(setupedtexts::ccRange) +
                                    QString::number(highestCc));
                continue;
            }
            if (!used[static_cast<size_t>(number)])
                break;
        }
        const auto cc = static_cast<uint8_t>(number);
        m_state.ccs[cc].cc = cc;
        created = newnode(rootSlot, centralControl, cc, 0);
    });
    return created;
}

std::optional<SlotIndex> DeviceTree::newzone(std::optional<SlotIndex> selected) {
    if (!selected || !inuse(*selected))
        return std::nullopt;
    SlotIndex target = *selected;
    if (target == rootSlot) {
        if (children(rootSlot).empty())
            return std::nullopt;
        target = children(rootSlot).front();
    }
    // Climbs to the node directly under the root; from a device at level 4 that takes three steps.
    // The target is not the root here, so a parent exists at each step.
    while (*parent(target) != rootSlot)
        target = *parent(target);
    // A zone under a building would belong to no central control.
    if (rec(target).typ != centralControl)
        return std::nullopt;
    std::optional<SlotIndex> created;
    command([&] {
        // The zone and its placeholder.
        if (freeslots() < 2)
            throw TableFull{};
        uint8_t highest = 0;
        for (const Slot& s : m_state.slots)
            if (s.cache.extras.inuse)
                highest = std::max(highest, deviceZone(s.cache.record.devnr));
        const uint8_t number =
            askzone(setupedtexts::askZone.toString(), static_cast<uint8_t>(highest + 1));
        const uint8_t cc = rec(target).cc;
        m_state.zones[number].cc = cc;
        m_state.zones[number].zone = number;
        // newnode sets the default only in the slot's own 3D entry, while a zone's is kept by zone
        // number.
        m_state.zonegfx[number].exist3d = 1;
        const SlotIndex slot = newnode(target, zone, cc, makeDeviceId(number, zoneHeadAddress));
        // Gives the new zone its placeholder, the second slot reserved above.
        normalize(m_state.slots[at(slot)].cache);
        created = slot;
    });
    return created;
}

std::optional<SlotIndex> DeviceTree::newbuilding() {
    std::optional<SlotIndex> created;
    command([&] {
        if (!freeslot())
            throw TableFull{};
        int proposed = 1;
        // Proposes one more than the building in the highest slot, not the highest number:
        // buildings 8 in slot 3 and 2 in slot 9 lead to 3. askbuilding refuses a number that is in
        // use.
        for (int n = slotCount - 1; n > 0; --n) {
            const SlotIndex slot{static_cast<uint16_t>(n)};
            if (inuse(slot) && rec(slot).typ == building) {
                proposed = deviceAddress(rec(slot).devnr) + 1;
                break;
            }
        }
        const uint8_t number = askbuilding(setupedtexts::askBuilding.toString(), proposed);
        created = newnode(rootSlot, building, 0, number);
    });
    return created;
}

bool DeviceTree::deletedevice(SlotIndex slot) {
    if (!inuse(slot) || slot == rootSlot || isplaceholder(slot))
        return false;
    const std::vector<SlotIndex>& below = children(slot);
    // Placeholders do not stand in the way, as freenode removes them along with the node.
    if (std::any_of(below.begin(), below.end(),
                    [this](SlotIndex c) { return !isplaceholder(c); })) {
        m_dialogs.showerror(m_language.gettext(setupedtexts::deleteBelowFirst));
        return false;
    }
    return command([&] {
        // Read first, because freenode clears the parent link.
        const SlotIndex above = *parent(slot);
        freenode(slot);
        // The output that became free gets its placeholder back here, if the parent's type calls
        // for one.
        normalize(m_state.slots[at(above)].cache);
        renumbernodes();
        sortoutputs(std::nullopt);
    });
}

bool DeviceTree::candrop(SlotIndex dragged, SlotIndex target) const {
    // The root has no parent and so cannot be dragged. Dropping a node into its own branch would
    // cut that branch off from the root as a loop.
    if (!inuse(dragged) || !inuse(target) || dragged == target || !parent(dragged) ||
        isdescendant(target, dragged))
        return false;
    const uint8_t typ = rec(dragged).typ;
    if (typ == zone)
        return rec(target).typ == centralControl;
    if (!isdevice(typ))
        return false;
    const uint8_t targettyp = rec(target).typ;
    return targettyp == zone || targettyp == placeholder || isdevice(targettyp);
}

bool DeviceTree::drop(SlotIndex dragged, SlotIndex target, DropHit hit) {
    if (hit == DropHit::Elsewhere || !candrop(dragged, target))
        return false;
    // A drop on the indent puts the node in front of the target as a sibling. A placeholder cannot
    // hold children, so a drop on it does the same, and normalizing the parent then removes a
    // surplus placeholder.
    const Attach attach =
        hit == DropHit::OnItem && !isplaceholder(target) ? Attach::LastChild : Attach::Before;
    // Where the node ends up must hold it too: a zone under a central control, a device under
    // a zone or a device.
    const SlotIndex newparent = attach == Attach::LastChild ? target : *parent(target);
    const uint8_t parenttyp = rec(newparent).typ;
    const bool holds = rec(dragged).typ == zone ? parenttyp == centralControl
                                                : parenttyp == zone || isdevice(parenttyp);
    if (!holds)
        return false;
    return command([&] {
        // Needed after the move to refill the place left behind, and movenode overwrites the link
        // it is read from.
        const SlotIndex oldparent = *parent(dragged);
        movenode(dragged, target, attach);
        normalize(m_state.slots[at(newparent)].cache);
        // Only zones and devices, at level 2 and deeper, are refilled. Within one parent the line
        // above has done the work already.
        if (oldparent != newparent && level(oldparent) >= 2)
            normalize(m_state.slots[at(oldparent)].cache);
        if (rec(dragged).typ != zone)
            fitoutput(dragged);
        // Sorted before renumbering, so that prompts for clashing numbers come in the order the
        // tree will show.
        sortoutputs(std::nullopt);
        renumbernodes();
    });
}

bool DeviceTree::changetype(SlotIndex slot, uint8_t typ) {
    if (!inuse(slot))
        return false;
    const uint8_t old = rec(slot).typ;
    const auto editable = [](uint8_t t) { return t == placeholder || t >= bridgeDiverter; };
    if (!editable(old) || typ < bridgeDiverter)
        return false;
    return command([&] {
        // The new type goes into a copy, so the slot holds the old record until any prompt for a
        // number has been answered. A placeholder has the broadcast address, which makes normalize
        // ask for one.
        CachedDevice device = m_state.slots[at(slot)].cache;
        device.record.typ = typ;
        normalize(device);
    });
}

bool DeviceTree::NormalizeChildren(const CachedDevice& device) {
    const SlotIndex slot = device.extras.index;
    // Refuses a copy whose node has gone, even when its slot now shows another one.
    if (!inuse(slot) || node(slot) != device.extras.node)
        return false;
    return command([&] { normalize(device); });
}

bool DeviceTree::checkoutputs(SlotIndex slot) {
    if (!inuse(slot))
        return false;
    return command([&] {
        if (!shareoutputs(slot))
            return;
        // Placeholders are rebuilt, not shifted: all go, and normalize sets new ones on free
        // outputs. Two real devices on one output are left as they are.
        deletencs(slot, slotCount);
        normalize(m_state.slots[at(slot)].cache);
    });
}

bool DeviceTree::renumber() {
    return command([&] { renumbernodes(); });
}
