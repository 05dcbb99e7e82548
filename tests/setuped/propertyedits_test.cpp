/*
 * Checks the rules that turn typed text into stored values, the choice of property page, the edits
 * PropertyEdits makes on the shown node, and the link that exchanges that node with a graphics
 * view through files. The first tests call free functions with plain values. The fixture tests
 * build a small tree, show a node, edit it and read the result back from the tree. LiveEditTest
 * adds a data folder and a clock that moves forward in ticks.
 */
#include "apps/setuped/liveeditlink.h"
#include "apps/setuped/nodepage.h"
#include "apps/setuped/propertyedits.h"
#include "apps/setuped/propertyrules.h"
#include "apps/setuped/recorddisplay.h"
#include "platform/zvpath.h"
#include "shared/link/devicetypes.h"
#include "shared/link/gfxeditfiles.h"
#include "tests/setuped/treefixture.h"
#include "tests/support/testdatadir.h"

#include <QFile>

#include <cstring>

using namespace Qt::StringLiterals;
namespace rules = propertyrules;
namespace rd = recorddisplay;
using Axis = PropertyEdits::Axis;
using std::chrono::milliseconds;

namespace {

// Typed whole numbers are stored times ten in 16 bits: 12 gives 120, and 12345 is capped at 65530,
// the largest multiple of ten that fits. Negative numbers and text that is no number give 0.
TEST(PropertyRules, DistanceIsStoredInTenthsAndShownAsTyped) {
    const std::vector<std::pair<QString, uint16_t>> cases{{u"12"_s, 120},     {u"0"_s, 0},
                                                          {u"abc"_s, 0},      {u"-5"_s, 0},
                                                          {u"6553"_s, 65530}, {u"12345"_s, 65530}};
    for (const auto& [typed, stored] : cases) {
        EXPECT_EQ(rules::distanceentry(typed), stored) << typed.toStdString();
        // The way back is checked for a plain number, as a capped or rejected text could not come
        // back as typed.
        if (typed == u"12"_s) {
            EXPECT_EQ(rules::distancetext(stored), typed);
        }
    }
}

// The cut goes towards zero, not to the nearest quarter: 89 and -45 both give 0. A full 360
// returns to 0. Negative turns are not taken modulo 360, since -180 lands on 270 just as -90 does.
TEST(PropertyRules, RotationSnapsToQuarterTurns) {
    const std::vector<std::pair<int, int>> cases{{100, 90},   {360, 0},   {-90, 270}, {-45, 0},
                                                 {-180, 270}, {270, 270}, {89, 0}};
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(rules::snaprotation(typed), stored) << typed;
}

// A step beyond 100 in either direction becomes plus 100, while a small negative step keeps its
// sign; unreadable text gives 1. A lone minus is no integer, so a user can begin a negative number
// without a value being stored.
TEST(PropertyRules, StepAndCoordinateLimits) {
    EXPECT_EQ(rules::stepentry(u"200"_s), 100);
    EXPECT_EQ(rules::stepentry(u"-200"_s), 100);
    EXPECT_EQ(rules::stepentry(u"-5"_s), -5);
    EXPECT_EQ(rules::stepentry(u"x"_s), 1);
    EXPECT_EQ(rules::clampcoordinate(-1200), -1000);
    EXPECT_EQ(rules::clampcoordinate(1001), 1000);
    EXPECT_FALSE(rules::integer(u"-"_s));
    EXPECT_FALSE(rules::integer(u""_s));
}

// The sum is held within the range, before the edit's own rule sees it: 995 + 10 stops at 1000,
// and 270 + 90 stays 360 here, which snaprotation would later turn into 0. Text that is no number
// counts as 0, so "abc" plus 5 gives 5.
TEST(PropertyRules, UpDownMovesTheEditsNumberWithinItsRange) {
    struct Case {
        const char* text;
        int increment;
        rules::UpDownRange range;
        int entered;
    };
    const std::array<Case, 6> cases{{
        {"995", 10, rules::coordinateRange, 1000},
        {"-995", -10, rules::coordinateRange, -1000},
        {"abc", 5, rules::coordinateRange, 5},
        {"7", 0, rules::coordinateRange, 7},
        {"270", 90, rules::rotationRange, 360},
        {"0", -90, rules::rotationRange, -90},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(rules::updownentry(QString::fromLatin1(c.text), c.increment, c.range), c.entered)
            << c.text << " " << c.increment;
}

TEST(PropertyRules, OutputsAtParentAndAddresses) {
    EXPECT_EQ(rules::outputsatparent(12), 2);
    EXPECT_EQ(rules::outputsatparent(13), 3);
    EXPECT_EQ(rules::outputsatparent(10), 0);
    EXPECT_EQ(rules::outputsatparent(4), 0);
    EXPECT_EQ(rules::outputsatparent(48), 16);
    // The present address lends its top bit to the new one: 0x83 has it set, so a typed 5 becomes
    // 0x85. Numbers out of range and non-numbers give no address.
    EXPECT_EQ(rules::addressentry(u"5"_s, 0x83), 0x85);
    EXPECT_FALSE(rules::addressentry(u"121"_s, 3));
    EXPECT_FALSE(rules::addressentry(u"abc"_s, 3));
}

TEST(PropertyRules, OutputsAtParentAreTheDeviceTypesOwn) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code <= 255; ++code)
        EXPECT_EQ(rules::outputsatparent(static_cast<uint8_t>(code)),
                  devicetypes::outputs(static_cast<uint8_t>(code)))
            << code;
}

TEST(RecordDisplay, CodedFieldsSelectTheirEntries) {
    EXPECT_EQ(rd::digitsentry(0), 6);
    EXPECT_EQ(rd::digitsentry(3), 2);
    // Nibbles of 0 to 9 read as the number itself; the A in 0x12A4 is no decimal digit, so that
    // value comes out as six hex digits.
    EXPECT_EQ(rd::bcdtext(0x1234), u"1234"_s);
    EXPECT_EQ(rd::bcdtext(0x12A4), u"0012A4"_s);
    EXPECT_EQ(rd::sendrfidentry(3), 5);
    EXPECT_EQ(rd::sendrfidentry(17), 3);
    EXPECT_EQ(rd::umlgrundentry(64), 1);
    EXPECT_EQ(rd::aksentry(0x06), 3);
    EXPECT_EQ(rd::dialentry(37), 4);
    EXPECT_EQ(rd::dialentry(5), 8);
    EXPECT_EQ(rd::listentry(9, 6, 6), 6);
    EXPECT_EQ(rd::motortype(16), u"S-Delay"_s);
    // Red sits in the lowest byte of a colour. A value without a name is shown as eight hex digits
    // after a dollar sign.
    EXPECT_EQ(rd::colourname(0x0000FF), u"clRed"_s);
    EXPECT_EQ(rd::colourname(0x00123456), u"$00123456"_s);
    EXPECT_EQ(rd::tenthstext(25), u"2.5"_s);
}

TEST(NodePage, PagesFollowTheTypeAndTheGraphicsPageStays) {
    EXPECT_EQ(nodepage::showpage(3).page, nodepage::CentralControl);
    EXPECT_EQ(nodepage::showpage(12).page, nodepage::Diverter);
    EXPECT_EQ(nodepage::showpage(20).page, nodepage::Station);
    EXPECT_EQ(nodepage::showpage(0).page, nodepage::Graphics);
    EXPECT_TRUE(nodepage::showpage(1).listEnabled);
    EXPECT_FALSE(nodepage::showpage(4).listEnabled);
    // The same request, 5, ends on the graphics page for a station but on its own page for a
    // central control.
    EXPECT_EQ(nodepage::pagechange(5, nodepage::CentralControl).page, nodepage::CentralControl);
    EXPECT_EQ(nodepage::pagechange(5, nodepage::Station).page, nodepage::Graphics);
    EXPECT_FALSE(nodepage::pagechange(2, nodepage::Station).graphicsStays);
    EXPECT_EQ(nodepage::openpage(nodepage::Station, true), nodepage::Graphics);
    EXPECT_EQ(nodepage::openpage(nodepage::CentralControl, true), nodepage::CentralControl);
}

// A plant of CC1 with zone 1, a two-way diverter W1 (address 129) and station S3 on its
// output 0, and building 1.
class PropertyEditsTest : public TreeFixture {
  protected:
    // The plant grows from the top down, as adddevice needs the place below the parent. The answer
    // is queued before newbuilding runs, so that its question finds one.
    void SetUp() override {
        cc = addcc(1);
        zone = addzone(cc, 1);
        diverter = adddevice(tree.children(zone).front(), 12, 1);
        station = adddevice(nc(diverter), 20, 3);
        dialogs.answer({"1"});
        building = tree.newbuilding().value();
    }
    bool show(SlotIndex s) { return edits.show(tree.getdevice(slotnumber(s))); }

