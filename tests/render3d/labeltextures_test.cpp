// What the device keeps in its context and for how long: the shared shapes once per context, the
// label textures it made itself (the striped one only once the device is selected), freed when
// the device goes or the caller replaces them; and the size a picture gets as a texture.
#include "rendertestsupport.h"

#include "shared/render3d/labelpicture.h"
#include "shared/render3d/listnames.h"
#include "shared/render3d/texturesize.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Gives each test a fresh recorder, so counts of textures and compilations start at zero. The
// devices are local to the tests and are gone before the recorder they refer to.
class LabelTextures : public ::testing::Test {
  protected:
    void SetUp() override { ensureGuiApplication(); }

    std::unique_ptr<TZVGfx300Device> made(uint8_t address, uint32_t panel = 712) {
        auto device = std::make_unique<TZVGfx300Device>(gl);
        for (int s = 0; s < 32; ++s)
            device->SetTexture(s, 700 + s, false);
        // These three calls must follow the loop, which has just given every slot a name. The
        // panel name matters to all devices of the context, because the shared panel list binds
        // it; the emptied label slots make the device create and own its labels.
        device->SetTexture(slot::panel, panel, false);
        device->SetTexture(slot::label, 0, false);
        device->SetTexture(slot::selectedLabel, 0, false);
        device->Init(deviceRecord(1, address, 20), zvZone{}, placedGfx(), counter);
        return device;
    }

    GlRecorder gl;
    uint16_t counter = 0;
};

TEST_F(LabelTextures, SharedShapesAreCompiledOncePerContextAndAgainForAnotherPanelPicture) {
    const auto first = made(1);
    const auto second = made(2);
    const auto third = made(3);
    // Three devices with the same panel picture share these lists, so each is compiled by the
    // first device and reused by the other two.
    for (uint32_t list : {glist::tube, glist::ball, glist::cube, glist::labelPlate,
                          glist::panelPicture, glist::carrier, glist::channel})
        EXPECT_EQ(gl.compilations(list), 1) << list;
    EXPECT_EQ(gl.compilations(glist::device + 0x0103), 1) << "each device has its own lists";

    // The shared panel list binds a texture by name, so a device with panel 799 cannot use the one
    // compiled for 712.
    const auto other = made(4, 799);
    EXPECT_EQ(gl.compilations(glist::panelPicture), 2);
    EXPECT_TRUE(gl.list(glist::panelPicture).contains("bindTexture 799"));

    // Clearing the recorder stands for a new context. Shapes remembered from before would not
    // exist there, so the next device has to compile them again.
    gl.clear();
    const auto afresh = made(5, 799);
    EXPECT_EQ(gl.compilations(glist::tube), 1) << "a fresh context gets them again";
}

TEST_F(LabelTextures, TheStripedLabelIsMadeWhenTheDeviceIsFirstSelected) {
    const auto device = made(1);
    // Init makes only the plain label. The striped one costs a second texture, which a device that
    // is never selected does not need.
    EXPECT_EQ(countCalls(gl.calls(), "makeTexture"), 1);
    EXPECT_NE(device->texture(slot::label), 0u);
    EXPECT_EQ(device->texture(slot::selectedLabel), 0u);

    device->setselected(true);
    EXPECT_EQ(countCalls(gl.calls(), "makeTexture"), 2);
    const uint32_t striped = device->texture(slot::selectedLabel);
    EXPECT_NE(striped, 0u);
    EXPECT_TRUE(
        gl.list(glist::label + 0x0101).contains(QStringLiteral("bindTexture %1").arg(striped)));
    device->setselected(false);
    device->setselected(true);
    EXPECT_EQ(countCalls(gl.calls(), "makeTexture"), 2) << "made once";
}

TEST_F(LabelTextures, ASelectedDeviceInitialisedAgainKeepsAStripedLabelInItsLists) {
    const auto device = made(1);
    device->setselected(true);
    // Emptying both slots while the device is selected leaves Init to supply both pictures. If it
    // made only the plain one, the label list would have no striped texture to bind.
    device->SetTexture(slot::label, 0, false);
    device->SetTexture(slot::selectedLabel, 0, false);
    device->Init(deviceRecord(1, 1, 20), zvZone{}, placedGfx(), counter);
    const uint32_t striped = device->texture(slot::selectedLabel);
    EXPECT_NE(striped, 0u);
    EXPECT_TRUE(
        gl.list(glist::label + 0x0101).contains(QStringLiteral("bindTexture %1").arg(striped)));
    EXPECT_FALSE(device->getselected());
}

