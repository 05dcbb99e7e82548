/*
 * Checks the rules the device tree keeps while central controls, zones, buildings and devices are
 * added, retyped, deleted, dropped elsewhere and loaded. Prompts are answered from a script, and a
 * prompt with no answer left counts as cancelled. The tree is compared as an outline in which a
 * device's name is followed by a colon and its output number, and children stand in brackets. Free
 * outputs are placeholder nodes shown as NC, and nc() fetches one to hang a device on. Refused and
 * cancelled edits are expected to leave the outline as it was.
 */
#include "shared/link/devicetypes.h"
#include "tests/setuped/treefixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using DeviceTreeEdits = TreeFixture;

const QString ccRange = u"Allowed CC numbers: 1 to 16"_s;

// Output numbers of the parent's children in tree order, taken either from the placeholders or
// from the real devices.
QList<int> outputsOf(const DeviceTree& tree, SlotIndex parent, bool placeholders) {
    QList<int> dirs;
    for (SlotIndex c : tree.children(parent))
        if (tree.isplaceholder(c) == placeholders)
            dirs.append(tree.getdevice(slotnumber(c)).record.dir);
    return dirs;
}

TEST_F(DeviceTreeEdits, NewCcProposesTheNextNumberAndAsksUntilOneIsFree) {
    for (int cc : {1, 2, 5})
        addcc(cc);
    dialogs.defaults.clear();
    // The proposal is the highest number in use plus one, so 6 although 3 is free, and it stays 6
    // through the four prompts. 17 and 0 are out of range, 2 is taken, 3 is accepted.
    dialogs.answer({"17", "0", "2", "3"});
    const std::optional<SlotIndex> made = tree.newcc();
    ASSERT_TRUE(made);
    EXPECT_EQ(dialogs.defaults, QStringList(4, u"6"_s));
    EXPECT_EQ(dialogs.titles.back(), u"Enter CC Number"_s);
    // Out of range is said, a number in use is only asked again.
    EXPECT_EQ(dialogs.errors, QStringList({ccRange, ccRange}));
    // The new node is appended behind its siblings, not sorted in by number.
    EXPECT_EQ(outline(), u"Zelva[CC1 CC2 CC5 CC3]"_s);
    EXPECT_EQ(tree.getcc(3).cc, 3);
    EXPECT_EQ(tree.level(*made), 1);

    // Text that is no number makes the proposal count, again 6 because 5 is still the highest.
    dialogs.answer({"not a number"});
    ASSERT_TRUE(tree.newcc());
    EXPECT_EQ(outline(), u"Zelva[CC1 CC2 CC5 CC3 CC6]"_s);
}

TEST_F(DeviceTreeEdits, NewCcIsRefusedWhenAllSixteenAreUsed) {
    for (int cc = 1; cc <= 16; ++cc)
        addcc(cc);
    // Filling the tree may have opened prompts of its own, so the count is compared with the one
    // from before. The refusal must come without a prompt, as no answer could be accepted.
    const qsizetype asked = dialogs.titles.size();
    EXPECT_FALSE(tree.newcc());
    EXPECT_EQ(dialogs.titles.size(), asked);
    EXPECT_EQ(dialogs.errors, QStringList{u"All 16 CC numbers are in use!"_s});
}

TEST_F(DeviceTreeEdits, CancelInAPromptLeavesTheTreeAsItWas) {
    addcc(1);
    // Clears the changed flag, so that the check at the end sees only what the cancelled commands
    // did.
    tree.setsaved();
    // The 0 is refused and uses up the script, so the second prompt is cancelled. The building and
    // zone prompts find no answer at all.
    dialogs.answer({"0"});
    EXPECT_FALSE(tree.newcc()); // the second prompt is cancelled
    EXPECT_FALSE(tree.newbuilding());
    EXPECT_FALSE(tree.newzone(rootSlot));
    EXPECT_EQ(outline(), u"Zelva[CC1]"_s);
    // The root and CC1 hold the two slots in use. A smaller number would mean that a cancelled
    // command kept the slot it took.
    EXPECT_EQ(tree.freeslots(), slotCount - 2);
    EXPECT_FALSE(tree.changed());
}