    SlotIndex cc{}, zone{}, diverter{}, station{}, building{};
    // tree and dialogs belong to the base class, so they exist before edits is built on them.
    PropertyEdits edits{tree, dialogs};
};

// 125 is not a multiple of ten and is shown as 12. If showing the node stored the text back, the
// distance would drop to 120, which the first check would catch.
TEST_F(PropertyEditsTest, ShowingANodeTwiceChangesNothing) {
    CachedDevice d = tree.getdevice(slotnumber(station));
    d.record.dist = 125;
    ASSERT_TRUE(tree.storedevice(d));
    ASSERT_TRUE(show(station));
    ASSERT_TRUE(show(station));
    EXPECT_EQ(record(station).dist, 125);
    EXPECT_EQ(rules::distancetext(record(station).dist), u"12"_s);
}

// The argument is an entry of the type list, not a type code: entry 7 stands for type 21. A
// refused entry leaves the stored type as it was, and a zone refuses even an entry that a station
// accepts.
TEST_F(PropertyEditsTest, TypeChangeOnlyForPlaceholdersDivertersAndStations) {
    ASSERT_TRUE(show(station));
    EXPECT_FALSE(edits.changetype(0));
    EXPECT_FALSE(edits.changetype(1));
    EXPECT_EQ(record(station).typ, 20);
    EXPECT_TRUE(edits.changetype(7)); // type 21
    EXPECT_EQ(record(station).typ, 21);
    // The editor holds its own copy of the device, which has to follow the tree, or a later edit
    // would start from the old type.
    EXPECT_EQ(edits.device().record.typ, 21);
    ASSERT_TRUE(show(zone));
    EXPECT_FALSE(edits.changetype(7));
    EXPECT_EQ(record(zone).typ, 4);
}

TEST_F(PropertyEditsTest, DeviceNumberKeepsTheDiverterBitAndRefusesClashes) {
    ASSERT_TRUE(show(diverter));
    dialogs.answer({"5"});
    EXPECT_TRUE(edits.changedevnr());
    // The diverter had address 129, which is 128 + 1; the typed 5 gives 128 + 5 = 133.
    EXPECT_EQ(record(diverter).devnr, makeDeviceId(1, 133));
    EXPECT_EQ(dialogs.defaults.back(), u"129"_s);
    // The station below now hangs on the new number.
    EXPECT_EQ(record(station).devbefore, 133);
    ASSERT_TRUE(show(station));
    // Out of range, not a number, and the number the station already has.
    for (const char* refused : {"121", "abc", "3"}) {
        dialogs.answer({refused});
        EXPECT_FALSE(edits.changedevnr()) << refused;
    }
    EXPECT_EQ(record(station).devnr, makeDeviceId(1, 3));
}

TEST_F(PropertyEditsTest, OutputWithinTheParentsOutputs) {
    ASSERT_TRUE(show(station));
    // The second argument is the parent's type. Type 12 has two outputs, numbered 0 and 1, so 2 is
    // refused. Type 4 has none, so even 0 is refused there and -1, no output, is stored as 255.
    EXPECT_FALSE(edits.changeoutput(2, 12));
    EXPECT_EQ(record(station).dir, 0);
    EXPECT_TRUE(edits.changeoutput(1, 12));
    EXPECT_EQ(record(station).dir, 1);
    ASSERT_TRUE(show(diverter));
    EXPECT_FALSE(edits.changeoutput(0, 4));
    EXPECT_TRUE(edits.changeoutput(-1, 4));
    EXPECT_EQ(record(diverter).dir, 255);
}

// The return value is the distance that was stored, not the one typed, so a caller can tell that
// 12345 became 65530.
TEST_F(PropertyEditsTest, DistanceIsClampedAndStoredAtOnce) {
    ASSERT_TRUE(show(station));
    EXPECT_EQ(edits.changedistance(u"12345"_s), 65530);
    EXPECT_EQ(record(station).dist, 65530);
    EXPECT_EQ(edits.changedistance(u"abc"_s), 0);
    EXPECT_EQ(record(station).dist, 0);
}

// The editor still holds the deleted station when another node is made below the diverter. A
// distance of 40 would be stored as 400, so no node in the tree may carry that value afterwards.
TEST_F(PropertyEditsTest, AnEditNeverReachesASlotThatAnotherNodeTookOver) {
    ASSERT_TRUE(show(station));
    ASSERT_TRUE(tree.deletedevice(station));
    dialogs.answer({"7"});
    ASSERT_TRUE(tree.changetype(nc(diverter), 22));
    edits.changedistance(u"40"_s);
    // Either the edit is refused or its value is not found on the type 22 node in the station's
    // old slot; both outcomes pass.
    EXPECT_FALSE(edits.setposition(Axis::X, u"5"_s) &&
                 tree.getgfx(22, slotnumber(station)).pos3dx == 5);
    for (SlotIndex s : tree.displayorder())
        EXPECT_NE(record(s).dist, 400);
}

TEST_F(PropertyEditsTest, GfxEditsStoreTheirFieldOnly) {
    ASSERT_TRUE(show(station));
    // An empty result means nothing was stored. Otherwise the result is the value after clamping
    // or snapping, as with -1200 becoming -1000.
    EXPECT_FALSE(edits.setposition(Axis::X, u"-"_s));
    EXPECT_EQ(edits.setposition(Axis::X, u"-1200"_s), -1000);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).pos3dx, -1000);
    EXPECT_EQ(edits.setrotation(Axis::Y, u"100"_s), 90);
    EXPECT_FALSE(edits.setrotation(Axis::Y, u"abc"_s));
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).drehungy, 90);
    edits.selectwaypoint(4);
    EXPECT_EQ(edits.setwaypoint(Axis::Y, u"12"_s), 12);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).wp[4].y, 12);
    // Point 10 is the tag point, so its Z value lands in tagposz.
    EXPECT_EQ(edits.setpoint(10, Axis::Z, u"7"_s), 7);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).tagposz, 7);
    // Names are cut to 30 characters.
    edits.setname(QString(40, u'n'));
    EXPECT_EQ(QString::fromUtf16(tree.getgfx(20, slotnumber(station)).gfxname), QString(30, u'n'));
    // The first argument is a bit number: setting bit 2 gives 4.
    edits.setgfxrs(2, true);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).gfxrs, 4);
}

