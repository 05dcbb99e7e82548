/*
 * Checks the display lists a TZVGfx300Device compiles, along with its id, position, texture slots
 * and label plate. The fixture's made fills the texture slots and then calls Init, which compiles
 * the lists into a GlRecorder. Tests read a list back by number, a base for the kind of part plus
 * the device id. Changes such as setselected recompile lists, so those tests compare the content
 * before and after. A counter shared by the devices of one test places those that have no position
 * of their own.
 */
#include "rendertestsupport.h"

#include "shared/render3d/bmptexture.h"
#include "shared/render3d/listnames.h"

#include <gtest/gtest.h>

namespace {

class DeviceLists : public ::testing::Test {
  protected:
    void SetUp() override { ensureGuiApplication(); }

    // The slots must be filled before Init, because the lists it compiles name the textures they
    // bind.
    std::unique_ptr<TZVGfx300Device> made(const zvdevice& d, const gfxdata& g,
                                          const zvZone& z = zvZone{}) {
        auto device = std::make_unique<TZVGfx300Device>(gl);
        // Each slot gets the name 700 plus its index, so "bindTexture 715" in an expected list
        // means slot 15. The two label slots are emptied afterwards, which leaves it to the device
        // to make those pictures.
        for (int s = 0; s < 32; ++s)
            device->SetTexture(s, 700 + s, false);
        device->SetTexture(slot::label, 0, false);
        device->SetTexture(slot::selectedLabel, 0, false);
        device->Init(d, z, g, counter);
        return device;
    }

