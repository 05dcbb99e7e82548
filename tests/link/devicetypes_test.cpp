/*
 * Checks the functions that describe a device type: its outputs, its picture, its list entry and
 * the address made from a typed number. The tables hold fixed cases and put the case into the
 * failure message. Two tests run through all 256 codes and compare the functions with each other,
 * so a type changed in one lookup alone shows up there.
 */
#include "shared/link/devicetypes.h"

#include <gtest/gtest.h>

#include <map>

using namespace devicetypes;

namespace {

struct OutputCase {
    uint8_t typ;
    uint8_t devbefore;
    int children;
    int capacity;
    int placeholders;
};

// Placeholders fill the outputs the children leave over, down to none: type 48 with 5 children
// gives 16 - 5 = 11, with 20 children 0. root and centralControl have room for children yet get no
// placeholders. For 35 and 39 the capacity hangs on devbefore: 1 after 254, but 0 after 7 or 131.
TEST(DeviceTypes, OutputsAndPlaceholdersOfEachKind) {
    const OutputCase cases[] = {
        {root, 0, 0, 255, 0},
        {centralControl, 0, 0, 16, 0},
        {zone, 0, 0, 1, 1},
        {zone, 0, 1, 1, 0},
        {blower, 254, 0, 1, 1},
        {23, 5, 0, 1, 1},
        {41, 5, 1, 1, 0},
        {35, 254, 0, 1, 1},
        {35, 7, 0, 0, 0},
        {39, 254, 0, 1, 1},
        {39, 131, 0, 0, 0},
        {twoWayDiverter, 254, 0, 2, 2},
        {twoWayDiverter, 254, 1, 2, 1},
        {twoWayDiverter, 254, 3, 2, 0},
        {threeWayDiverter, 1, 0, 3, 3},
        {threeWayDiverter, 1, 2, 3, 1},
        {38, 1, 0, 16, 16},
        {48, 1, 5, 16, 11},
        {48, 1, 20, 16, 0},
        {building, 0, 0, 0, 0},
        {placeholder, 0, 0, 0, 0},
        {10, 1, 0, 0, 0},
        {11, 1, 0, 0, 0},
        {20, 1, 0, 0, 0},
        {31, 1, 0, 0, 0},
        {50, 1, 0, 0, 0},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "typ " << int(c.typ) << " devbefore " << int(c.devbefore)
                                        << " children " << c.children);
        EXPECT_EQ(capacity(c.typ, c.devbefore), c.capacity);
        EXPECT_EQ(placeholderstoadd(c.typ, c.devbefore, c.children), c.placeholders);
    }
}

TEST(DeviceTypes, PicturesOfTheTypesAndBack) {
    const std::pair<uint8_t, int> pictures[] = {
        {0, 0},   {1, 1},   {2, 2},   {5, 5},   {10, 6},  {13, 9},  {20, 10}, {26, 16}, {45, 17},
        {27, 18}, {31, 22}, {44, 35}, {46, 36}, {48, 37}, {47, 38}, {49, 39}, {50, 40},
    };
    for (const auto& [typ, image] : pictures) {
        SCOPED_TRACE(int(typ));
        EXPECT_EQ(typeimage(typ), image);
        EXPECT_EQ(imagetype(image), typ);
    }
    for (uint8_t unknown : {6, 9, 14, 19, 51, 255})
        EXPECT_EQ(typeimage(unknown), 0) << int(unknown);
    // Both ends just outside the range: -1, and imageCount itself, which is no valid picture
    // number.
    EXPECT_EQ(imagetype(-1), 0);
    EXPECT_EQ(imagetype(imageCount), 0);
}

TEST(DeviceTypes, TypeListEntriesOutOfNumericOrder) {
    const std::pair<int, uint8_t> entries[] = {{2, 10},  {5, 13},  {6, 20},  {12, 26},
                                               {13, 45}, {14, 27}, {17, 30}, {18, 32},
                                               {32, 47}, {33, 49}, {34, 50}, {35, 48}};
    for (const auto& [index, typ] : entries) {
        SCOPED_TRACE(index);
        EXPECT_EQ(indextotype(index), typ);
        EXPECT_EQ(typetoindex(typ), index);
    }
    for (int index : {-1, 0, 1, 36})
        EXPECT_EQ(indextotype(index), 0) << index;
    // Several types share entry 1, so it cannot be turned back into a type: indextotype(1) is 0.
    for (uint8_t typ : {0, 1, 3, 5})
        EXPECT_EQ(typetoindex(typ), 1) << int(typ);
    for (uint8_t typ : {6, 9, 14, 19, 31, 51})
        EXPECT_EQ(typetoindex(typ), 0) << int(typ);
}

// The devices' own outputs, written once: the tree below a device and the property form's output
// choice both read them, so the two can no longer disagree about a type.
TEST(DeviceTypes, OwnOutputsOfEveryCode) {
    const std::map<int, int> withOutputs{{12, 2}, {13, 3}, {23, 1}, {27, 1}, {28, 1},  {29, 1},
                                         {30, 1}, {37, 1}, {40, 1}, {41, 1}, {38, 16}, {48, 16}};
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code <= 255; ++code) {
        const auto typ = static_cast<uint8_t>(code);
        const auto found = withOutputs.find(code);
        EXPECT_EQ(outputs(typ), found == withOutputs.end() ? 0 : found->second) << code;
        // 35 and 39 are left out: their capacity depends on devbefore, which outputs() is not
        // given.
        if (code >= bridgeDiverter && typ != station35 && typ != station39)
            EXPECT_EQ(capacity(typ, 1), outputs(typ)) << code;
    }
}

TEST(DeviceTypes, EveryKnownTypeHasItsRow) {
    for (int code = 0; code <= 255; ++code) {
        const auto typ = static_cast<uint8_t>(code);
        const TypeProperties row = properties(typ);
        EXPECT_EQ(row.typ, typ);
        EXPECT_EQ(row.image, typeimage(typ)) << code;
        EXPECT_EQ(row.listEntry, typetoindex(typ)) << code;
        // Picture 0 is shared by type 0 and the unknown types, so it has no way back to one type.
        if (row.image != 0)
            EXPECT_EQ(imagetype(row.image), typ) << code;
        if (row.listEntry >= 2)
            EXPECT_EQ(indextotype(row.listEntry), typ) << code;
    }
}

TEST(DeviceTypes, TypedDeviceNumbers) {
    struct NumberCase {
        const char* text;
        uint8_t typ;
        std::optional<uint8_t> address;
    };
    // Typed numbers run from 0 to 120. Types 12 and 13 get 128 added: 5 becomes 133 and 120
    // becomes 248. The range has to be checked before adding, since 252 + 128 = 380 would wrap to
    // 124 in a byte and look valid.
    const NumberCase cases[] = {
        {"0", 20, 0},
        {"120", 20, 120},
        {"121", 20, std::nullopt},
        {"-1", 20, std::nullopt},
        {"abc", 20, std::nullopt},
        {"", 20, std::nullopt},
        {"5", 12, 133},
        {"120", 13, 248},
        {"5", 10, 5},
        {"254", 20, std::nullopt},
        {"252", 12, std::nullopt},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Compared as optionals, so a refused text is not mistaken for address 0.
        EXPECT_EQ(deviceaddress(QString::fromUtf8(c.text), c.typ), c.address);
    }
}

} // namespace