TEST_F(LabelTextures, OwnLabelsAreFreedWithTheDeviceAndOthersAreNot) {
    auto device = made(1);
    device->setselected(true);
    // The names are read now because the device is gone by the time the deletions are checked.
    const uint32_t plain = device->texture(slot::label);
    const uint32_t striped = device->texture(slot::selectedLabel);
    device.reset();
    EXPECT_EQ(countCalls(gl.calls(), "deleteTexture"), 2);
    EXPECT_TRUE(gl.calls().contains(QStringLiteral("deleteTexture %1").arg(plain)));
    EXPECT_TRUE(gl.calls().contains(QStringLiteral("deleteTexture %1").arg(striped)));

    gl.clear();
    // Here both labels come from the caller. The device makes none, not even when selected, and
    // must not free them, since other devices may still bind the same names.
    auto given = std::make_unique<TZVGfx300Device>(gl);
    given->SetTexture(slot::label, 42, false);
    given->SetTexture(slot::selectedLabel, 43, false);
    given->Init(deviceRecord(1, 2, 20), zvZone{}, placedGfx(), counter);
    given->setselected(true);
    given.reset();
    EXPECT_EQ(countCalls(gl.calls(), "makeTexture"), 0);
    EXPECT_EQ(countCalls(gl.calls(), "deleteTexture"), 0) << "the caller's textures stay";
}

TEST_F(LabelTextures, ALabelTheCallerReplacesIsFreedAtOnceAndOnlyOnce) {
    auto device = made(1);
    const uint32_t first = device->texture(slot::label);
    // Setting the name already in the slot must keep both the texture and the device's ownership
    // of it; freeing it here would leave the slot naming a deleted texture.
    device->SetTexture(slot::label, first, false);
    EXPECT_EQ(countCalls(gl.calls(), "deleteTexture"), 0) << "the same name is no change";
    // Replacing an owned label frees it at once. The emptied slot then makes Init create a second
    // texture, and that one is freed by the destructor.
    device->SetTexture(slot::label, 0, false);
    EXPECT_TRUE(gl.calls().contains(QStringLiteral("deleteTexture %1").arg(first)));
    device->Init(deviceRecord(1, 1, 20), zvZone{}, placedGfx(), counter);
    const uint32_t second = device->texture(slot::label);
    EXPECT_NE(second, first);
    device.reset();
    // An exact count matters, because a name deleted twice could by then belong to another texture
    // in the same context.
    EXPECT_EQ(gl.calls().count(QStringLiteral("deleteTexture %1").arg(first)), 1);
    EXPECT_EQ(gl.calls().count(QStringLiteral("deleteTexture %1").arg(second)), 1);

    auto cleared = made(2);
    const uint32_t third = cleared->texture(slot::label);
    // After this the device owns no label, so its destructor has nothing left to free.
    cleared->SetTexture(slot::label, 0, false);
    cleared.reset();
    EXPECT_EQ(gl.calls().count(QStringLiteral("deleteTexture %1").arg(third)), 1)
        << "a cleared slot is not freed again";
}

// The plain label is made in Init and the striped one at the first selection. If the second used
// the name from setgfx, the two pictures would differ in width, since twelve characters need a
// plate twelve times as wide as one.
TEST_F(LabelTextures, AStripedLabelMadeLaterShowsTheTextOfInit) {
    gfxdata named = placedGfx();
    named.useName = 1;
    named.gfxname[0] = u'A';
    auto device = std::make_unique<TZVGfx300Device>(gl);
    device->Init(deviceRecord(1, 1, 20), zvZone{}, named, counter);
    gfxdata renamed = named;
    for (int i = 0; i < 12; ++i)
        renamed.gfxname[i] = u'W';
    device->setgfx(renamed);
    device->setselected(true);
    const QStringList made = gl.calls().filter(QStringLiteral("makeTexture"));
    // One entry is the plain label from Init, the other the striped one from setselected. The text
    // after the second blank is the size, so the texture names, which differ, stay out of the
    // comparison.
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].section(u' ', 2), made[1].section(u' ', 2)) << "the same picture size";
}

// The name must fit the gfxname field, as copy_n checks no bounds and writes no terminator.
gfxdata namedGfx(const QString& name, uint32_t colour) {
    gfxdata g = placedGfx();
    g.useName = 1;
    g.gfxfarbe = colour;
    std::copy_n(name.utf16(), name.size(), g.gfxname);
    return g;
}

// A label's picture holds the pixels its plate shows and no more: the plate's proportions at 64
// rows, one byte a pixel, whatever the length of the name.
TEST_F(LabelTextures, ALabelPictureHasItsPlatesProportionsAndOneBytePerPixel) {
    // One plate unit is 128 pixels wide at 64 rows, and the width goes down to a power of two.
    // "Lab" has 3 * 0.125 = 0.375 units, or 48 pixels, and gets 32. Twenty characters have 2.5
    // units, or 320 pixels, and get 256; twenty-eight have 448 pixels and also get 256.
    const struct {
        const char16_t* name;
        QSize size;
    } cases[] = {{u"", QSize(128, 64)}, // the label of its address, one plate unit
                 {u"Lab", QSize(32, 64)},
                 {u"Surgery 1.3 Room 104", QSize(256, 64)},
                 {u"Intensive Care 10.6 Room 199", QSize(256, 64)}};
    for (const auto& c : cases) {
        gl.clear();
        const QString name = QString::fromUtf16(c.name);
        gfxdata g = name.isEmpty() ? placedGfx() : namedGfx(name, 0);
        TZVGfx300Device device(gl);
        device.Init(deviceRecord(1, 1, 20), zvZone{}, g, counter);
        const QStringList made = gl.calls().filter(QStringLiteral("makeTexture"));
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made[0].section(u' ', 2),
                  QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()))
            << name.toStdString();
    }
    // 2.5 is the plate width for the 20 characters of this name.
    const QImage picture = labelPicture(QStringLiteral("Surgery 1.3 Room 104"), 2.5, true);
    EXPECT_EQ(picture.format(), QImage::Format_Grayscale8);
    EXPECT_LE(picture.sizeInBytes(), 256 * 64);
}