TEST_F(PropertyEditsTest, WaypointDragReordersTheWaypoints) {
    ASSERT_TRUE(show(station));
    // X is ten times the waypoint's number, so a value shows where its waypoint came from.
    for (int n = 0; n < 16; ++n) {
        edits.selectwaypoint(n);
        edits.setwaypoint(Axis::X, QString::number(n * 10));
    }
    // An entry names the old waypoint that moves to its place: old waypoint 3 comes first with X
    // 30, and old waypoint 0 follows with X 0.
    std::array<int, 16> order{3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    edits.reorderwaypoints(order);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).wp[0].x, 30);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).wp[1].x, 0);
}

// The colour is set through the zone; a station refuses it. The building lies outside the zone and
// keeps 0. Setting the same colour again reports false, as nothing changes.
TEST_F(PropertyEditsTest, ColourOfAZoneRecoloursEveryNodeOfTheZone) {
    ASSERT_TRUE(show(station));
    EXPECT_FALSE(edits.setcolour(0x0000FF));
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).gfxfarbe, 0u);
    ASSERT_TRUE(show(zone));
    EXPECT_TRUE(edits.setcolour(0x0000FF));
    EXPECT_EQ(tree.getgfx(4, 1).gfxfarbe, 0x0000FFu);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).gfxfarbe, 0x0000FFu);
    EXPECT_EQ(tree.getgfx(12, slotnumber(diverter)).gfxfarbe, 0x0000FFu);
    EXPECT_EQ(tree.getgfx(0, slotnumber(building)).gfxfarbe, 0u);
    EXPECT_FALSE(edits.setcolour(0x0000FF));
}