TEST_F(DeviceTreeEdits, NewZoneWithTheRootSelectedGoesUnderTheFirstCentralControl) {
    addcc(1);
    addcc(2);
    dialogs.answer({"300"}); // only the low 8 bits count
    const std::optional<SlotIndex> zone = tree.newzone(rootSlot);
    ASSERT_TRUE(zone);
    // 300 is 256 + 44, so the zone becomes 44. It starts with one placeholder on output 0.
    EXPECT_EQ(outline(), u"Zelva[CC1[Z44 Root[NC:0]] CC2]"_s);
    EXPECT_EQ(dialogs.titles.back(), u"Enter Zone Number"_s);
    EXPECT_EQ(tree.getzone(44).cc, 1);
    EXPECT_EQ(tree.getzone(44).zone, 44);
    EXPECT_EQ(record(*zone).devnr, 44 * 256 + 254);
}

// Zone numbers are unique over the whole plant, not per central control. 5 is taken, 0 is not
// allowed, 261 is 256 + 5 and so again 5, and 6 is free. The next proposal is 7 even under CC2,
// which has no zone yet. Unlike a central control number out of range, none of these brings a
// message.
TEST_F(DeviceTreeEdits, NewZoneAsksAgainForAZoneNumberInUseAnywhereAndForZoneZero) {
    const SlotIndex cc1 = addcc(1);
    const SlotIndex cc2 = addcc(2);
    addzone(cc1, 5);
    dialogs.defaults.clear();
    dialogs.answer({"5", "0", "261", "6"});
    ASSERT_TRUE(tree.newzone(nc(slot(u"Z5 Root"_s)))); // below CC1: its zone goes there
    dialogs.answer({"7"});
    ASSERT_TRUE(tree.newzone(cc2));
    EXPECT_EQ(dialogs.defaults, QStringList({u"6"_s, u"6"_s, u"6"_s, u"6"_s, u"7"_s}));
    EXPECT_EQ(outline(), u"Zelva[CC1[Z5 Root[NC:0] Z6 Root[NC:0]] CC2[Z7 Root[NC:0]]]"_s);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(DeviceTreeEdits, NewZoneHangsOnlyUnderACentralControl) {
    dialogs.answer({"3"});
    const SlotIndex building = tree.newbuilding().value();
    EXPECT_FALSE(tree.newzone(building));
    // An empty option means that no node is selected.
    EXPECT_FALSE(tree.newzone(std::nullopt));
    EXPECT_FALSE(tree.newzone(rootSlot)); // the root's first child is the building
    // The one prompt was the building's: the place is checked before a number is asked for.
    EXPECT_EQ(dialogs.titles.size(), 1);
}

TEST_F(DeviceTreeEdits, NewBuildingNamesItsRangeAndAsksAgainForANumberInUse) {
    dialogs.answer({"0", "256", "1"});
    ASSERT_TRUE(tree.newbuilding());
    const QString range = u"Building number must be 1 to 255!"_s;
    EXPECT_EQ(dialogs.errors, QStringList({range, range}));
    dialogs.defaults.clear();
    // Building 1 is in use, so the prompt comes back without a message and with the same proposal,
    // 2. Only a number out of range names the range.
    dialogs.answer({"1", "7"});
    const SlotIndex seven = tree.newbuilding().value();
    EXPECT_EQ(dialogs.defaults, QStringList({u"2"_s, u"2"_s}));
    EXPECT_EQ(outline(), u"Zelva[Bldg1 Bldg7]"_s);
    // Loading hangs a building by its devbefore; a new one names the root.
    EXPECT_EQ(record(seven).devbefore, 0);
}

// Two outputs for type 12, three for 13, sixteen for 38 and 48, one for 23, 41, 35 and 39, none
// for the rest. Each device gets its own zone and number, because a zone head offers a single
// output and an address may occur once in a central control.
TEST_F(DeviceTreeEdits, EachDeviceTypeGetsItsPlaceholders) {
    struct TypeCase {
        uint8_t typ;
        QList<int> outputs;
    };
    QList<int> sixteen;
    for (int k = 0; k < 16; ++k)
        sixteen.append(k);
    const TypeCase cases[] = {{12, {0, 1}}, {13, {0, 1, 2}}, {38, sixteen}, {48, sixteen},
                              {23, {0}},    {41, {0}},       {35, {0}},     {39, {0}},
                              {20, {}},     {10, {}},        {11, {}},      {45, {}}};
    const SlotIndex cc = addcc(1);
    int number = 0;
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(int(c.typ));
        ++number;
        const SlotIndex zone = addzone(cc, number);
        const SlotIndex device = adddevice(nc(zone), c.typ, number);
        EXPECT_EQ(outputsOf(tree, device, true), c.outputs);
        EXPECT_EQ(record(device).dir, 0);
        const bool diverter = c.typ == 12 || c.typ == 13;
        // Diverters carry bit 7 in their address: the first case, number 1 of type 12, is stored
        // as 0x81, while a station keeps the plain number.
        EXPECT_EQ(record(device).devnr & 0xFF, diverter ? number | 0x80 : number);
    }
}

