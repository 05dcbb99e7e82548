#pragma once

#include "apps/setuped/slotindex.h"
#include "apps/setuped/treedialogs.h"
#include "shared/model/gfxdata.h"
#include "shared/model/zvcc.h"
#include "shared/model/zvdevice.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TLanguage;

// What the cache keeps beside a slot's record. They never reach the setup file.
struct SlotExtras {
    bool inuse = false;
    NodeId node = noNode; // the tree node that shows the slot
    SlotIndex index{};    // the slot's own number
};

// One slot of the record cache as the tree keeps it and as the property form copies it.
struct CachedDevice {
    zvdevice record{};
    SlotExtras extras;
};

// Where a dragged node was let go over the target: on its picture or text, on the indent in
// front of it, or anywhere else.
enum class DropHit : uint8_t { OnItem, OnIndent, Elsewhere };

// The plant configuration while it is edited: the device tree (root, central controls and
// buildings, zones, the device chains and the "NC" placeholders on free outputs), one cache slot
// per node, and the zone, central-control and 3D tables beside it. Every rule of the tree lives
// here, without a widget: the kinds of nodes and where they may hang, the outputs and
// placeholders of each type, the device numbers and their clashes. The tree window only shows
// it.
//
// The commands ask through TreeDialogs. Each command runs whole or not at all: when the user
// cancels one of its prompts, or the cache has no slot left for it, the tree, the tables and the
// status line are as they were before the command. A command that ran marks the tree changed;
// a load or a save clears the mark.
//
// Device numbers are unique within a central control whatever the zone; a zone number and a
// zone-and-address pair are unique over the whole plant.
class DeviceTree {
  public:
    static constexpr int highestCc = 16;
    static constexpr int zoneTableSize = 256;

    DeviceTree(TreeDialogs& dialogs, const TLanguage& language);

    // The tree's shape.
    bool inuse(SlotIndex slot) const;
    NodeId node(SlotIndex slot) const;
    std::optional<SlotIndex> parent(SlotIndex slot) const;
    const std::vector<SlotIndex>& children(SlotIndex slot) const;
    // 0 the root, 1 central controls and buildings, 2 zones, 3 and deeper the device chains.
    int level(SlotIndex slot) const;
    // The node map: every node in display order, the root first.
    const std::vector<SlotIndex>& displayorder() const;
    int nodecount() const { return static_cast<int>(displayorder().size()); }
    int freeslots() const;
    bool isplaceholder(SlotIndex slot) const;
    // What the tree shows for the node (devstring of its record).
    QString nodetext(SlotIndex slot) const;

    // The property form's access to the cache and the tables.
    // Slots outside 0..1023 give slot 0.
    CachedDevice getdevice(int slot) const;
    // Into the slot the record's extras name, only while that slot still shows the same node.
    bool storedevice(const CachedDevice& device);
    // Numbers above 16 give entry 0.
    zvCC getcc(int number) const;
    zvZone getzone(uint8_t zone) const;
    // Into the zone table at the record's `zone`.
    void storezone(const zvZone& record);
    // Type 3: the central controls' 3D table by CC number, type 4: the zones' by zone number,
    // any other type: the devices' by slot. A CC number above 16 or a slot above 1023 reads the
    // central controls' entry 0 and stores nothing.
    gfxdata getgfx(uint8_t typ, int index) const;
    void storegfx(uint8_t typ, int index, const gfxdata& record);
    static int gfxindex(const CachedDevice& device);
    // The slots of every node with the device id.
    std::vector<SlotIndex> selectdevice(uint16_t id) const;
    // How many nodes clash with the id in the central control: within the same central control
    // the same address (whatever the zone), elsewhere the same id; zone heads by their zone
    // number over the whole plant. A node that holds the id counts itself.
    int countdevnr(uint16_t id, uint8_t cc) const;

    // The editing commands. Each returns the new node's slot, or true, when it ran.
    std::optional<SlotIndex> newcc();
    // Under the central control of the selected node (the first child of the root when the
    // root is selected); nothing without a selection or when that is no central control.
    std::optional<SlotIndex> newzone(std::optional<SlotIndex> selected);
    std::optional<SlotIndex> newbuilding();
    // Only a node without devices below it; never the root or a placeholder.
    bool deletedevice(SlotIndex slot);
    // Whether the target accepts the dragged node at all; drop() also checks where the node
    // would end up.
    bool candrop(SlotIndex dragged, SlotIndex target) const;
    bool drop(SlotIndex dragged, SlotIndex target, DropHit hit);
    // The property form's type edit: only a placeholder, a diverter or a station takes a new
    // diverter or station type.
    bool changetype(SlotIndex slot, uint8_t typ);
    // Fits the children and the number of the node to its type and stores the record.
    bool NormalizeChildren(const CachedDevice& device);
    // Gives the placeholders free outputs again when two children share one.
    bool checkoutputs(SlotIndex slot);
    // Orders the children of diverters (types 12, 13, 38) by output number: of the node, or of
    // every node when none is given.
    void sortoutputs(std::optional<SlotIndex> slot);
    // Gives every node the central control and zone of its branch and asks for a new number
    // where one clashes.
    bool renumber();