class LiveEditTest : public PropertyEditsTest {
  protected:
    void SetUp() override {
        PropertyEditsTest::SetUp();
        // The link gets a plain pointer to files. Since link is declared after files, it is
        // destroyed first.
        files = std::make_unique<GfxEditFiles>(data.localDir());
        link = std::make_unique<LiveEditLink>(tree, edits, files.get(),
                                              [this](uint16_t id) { selected.push_back(id); });
    }
    // A missing file reads as empty, which the size check then reports.
    QByteArray file0() const {
        QFile f(zvpath::join(data.localDir(), u"gfxedit0.zvw"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Plays the view's side of the exchange. The write is done twice because the first one makes a
    // missing file.
    void writeview(uint16_t id) {
        GfxEditFiles view(data.localDir());
        view.writegfxedit(gfxdata{}, id, 1, 0);
        view.writegfxedit(gfxdata{}, id, 1, 0);
    }
    // Runs the link for n ticks of 100 ms.
    void ticks(int n) {
        for (int k = 0; k < n; ++k) {
            now += milliseconds(100);
            link->run(now);
        }
    }

    TestDataDir data;
    std::unique_ptr<GfxEditFiles> files;
    std::unique_ptr<LiveEditLink> link;
    std::vector<uint16_t> selected;
    milliseconds now{1000};
};

TEST_F(LiveEditTest, TheSelectedNodeIsWrittenWithIdColourAndWaypoint) {
    ASSERT_TRUE(show(zone));
    edits.setcolour(0x00FF00);
    ASSERT_TRUE(show(station));
    edits.selectwaypoint(7);
    link->start(now);
    ticks(2); // the first write makes the missing file
    const QByteArray bytes = file0();
    // Two bytes of device id, the graphics data from byte 2, and the selected waypoint in the last
    // byte, 422.
    ASSERT_EQ(bytes.size(), 423);
    uint16_t id = 0;
    std::memcpy(&id, bytes.constData(), 2);
    EXPECT_EQ(id, makeDeviceId(1, 3));
    gfxdata g{};
    std::memcpy(&g, bytes.constData() + 2, sizeof g);
    EXPECT_EQ(g.gfxfarbe, 0x00FF00u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[422]), 7);

    // A zone is written under the zone head's address, 254. One tick is enough now that the file
    // exists.
    ASSERT_TRUE(show(zone));
    ticks(1);
    std::memcpy(&id, file0().constData(), 2);
    EXPECT_EQ(id, makeDeviceId(1, 254));
}

TEST_F(LiveEditTest, ACentralControlDoesNotRewriteTheFile) {
    ASSERT_TRUE(show(station));
    link->start(now);
    ticks(2);
    const QByteArray before = file0();
    ASSERT_TRUE(show(cc));
    ticks(3);
    EXPECT_EQ(file0(), before);
}

// The selected diverter differs from the shown station. Six ticks pass without a callback, and the
// seventh reports the id once.
TEST_F(LiveEditTest, TheViewsSelectionIsFollowedOnTheSeventhTick) {
    ASSERT_TRUE(show(station));
    link->setgfxview(true);
    link->start(now);
    writeview(makeDeviceId(1, 129));
    ticks(6);
    EXPECT_TRUE(selected.empty());
    ticks(1);
    EXPECT_EQ(selected, std::vector<uint16_t>{makeDeviceId(1, 129)});
}

TEST_F(LiveEditTest, ASelectionThatChangesOrEqualsTheNodeIsNotFollowed) {
    ASSERT_TRUE(show(station));
    link->setgfxview(true);
    link->start(now);
    // The view switches between 254 and 129 after four ticks, so neither stays long enough to
    // reach the seventh tick.
    for (int round = 0; round < 4; ++round) {
        writeview(makeDeviceId(1, round % 2 ? 129 : 254));
        ticks(4);
    }
    // Ten ticks would be enough to follow a steady selection, but this id is the shown station's
    // own. With the view switched off, a different id is ignored too.
    writeview(makeDeviceId(1, 3));
    ticks(10);
    EXPECT_TRUE(selected.empty());
    link->setgfxview(false);
    writeview(makeDeviceId(1, 129));
    ticks(10);
    EXPECT_TRUE(selected.empty());
}

TEST_F(LiveEditTest, ThePushCycleWaitsForTheViewAndOffersOneNodeEverySecondTick) {
    ASSERT_TRUE(show(station));
    link->start(now);
    link->startpush(now);
    // Without a view the push stays pending instead of running out.
    ticks(5);
    EXPECT_TRUE(link->pushing());
    link->setgfxview(true);
    int inuse = 0;
    for (int n = 0; n < slotCount; ++n)
        inuse += tree.getdevice(n).extras.inuse ? 1 : 0;
    int count = 0;
    // The limit of 1000 ends the loop if the push should not finish.
    while (link->pushing() && count < 1000) {
        ticks(1);
        ++count;
    }
    // Two ticks for a slot in use and two more for the whole cycle: five such slots would take 12
    // ticks.
    EXPECT_EQ(count, 2 * inuse + 2);
    EXPECT_TRUE(link->exchanging());
}

} // namespace