TEST_F(DeviceTreeEdits, StationsThirtyFiveAndThirtyNineOfferAnOutputOnlyOnTheZoneHead) {
    const SlotIndex zone = addzone(addcc(1), 1);
    const SlotIndex first = adddevice(nc(zone), 23, 1);
    for (uint8_t typ : {35, 39}) {
        // The type doubles as the device number, which keeps the numbers distinct. The device is
        // deleted at the end of the round so that the first station has its placeholder back for
        // the next type.
        const SlotIndex deeper = adddevice(nc(first), typ, typ);
        EXPECT_TRUE(outputsOf(tree, deeper, true).isEmpty()) << int(typ);
        ASSERT_TRUE(tree.deletedevice(deeper));
    }
}

TEST_F(DeviceTreeEdits, TypedDeviceNumbersAreAskedUntilOneIsAllowedAndFree) {
    const SlotIndex zone = addzone(addcc(1), 1);
    adddevice(nc(zone), 23, 4);
    const SlotIndex zone2 = addzone(slot(u"CC1"_s), 2);
    dialogs.titles.clear();
    // Out of range, no number, the central control's own address, taken in another zone.
    dialogs.answer({"121", "abc", "0", "4", "5"});
    ASSERT_TRUE(tree.changetype(nc(zone2), 20));
    // Five answers, five prompts. Here text that is no number is asked again, where newcc would
    // take its proposal.
    EXPECT_EQ(dialogs.titles, QStringList(5, u"Enter Device Number"_s));
    EXPECT_EQ(outline(slot(u"Z2 Root"_s)), u"Z2 Root[Z2 S5:0]"_s);
}

TEST_F(DeviceTreeEdits, CancelledTypeChangeKeepsThePlaceholder) {
    const SlotIndex zone = addzone(addcc(1), 1);
    const QString before = outline();
    const int free = tree.freeslots();
    // No answer is scripted, so the prompt for the device number is cancelled. The free slots are
    // compared as well, since a slot taken for the new device and not given back would not show in
    // the outline.
    EXPECT_FALSE(tree.changetype(nc(zone), 12));
    EXPECT_EQ(outline(), before);
    EXPECT_EQ(tree.freeslots(), free);
    EXPECT_TRUE(tree.isplaceholder(nc(zone)));
}

TEST_F(DeviceTreeEdits, OnlyPlaceholdersDivertersAndStationsChangeType) {
    const SlotIndex cc = addcc(1);
    const SlotIndex zone = addzone(cc, 1);
    const SlotIndex station = adddevice(nc(zone), 20, 1);
    EXPECT_FALSE(tree.changetype(zone, 20));
    EXPECT_FALSE(tree.changetype(cc, 20));
    EXPECT_FALSE(tree.changetype(rootSlot, 20));
    EXPECT_FALSE(tree.changetype(station, 0)); // entries 0 and 1 of the list give no type
    // No answer is scripted here, so success shows that a station keeps its number when it becomes
    // another station type.
    EXPECT_TRUE(tree.changetype(station, 21));
    EXPECT_EQ(record(station).typ, 21);
}