// The plate takes the device colour; its text is drawn in black or white, whichever stands out
// more, so that black plates (the colour a new device gets) read as well as light ones.
TEST_F(LabelTextures, TheLabelTextStandsOutFromThePlateColour) {
    // Red is in the lowest byte. 0x000000C0 is a red and gets white text, while 0x0000C000 is a
    // green of the same strength and gets black, because green looks brighter.
    const struct {
        uint32_t colour; // 0x00BBGGRR
        const char* text;
    } cases[] = {{0x00000000, "1 1 1 1"}, {0x00FFFFFF, "0 0 0 1"}, {0x00CCCCFF, "0 0 0 1"},
                 {0x00800000, "1 1 1 1"}, {0x0000C000, "0 0 0 1"}, {0x000000C0, "1 1 1 1"},
                 {0x00C08040, "0 0 0 1"}, {0x0000FFFF, "0 0 0 1"}};
    for (const auto& c : cases) {
        gl.clear();
        TZVGfx300Device device(gl);
        device.Init(deviceRecord(1, 1, 20), zvZone{}, namedGfx(QStringLiteral("Ward"), c.colour),
                    counter);
        const QStringList label = gl.list(glist::label + 0x0101);
        const GlColour plate = makeglcolor(c.colour);
        // The order matters: the picture is bound, the plate colour set and the text colour given
        // to the blend before the plate is drawn by list 90. Switching back to modulate afterwards
        // keeps the text colour out of whatever textured part is drawn next.
        EXPECT_TRUE(containsInOrder(
            label, {QStringLiteral("bindTexture %1").arg(device.texture(slot::label)),
                    QStringLiteral("color ") + glNumber(plate[0]) + u' ' + glNumber(plate[1]) +
                        u' ' + glNumber(plate[2]) + QStringLiteral(" 1"),
                    QStringLiteral("textureBlend ") + QString::fromLatin1(c.text),
                    QStringLiteral("callList 90"), QStringLiteral("textureModulate")}))
            << std::hex << c.colour << ": " << label.join(u'|').toStdString();
    }
}

TEST(LabelTextColour, BlackOrWhiteWhicheverContrastsMore) {
    EXPECT_EQ(labelTextColour({0, 0, 0, 1}), (GlColour{1, 1, 1, 1}));
    EXPECT_EQ(labelTextColour({1, 1, 1, 1}), (GlColour{0, 0, 0, 1}));
    // The greys 0.4 and 0.6 enclose the point where the choice changes from white text to black.
    EXPECT_EQ(labelTextColour({0.4, 0.4, 0.4, 1}), (GlColour{1, 1, 1, 1}));
    EXPECT_EQ(labelTextColour({0.6, 0.6, 0.6, 1}), (GlColour{0, 0, 0, 1}));
    EXPECT_EQ(labelTextColour({0, 0, 1, 1}), (GlColour{1, 1, 1, 1})) << "pure blue is dark";
    EXPECT_EQ(labelTextColour({1, 1, 0, 1}), (GlColour{0, 0, 0, 1})) << "yellow is light";
}

TEST(TextureSize, SidesFitPowersOfTwoAsGluFitsThem) {
    // A value halfway between two powers goes up: 96 lies between 64 and 128 and gives 128, while
    // 95 gives 64. 0 gives 1, so a side is never zero.
    const struct {
        int value;
        int power;
    } cases[] = {{0, 1},   {1, 1},   {2, 2},    {3, 4},     {5, 4},     {6, 8},       {7, 8},
                 {64, 64}, {95, 64}, {96, 128}, {150, 128}, {192, 256}, {1100, 1024}, {1536, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(nearestPowerOfTwo(c.value), c.power) << c.value;
    // Each side is fitted by itself: 1100 goes to 1024 and 150 to 128.
    EXPECT_EQ(textureSize(QSize(1100, 150), 16384), QSize(1024, 128));
    // 6000 fits 4096 and 150 fits 128. As 4096 exceeds the limit of 2048, both sides are halved
    // once, giving 2048 by 64.
    EXPECT_EQ(textureSize(QSize(6000, 150), 2048), QSize(2048, 64)) << "halved together";
    // A side equal to the limit is allowed and is not halved.
    EXPECT_EQ(textureSize(QSize(64, 64), 64), QSize(64, 64));
}

} // namespace