    GlRecorder gl;
    uint16_t counter = 0;
};

TEST_F(DeviceLists, MakedevlistCompilesPartsFirstAndTheWholeDeviceLast) {
    const auto device = made(deviceRecord(1, 5, 20), placedGfx());
    // Zone 1 in the high byte and address 5 in the low byte give 0x0105, which is 261. The
    // device's own list is therefore 100261, and its parts are 200261 to 600261.
    const uint32_t id = 0x0105;
    const QStringList order = listCompilations(gl.calls());
    // Only the last six compilations are compared, because the shared shapes are compiled in the
    // same context before them.
    const QStringList tail = order.mid(order.size() - 6);
    EXPECT_EQ(tail, QStringList({QString::number(600000 + id), QString::number(500000 + id),
                                 QString::number(400000 + id), QString::number(200000 + id),
                                 QString::number(300000 + id), QString::number(100000 + id)}));
    // The label list 600261 is not called here, because the housing list 500261 already calls it.
    EXPECT_EQ(gl.list(100000 + id),
              QStringList({"enable lighting", "callList 200261", "callList 400261",
                           "callList 500261", "callList 300261"}));
}

TEST_F(DeviceLists, ObjposTranslatesThenTurnsAboutXYZInThisOrder) {
    gfxdata g = placedGfx();
    // Three different angles make an exchanged axis visible. Turns about different axes do not
    // commute, so another order would leave the device facing another way.
    g.drehungx = 90;
    g.drehungy = 180;
    g.drehungz = 270;
    made(deviceRecord(1, 5, 20), g);
    const QStringList housing = gl.list(500261);
    ASSERT_GE(housing.size(), 5);
    EXPECT_EQ(housing.mid(0, 5), QStringList({"loadIdentity", "translate 1 2 3", "rotate 90 1 0 0",
                                              "rotate 180 0 1 0", "rotate 270 0 0 1"}));
}

// One part list of one device type: listBase chooses the part, and expected holds entries that
// must appear in this order.
struct TypeCase {
    const char* name;
    uint8_t typ;
    uint32_t listBase;
    QStringList expected;
};

class DeviceTypeLists : public DeviceLists, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(DeviceTypeLists, ListHoldsTheTypesParts) {
    const TypeCase& c = GetParam();
    const auto device = made(deviceRecord(1, 5, c.typ), placedGfx(), zoneRecord(1, 7));
    // A zone takes address 254 from its zone record, giving 0x01FE, while the other types keep
    // address 5 from the device record.
    const uint16_t id = c.typ == 4 ? 0x01FE : 0x0105;
    const QStringList list = gl.list(c.listBase + id);
    EXPECT_TRUE(containsInOrder(list, c.expected)) << list.join(u'\n').toStdString();
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, DeviceTypeLists,
    ::testing::Values(
        // A wall station: wall panel, ball, cone down to -0.1, basket under it.
        TypeCase{"StationHousing",
                 20,
                 glist::housing,
                 {"callList 600261", "translate -0.35 -0.06 0", "scale 0.3 0.02 0.2",
                  "callList 100", "color 0.6 0.4 0.2 1", "callList 40", "translate 0 0 -0.1",
                  "callList 31", "translate -0.15 -0.08 -0.5", "scale 1 1 1", "callList 300"}},
        // Its front: panel picture on a status plate, plate in grey with no status set.
        TypeCase{"StationFront",
                 20,
                 glist::front,
                 {"translate -0.35 -0.14 0", "translate 0.25 0.1 0.1", "callList 95",
                  "color 0.6 0.6 0.6 1", "vertex 0 0.1 0", "vertex 0.3 0.1 0.2"}},
        // A 3X diverter: box, ball, stub and three outlets; the flap at rest points to outlet 0.
        TypeCase{"DiverterHousing",
                 13,
                 glist::housing,
                 {"translate -0.15 -0.05 -0.45", "scale 0.3 0.2 0.4", "callList 100", "callList 40",
                  "translate 0 0 -0.1", "translate -0.1 0 -0.5", "translate 0.1 0 -0.5",
                  "translate 0 0.1 -0.5"}},
        TypeCase{"DiverterFlap",
                 13,
                 glist::moving,
                 {"translate 0 0 -0.1", "rotate 180 0 1 0", "rotate 0 0 0 1", "callList 201"}},
        // A zone: the state plate's box, then everything of its blower; its front binds the
        // blower picture of mode 0 (slot 15) and the word of state 0 (slot 20).
        TypeCase{"ZoneHousing",
                 4,
                 glist::housing,
                 {"translate 0.1 0 0", "scale 0.3 0.1 0.2", "callList 100", "translate 0 0 -0.5",
                  "scale 2 2 0.25", "callList 30", "translate 0 0 -0.5", "scale 5 2 5"}},
        TypeCase{"ZoneFront",
                 4,
                 glist::front,
                 {"color 0.7 0.7 0.7 1", "bindTexture 715", "vertex -0.1 0.06 -0.25",
                  "color 1 1 0 1", "bindTexture 720", "vertex 0.1 0.1 0"}},
        // A carousel: 16 pairs of posts, a status post in front, 16 ring tubes moving.
        TypeCase{"CarouselFront",
                 38,
                 glist::front,
                 {"color 0.5 0.5 0.5 1", "translate 0 0 -0.5", "scale 0.7 0.7 0.6", "callList 30"}},
        TypeCase{"CarouselRing",
                 38,
                 glist::moving,
                 {"color 0 0.7 0.7 0.2", "translate 0 0.3 -0.35", "scale 1 1 0.3",
                  "translate -0.1 0.3 -0.35"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceLists, CarouselHousingHasSixteenPairsOfPosts) {
    made(deviceRecord(1, 5, 38), placedGfx());
    // Each post is one call of the shared tube, so 16 pairs make 32 calls in the housing, and the
    // moving ring has 16 tubes of its own.
    EXPECT_EQ(countCalls(gl.list(500261), "callList 30"), 32);
    EXPECT_EQ(countCalls(gl.list(200261), "callList 30"), 16);
}

TEST_F(DeviceLists, DevicesWithoutPositionLineUpHalfAUnitApart) {
    gfxdata unplaced = placedGfx();
    // With exist3d at 0 the coordinates in the record are ignored and the device takes the next
    // place in the row.
    unplaced.exist3d = 0;
    const auto first = made(deviceRecord(1, 5, 20), unplaced);
    const auto placed = made(deviceRecord(1, 6, 20), placedGfx());
    const auto second = made(deviceRecord(1, 7, 20), unplaced);
    // Only devices without a position advance the counter. The first stands at 1 * 0.5 = 0.5 and
    // the second at 2 * 0.5 = 1.0; the placed one between them uses up no place, and its x of 1.0
    // comes from its own record.
    EXPECT_EQ(counter, 2);
    EXPECT_DOUBLE_EQ(first->getpos().x, 0.5);
    EXPECT_DOUBLE_EQ(first->getpos().y, 1.0);
    EXPECT_DOUBLE_EQ(first->getpos().z, 1.0);
    EXPECT_DOUBLE_EQ(placed->getpos().x, 1.0);
    EXPECT_DOUBLE_EQ(second->getpos().x, 1.0);
    EXPECT_DOUBLE_EQ(second->getpos().z, 1.0);
}

TEST_F(DeviceLists, PlaceholderHasIdZeroUntilInit) {
    TZVGfx300Device placeholder(gl);
    EXPECT_FALSE(placeholder.initialised());
    EXPECT_EQ(placeholder.readdev().devnr, 0);
    placeholder.Init(deviceRecord(1, 5, 20), zvZone{}, placedGfx(), counter);
    EXPECT_TRUE(placeholder.initialised());
    EXPECT_EQ(placeholder.readdev().devnr, 0x0105);
}

TEST(BmpTexture, NeverReplacesATextureAndRefusesNoPicture) {
    GlRecorder gl;
    uint32_t texture = 0;
    EXPECT_FALSE(makebmptexture(gl, QImage(), texture));
    EXPECT_EQ(texture, 0u);
    // A picture is turned into a texture only while the variable is 0. The second call finds a
    // name there, returns false and leaves it alone, so a loaded texture is not lost by
    // overwriting its name.
    EXPECT_TRUE(makebmptexture(gl, QImage(4, 4, QImage::Format_RGB888), texture));
    const uint32_t made = texture;
    EXPECT_NE(made, 0u);
    EXPECT_FALSE(makebmptexture(gl, QImage(4, 4, QImage::Format_RGB888), texture));
    EXPECT_EQ(texture, made);
    EXPECT_EQ(countCalls(gl.calls(), "makeTexture"), 1);
}

TEST_F(DeviceLists, ZoneTakesItsIdAndTypeFromTheZoneRecord) {
    // The device record carries zone 0 and address 0, so the id 0x03FE can only come from zone 3
    // of the zone record and the fixed address 254. Both status records must carry the same id.
    const auto zone = made(deviceRecord(0, 0, 4), placedGfx(), zoneRecord(3, 7));
    EXPECT_EQ(zone->readdev().devnr, 0x03FE);
    EXPECT_EQ(zone->gettyp(), 4);
    EXPECT_EQ(zone->getstatus().id, 0x03FE);
    EXPECT_EQ(zone->getstatus2().id, 0x03FE);
}

TEST_F(DeviceLists, TextureIndexOutsideTheTableWritesSlotZero) {
    TZVGfx300Device device(gl);
    // 32 is one past the last slot and -1 lies before the first. Two different names show that
    // each call reached slot 0.
    device.SetTexture(32, 55, false);
    EXPECT_EQ(device.texture(0), 55u);
    device.SetTexture(-1, 56, false);
    EXPECT_EQ(device.texture(0), 56u);
}

TEST_F(DeviceLists, LabelPicturesAreMadeOnlyForEmptySlots) {
    gl.clear();
    TZVGfx300Device device(gl);
    // The caller supplies the selected label and leaves the plain one empty, so Init makes exactly
    // one texture and the later selection makes none.
    device.SetTexture(slot::selectedLabel, 42, false);
    device.Init(deviceRecord(1, 5, 20), zvZone{}, placedGfx(), counter);
    EXPECT_NE(device.texture(slot::label), 0u);
    EXPECT_EQ(countCalls(gl.calls(), "makeTexture"), 1);
    device.setselected(true);
    EXPECT_EQ(device.texture(slot::selectedLabel), 42u);
    EXPECT_EQ(countCalls(gl.calls(), "makeTexture"), 1);
}

TEST_F(DeviceLists, SelectingTwiceRebuildsOnceAndSwapsTheLabelPicture) {
    const auto device = made(deviceRecord(1, 5, 20), placedGfx());
    // Init has already compiled this list, so the test counts from here. The second call with the
    // same value changes nothing and must not compile again.
    const int before = gl.compilations(100261);
    device->setselected(true);
    device->setselected(true);
    EXPECT_EQ(gl.compilations(100261), before + 1);
    EXPECT_TRUE(gl.list(600261).contains(
        QStringLiteral("bindTexture %1").arg(device->texture(slot::selectedLabel))));
    device->setselected(false);
    EXPECT_TRUE(gl.list(600261).contains(
        QStringLiteral("bindTexture %1").arg(device->texture(slot::label))));
}

// The extra turn exists only in the front list compiled while the device is selected, so
// deselecting must compile that list again to remove it.
TEST_F(DeviceLists, WallCabinetFrontTurnsWhileSelected) {
    const auto device = made(deviceRecord(1, 5, 43), placedGfx());
    EXPECT_FALSE(gl.list(400261).contains("rotate -90 0 0 1"));
    device->setselected(true);
    EXPECT_TRUE(gl.list(400261).contains("rotate -90 0 0 1"));
    device->setselected(false);
    EXPECT_FALSE(gl.list(400261).contains("rotate -90 0 0 1"));
}

TEST_F(DeviceLists, TubeStationWithoutErrorHasAnEmptyFront) {
    made(deviceRecord(1, 5, 39), placedGfx());
    const QStringList front = gl.list(400261);
    EXPECT_EQ(countCalls(front, "vertex"), 0);
    EXPECT_EQ(countCalls(front, "callList"), 0);
}

// A plate is 0.125 units wide per character, and 1 unit when the device shows its address instead
// of a name. An empty name that is in use gives 0.001 and not 0, since a scale of zero would make
// the matrix singular.
TEST_F(DeviceLists, LabelPlateWidthFollowsTheName) {
    struct Case {
        const char16_t* name;
        uint8_t useName;
        const char* scale;
    };
    for (const Case& c : {Case{u"", 0, "scale 1 1 1"}, Case{u"A", 1, "scale 0.125 1 1"},
                          Case{u"", 1, "scale 0.001 1 1"}}) {
        gfxdata g = placedGfx();
        g.useName = c.useName;
        // No terminator is copied, so the name ends where the rest of the field is already zero.
        std::copy(c.name, c.name + std::char_traits<char16_t>::length(c.name), g.gfxname);
        made(deviceRecord(1, 5, 20), g);
        EXPECT_TRUE(gl.list(600261).contains(c.scale)) << c.scale;
    }
}

TEST_F(DeviceLists, UnterminatedNameFromALiveEditRecordIsCutAtItsField) {
    gfxdata g = placedGfx();
    g.useName = 1;
    // Filling the whole field leaves no terminator. The 30 characters it holds give a width of 30
    // * 0.125 = 3.75, and the pick box grows by the same factor.
    std::fill(std::begin(g.gfxname), std::end(g.gfxname), u'X');
    g.spare418[0] = 'Y'; // bytes past the field must not lengthen the name
    const auto device = made(deviceRecord(1, 5, 20), g);
    EXPECT_TRUE(gl.list(600261).contains("scale 3.75 1 1"));
    EXPECT_DOUBLE_EQ(device->pickbox().maximum.x - device->pickbox().minimum.x, 0.4 * 3.75);
}

TEST_F(DeviceLists, HandEditedHugeBuildingDrawsAtMostTheEditorsGrid) {
    gfxdata g = placedGfx();
    g.groessex = 20000; // 2000 units, ten times what the editor allows
    g.groessey = -5;
    made(deviceRecord(0, 3, 0), g);
    // Zone 0 and address 3 give the id 3, hence list 500003.
    const QStringList housing = gl.list(500003);
    // 100 lines across x (0 to 99 units) at two vertices each; none along y for a negative size.
    EXPECT_EQ(countCalls(housing, "vertex"), 200);
    // Sizes are stored in tenths. The -5 goes through as -0.5 although it yields no grid lines,
    // while 20000 would be 2000 units and is held to 100.
    EXPECT_TRUE(housing.contains("scale 100 -0.5 0"));
}

TEST_F(DeviceLists, BuildingShowsItsFloorPictureOnlyWhenLoadedWantedAndChosen) {
    gfxdata g = placedGfx();
    g.groessex = 20;
    g.groessey = 10;
    // This is the wish stored in the record. The picture also needs a texture set with true as the
    // last argument and setusefloorpic(true); take away one of the three and it is not bound.
    g.useBMP = 1;
    const auto device = made(deviceRecord(0, 3, 0), g);
    device->setusefloorpic(true);
    // The slot already has a name from made, but it was set with false, and a name alone does not
    // count as a loaded picture.
    EXPECT_FALSE(gl.list(500003).contains("bindTexture 731"));
    device->SetTexture(slot::floorPicture, 731, true);
    device->setusefloorpic(true);
    EXPECT_TRUE(gl.list(500003).contains("bindTexture 731"));
    device->setusefloorpic(false);
    EXPECT_FALSE(gl.list(500003).contains("bindTexture 731"));
}

} // namespace