TEST_F(DeviceTreeEdits, ADiverterTurnedStationClearsBitSevenAndKeepsItsDevicesWithAWarning) {
    const SlotIndex zone = addzone(addcc(1), 1);
    const SlotIndex diverter = adddevice(nc(zone), 12, 5);
    // Both calls ask for the first placeholder left. The first device takes output 0, so the
    // second finds the placeholder of output 1.
    adddevice(nc(diverter, 0), 20, 1);
    adddevice(nc(diverter, 0), 20, 2);
    const qsizetype asked = dialogs.titles.size();
    ASSERT_TRUE(tree.changetype(diverter, 20));
    EXPECT_EQ(dialogs.titles.size(), asked);
    // The address goes from 0x85 to 5, which is free, so no prompt opens. Type 20 has no outputs,
    // yet both children stay with their output numbers, and the status line carries the warning.
    EXPECT_EQ(outline(diverter), u"Z1 S5:0[Z1 S1:0 Z1 S2:1]"_s);
    EXPECT_EQ(tree.status(), u"More devices than outputs on this device!"_s);
}

TEST_F(DeviceTreeEdits, ADiverterWhoseNumberClashesWithoutBitSevenAsksForANewOne) {
    const SlotIndex zone = addzone(addcc(1), 1);
    const SlotIndex diverter = adddevice(nc(zone), 12, 5);
    const SlotIndex zone2 = addzone(slot(u"CC1"_s), 2);
    adddevice(nc(zone2), 20, 5); // S5 next to W5: different addresses
    // Without bit 7 the diverter's 0x85 would become 5, which zone 2 holds. The typed 5 is refused
    // for the same reason, and 6 gives 0x0106.
    dialogs.answer({"5", "6"});
    ASSERT_TRUE(tree.changetype(diverter, 21));
    EXPECT_EQ(record(diverter).devnr, 0x0106);
}

TEST_F(DeviceTreeEdits, DeletingADeviceGivesItsOutputBackAsAPlaceholder) {
    const SlotIndex zone = addzone(addcc(1), 1);
    const SlotIndex diverter = adddevice(nc(zone), 12, 5);
    adddevice(nc(diverter, 0), 20, 1);
    const SlotIndex second = adddevice(nc(diverter, 0), 20, 2);
    EXPECT_EQ(outline(diverter), u"Z1 W5:0[Z1 S1:0 Z1 S2:1]"_s);
    ASSERT_TRUE(tree.deletedevice(second));
    // The placeholder returns with the number of the output that became free, 1, and the device on
    // output 0 is not moved up or down.
    EXPECT_EQ(outline(diverter), u"Z1 W5:0[Z1 S1:0 NC:1]"_s);
    EXPECT_FALSE(tree.deletedevice(nc(diverter)));
    EXPECT_FALSE(tree.deletedevice(rootSlot));
    EXPECT_EQ(outline(diverter), u"Z1 W5:0[Z1 S1:0 NC:1]"_s);
}

TEST_F(DeviceTreeEdits, AZoneGoesOnlyWithoutDevicesBelowIt) {
    const SlotIndex cc = addcc(1);
    // Taken while only the central control exists, so the later difference counts exactly what the
    // zones left behind.
    const int free = tree.freeslots();
    const SlotIndex zone = addzone(cc, 1);
    const SlotIndex zone2 = addzone(cc, 2);
    adddevice(nc(zone2), 20, 1);
    const QString before = outline();
    EXPECT_FALSE(tree.deletedevice(zone2));
    EXPECT_EQ(dialogs.errors, QStringList{u"Delete the devices below this node first!"_s});
    EXPECT_EQ(outline(), before);

    ASSERT_TRUE(tree.deletedevice(zone));
    EXPECT_EQ(outline(), u"Zelva[CC1[Z2 Root[Z2 S1:0]]]"_s);
    // Zone 1 gave back its root and its placeholder. Zone 2 holds two slots, its root and the
    // station that replaced its placeholder.
    EXPECT_EQ(tree.freeslots(), free - 2);
}

