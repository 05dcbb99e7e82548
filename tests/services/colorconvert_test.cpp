/*
 * Checks that a TColor value keeps red in its lowest byte, then green, then blue: 0x123456 gives
 * red 0x56 and blue 0x12.
 */
#include "shared/services/ui/colorconvert.h"

#include <gtest/gtest.h>

TEST(ColorConvert, redSitsInTheLowByte) {
    EXPECT_EQ(toQColor(TColor::darkRed), QColor(208, 0, 0));
    EXPECT_EQ(toQColor(TColor::orange), QColor(255, 192, 0));
    EXPECT_EQ(toQColor(TColor::yellow), QColor(255, 255, 0));
    EXPECT_EQ(toQColor(TColor::green), QColor(0, 176, 0));
    EXPECT_EQ(toQColor(TColor{0xC0C0C0}), QColor(192, 192, 192));
    EXPECT_EQ(toQColor(TColor{0x123456}), QColor(0x56, 0x34, 0x12));
}