    // The status line: emptied when a node moves, set when a node has more children than
    // outputs, and after a load naming what did not fit or clashes.
    const QString& status() const { return m_state.status; }
    bool changed() const { return m_state.changed; }
    void setsaved() { m_state.changed = false; }

    // Nodes whose number another node holds too (the later ones in display order), and central
    // controls listed twice. While there are any, the tree must not be saved.
    std::vector<SlotIndex> clashes() const;
    QString clashnames() const;

    // Loading, for the setup file's reader. beginload leaves only the root and empty tables;
    // each load call is false when the node cannot be taken (no slot left, a CC number outside
    // 1..16); finishload hangs every node on its parent, adds the placeholders, fits numbers
    // without asking (a clash keeps the stored number and is named in the status line) and
    // orders the outputs.
    void beginload();
    bool loadcc(const zvCC& record);
    bool loadzone(const zvZone& record, const gfxdata& gfx);
    bool loaddevice(const zvdevice& record, const gfxdata& gfx);
    void finishload();
    // Sections of the file's index that the load could not take: the next save lists them
    // behind the tree's nodes, so that the file loses none of them.
    void keepsection(const QString& section) { m_state.kept.append(section); }
    const QStringList& keptsections() const { return m_state.kept; }

  private:
    struct Slot {
        CachedDevice cache;
        std::optional<SlotIndex> parent;
        std::vector<SlotIndex> children;
    };
    // Everything a command may change, so that a cancelled one is undone by restoring it.
    struct State {
        std::vector<Slot> slots = std::vector<Slot>(slotCount);
        std::array<zvZone, zoneTableSize> zones{};
        std::array<zvCC, highestCc + 1> ccs{};
        std::vector<gfxdata> devicegfx = std::vector<gfxdata>(slotCount);
        std::array<gfxdata, zoneTableSize> zonegfx{};
        std::array<gfxdata, highestCc + 1> ccgfx{};
        uint32_t lastnode = 0;
        QString status;
        bool changed = false;
        QStringList kept;
    };
    enum class Attach : uint8_t { LastChild, Before };

    template <typename Edit> bool command(Edit edit);

    zvdevice& rec(SlotIndex slot) { return m_state.slots[at(slot)].cache.record; }
    const zvdevice& rec(SlotIndex slot) const { return m_state.slots[at(slot)].cache.record; }
    bool isdescendant(SlotIndex slot, SlotIndex ancestor) const;
    std::optional<SlotIndex> freeslot() const;
    // A fresh slot under the parent, or TableFull.
    SlotIndex newnode(SlotIndex parent, uint8_t typ, uint8_t cc, uint16_t devnr);
    SlotIndex addnc(SlotIndex parent);
    void assignoutput(SlotIndex slot);
    // A move of the user's: the status line is emptied.
    void movenode(SlotIndex slot, SlotIndex target, Attach where);
    void attach(SlotIndex slot, SlotIndex target, Attach where);
    void freenode(SlotIndex slot);
    void deletencs(SlotIndex slot, int count);
    std::optional<SlotIndex> findslot(uint8_t cc, uint8_t zone, uint8_t number) const;
    void linknodes();
    void normalize(CachedDevice device);
    void fitoutput(SlotIndex slot);
    void renumbernodes();
    bool shareoutputs(SlotIndex slot) const;
    void sortchildren(SlotIndex slot);
    bool clashes(SlotIndex slot) const;
    QString ask(const QString& title, const QString& defaulttext);
    uint16_t askdevicenumber(const QString& title, uint8_t typ, uint8_t zone, uint8_t cc);
    uint8_t askzone(const QString& title, uint8_t defaultzone);
    uint8_t askbuilding(const QString& title, int defaultnumber);
    void notestatus(const QString& text);
    void invalidateorder() { m_orderValid = false; }

    TreeDialogs& m_dialogs;
    const TLanguage& m_language;
    State m_state;
    bool m_loading = false;
    int m_missingplaceholders = 0;
    mutable std::vector<SlotIndex> m_order;
    mutable bool m_orderValid = false;
};