// Slots are reused, so a slot number alone does not identify a node over time. The test leaves a
// short-dial value and a drawing position in a station's slot, deletes the station, and checks
// that the next node in that slot has neither and that an old copy cannot be written over it.
TEST_F(DeviceTreeEdits, ANewNodeStartsCleanInTheSlotADeletedOneLeft) {
    const SlotIndex zone = addzone(addcc(1), 1);
    const SlotIndex station = adddevice(nc(zone), 20, 1);
    CachedDevice copy = tree.getdevice(slotnumber(station));
    copy.record.kurzwahl[0] = 0x1234;
    ASSERT_TRUE(tree.storedevice(copy));
    gfxdata drawn{};
    drawn.pos3dx = 77;
    tree.storegfx(20, slotnumber(station), drawn);
    ASSERT_TRUE(tree.deletedevice(station));
    // The zone's placeholder took the freed slot; the copy from before is stale now.
    const SlotIndex again = nc(zone);
    ASSERT_EQ(again, station);
    EXPECT_FALSE(tree.storedevice(copy));
    EXPECT_EQ(record(again).kurzwahl[0], 0);
    EXPECT_EQ(tree.getgfx(1, slotnumber(again)).pos3dx, 0);
}

TEST_F(DeviceTreeEdits, ADeviceDroppedOnADeviceBecomesItsLastChild) {
    const SlotIndex cc = addcc(1);
    const SlotIndex first = adddevice(nc(addzone(cc, 1)), 23, 1);
    const SlotIndex moved = adddevice(nc(addzone(cc, 2)), 20, 2);
    ASSERT_TRUE(tree.drop(moved, first, DropHit::OnItem));
    EXPECT_EQ(outline(), u"Zelva[CC1[Z1 Root[Z1 S1:0[Z1 S2:0]] Z2 Root[NC:0]]]"_s);
    // The device now names its parent's address, 1, as the one before it. Its number goes from
    // 0x0202 to 0x0102: the zone byte follows the new place, the address stays.
    EXPECT_EQ(record(moved).devbefore, 1);
    EXPECT_EQ(record(moved).devnr, 0x0102);
}

TEST_F(DeviceTreeEdits, ADeviceDroppedOnAPlaceholderGoesBeforeItAndTakesAFreeOutput) {
    const SlotIndex cc = addcc(1);
    const SlotIndex target = adddevice(nc(addzone(cc, 1)), 12, 1);
    const SlotIndex other = adddevice(nc(addzone(cc, 2)), 12, 2);
    const SlotIndex moved = adddevice(nc(other, 1), 20, 3); // on output 1
    ASSERT_EQ(record(moved).dir, 1);
    ASSERT_TRUE(tree.drop(moved, nc(target, 0), DropHit::OnItem));
    // The diverter's first placeholder went; the device kept output 1, so the placeholder left
    // takes output 0 and the outputs are in order.
    EXPECT_EQ(outline(target), u"Z1 W1:0[NC:0 Z1 S3:1]"_s);
    // The diverter it left shows both outputs as free again.
    EXPECT_EQ(outline(other), u"Z2 W2:0[NC:0 NC:1]"_s);
    EXPECT_EQ(tree.status(), QString());
}

TEST_F(DeviceTreeEdits, ADroppedDeviceOnAnOutputInUseTakesTheLowestFreeOne) {
    const SlotIndex cc = addcc(1);
    const SlotIndex target = adddevice(nc(addzone(cc, 1)), 13, 1);
    adddevice(nc(target, 0), 20, 4); // output 0
    const SlotIndex other = adddevice(nc(addzone(cc, 2)), 20, 5);
    ASSERT_EQ(record(other).dir, 0);
    // S5 comes with output 0, which S4 holds here, so it takes the lowest free one, 1. The
    // placeholder that remains is the one of output 2.
    ASSERT_TRUE(tree.drop(other, nc(target, 0), DropHit::OnIndent));
    EXPECT_EQ(outline(target), u"Z1 W1:0[Z1 S4:0 Z1 S5:1 NC:2]"_s);
}

TEST_F(DeviceTreeEdits, DropsThatWouldPutANodeWhereItCannotHangAreRefused) {
    const SlotIndex cc1 = addcc(1);
    const SlotIndex cc2 = addcc(2);
    dialogs.answer({"9"});
    const SlotIndex building = tree.newbuilding().value();
    const SlotIndex zone = addzone(cc1, 1);
    // Type 23 has an output of its own, which gives the chain a second device and that one a
    // placeholder to drag.
    const SlotIndex chainhead = adddevice(nc(zone), 23, 1);
    const SlotIndex below = adddevice(nc(chainhead), 23, 2);
    const SlotIndex zone2 = addzone(cc2, 2);
    struct DropCase {
        const char* what;
        SlotIndex dragged;
        SlotIndex target;
        DropHit hit;
    };
    const DropCase cases[] = {
        {"the root", rootSlot, zone, DropHit::OnItem},
        {"a central control", cc1, cc2, DropHit::OnItem},
        {"a building", building, zone, DropHit::OnItem},
        {"a zone onto a building", zone, building, DropHit::OnItem},
        {"a zone onto a zone", zone, zone2, DropHit::OnItem},
        {"a zone before a central control", zone, cc2, DropHit::OnIndent},
        {"a device onto a central control", chainhead, cc2, DropHit::OnItem},
        {"a device before a zone", chainhead, zone2, DropHit::OnIndent},
        {"a device onto its own child", chainhead, below, DropHit::OnItem},
        {"a device onto itself", chainhead, chainhead, DropHit::OnItem},
        {"a placeholder", nc(below), zone2, DropHit::OnItem},
        {"a drop beside the item", below, zone2, DropHit::Elsewhere},
    };
    // One outline serves the whole table, because a refused drop must leave the tree ready for the
    // next case.
    const QString before = outline();
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(tree.drop(c.dragged, c.target, c.hit));
        EXPECT_EQ(outline(), before);
    }
    // The same zone and device may go to fitting targets, so the refusals above come from the
    // pairing and not from nodes that cannot be moved at all. candrop answers without moving
    // anything.
    EXPECT_TRUE(tree.candrop(zone, cc2));
    EXPECT_TRUE(tree.candrop(below, nc(zone2)));
}

// A zone dragged into another central control takes its devices along; one whose address the
// central control holds already is asked for a new number.
class ZoneIntoOtherCc : public TreeFixture {
  protected:
    void SetUp() override {
        // CC2 is made first and therefore stands first in the outlines below.
        cc2 = addcc(2);
        const SlotIndex cc1 = addcc(1);
        adddevice(nc(addzone(cc2, 2)), 23, 5);
        zone1 = addzone(cc1, 1);
        // Address 5 exists in both central controls. That is allowed while they are apart and
        // becomes a clash once zone 1 moves over.
        station = adddevice(nc(zone1), 20, 5);
        // From here on the changed flag and the recorded prompts belong to the drop under test
        // alone.
        tree.setsaved();
        dialogs.titles.clear();
        dialogs.defaults.clear();
    }
    SlotIndex cc2{};
    SlotIndex zone1{};
    SlotIndex station{};
};

TEST_F(ZoneIntoOtherCc, TheMovedDeviceIsTestedInItsNewCentralControl) {
    // 5 is still held by Z2 S5 and brings the prompt back, 7 is free. The prompt has no proposal,
    // unlike those for new nodes.
    dialogs.answer({"5", "7"});
    ASSERT_TRUE(tree.drop(zone1, cc2, DropHit::OnItem));
    EXPECT_EQ(dialogs.titles, QStringList(2, u"Enter new Dev.Nr. for: Z1 S5"_s));
    EXPECT_EQ(dialogs.defaults, QStringList(2, QString()));
    EXPECT_EQ(outline(), u"Zelva[CC2[Z2 Root[Z2 S5:0[NC:0]] Z1 Root[Z1 S7:0]] CC1]"_s);
    // The station's record and the zone's record each store the central control, so both have to
    // follow the move.
    EXPECT_EQ(record(station).cc, 2);
    EXPECT_EQ(tree.getzone(1).cc, 2);
    EXPECT_TRUE(tree.clashes().empty());
    EXPECT_TRUE(tree.changed());
}

TEST_F(ZoneIntoOtherCc, CancelUndoesTheDrop) {
    const QString before = outline();
    // The first prompt finds no answer. By then the zone may not stay half moved: its place, the
    // stored central controls and the changed flag must all be as before.
    EXPECT_FALSE(tree.drop(zone1, cc2, DropHit::OnItem));
    EXPECT_EQ(dialogs.titles.size(), 1);
    EXPECT_EQ(outline(), before);
    EXPECT_EQ(record(station).cc, 1);
    EXPECT_EQ(tree.getzone(1).cc, 1);
    EXPECT_FALSE(tree.changed());
}

TEST_F(ZoneIntoOtherCc, ADeviceDroppedIntoTheOtherCentralControlIsAskedToo) {
    dialogs.answer({"8"});
    // The station lands on the placeholder below Z2 S5, where its address 5 is taken, and 8
    // replaces it. Its old zone gets a placeholder again.
    ASSERT_TRUE(tree.drop(station, nc(slot(u"Z2 S5"_s)), DropHit::OnItem));
    EXPECT_EQ(outline(slot(u"CC2"_s)), u"CC2[Z2 Root[Z2 S5:0[Z2 S8:0]]]"_s);
    EXPECT_EQ(outline(zone1), u"Z1 Root[NC:0]"_s);
}

TEST_F(DeviceTreeEdits, AFullTableRefusesNewNodesWithAMessage) {
    // Loads the records directly, without prompts, between beginload and finishload. The device
    // numbers run from 1 to 120 and then repeat; loading accepts the repeats, which is how a
    // single zone can fill the table.
    tree.beginload();
    zvCC cc{};
    cc.cc = 1;
    ASSERT_TRUE(tree.loadcc(cc));
    zvZone zone{};
    zone.cc = 1;
    zone.zone = 1;
    ASSERT_TRUE(tree.loadzone(zone, gfxdata{}));
    int loaded = 0;
    for (int n = 0; n < slotCount; ++n) {
        zvdevice d{};
        d.cc = 1;
        d.typ = 20;
        d.devnr = makeDeviceId(1, static_cast<uint8_t>(n % 120 + 1));
        d.devbefore = 254;
        loaded += tree.loaddevice(d, gfxdata{}) ? 1 : 0;
    }
    tree.finishload();
    // The root, the central control and the zone take the other three slots.
    EXPECT_EQ(loaded, slotCount - 3);
    EXPECT_EQ(tree.freeslots(), 0);
    const QString before = outline();
    EXPECT_FALSE(tree.newbuilding());
    EXPECT_FALSE(tree.newcc());
    EXPECT_FALSE(tree.newzone(rootSlot));
    EXPECT_EQ(dialogs.errors,
              QStringList(3, u"No free node left: the setup holds at most 1024!"_s));
    // The table is checked before a number is asked for, so nobody types a number for a node that
    // cannot be made.
    EXPECT_TRUE(dialogs.titles.isEmpty());
    EXPECT_EQ(outline(), before);
}

TEST_F(DeviceTreeEdits, TheZoneNumberClickRenumbersWithoutChangingAPlantThatFits) {
    const SlotIndex zone = addzone(addcc(1), 3);
    adddevice(nc(zone), 12, 9);
    const QString before = outline();
    // Gaps are not closed: zone 3 and diverter 9 keep their numbers although lower ones are free.
    ASSERT_TRUE(tree.renumber());
    EXPECT_EQ(outline(), before);
}

} // namespace
