/*
 * Checks that the text of a settings field turns into a number in range or a fixed fallback, with
 * direct calls and no file or shared state.
 */
#include "shared/link/settingsinput.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ZoneCellValue, NumbersOutsideAByteAreRefusedNotCut) {
    struct Case {
        QString text;
        int value;
        bool refused;
    };
    // Only numbers that do not fit a byte are refused, such as 256, -1 or 0x100; text that is no
    // number, such as 12a, gives 0 without refusal. 0x1FFFFFFFFF needs more than 32 bits and still
    // has to count as a number.
    const Case cases[] = {
        {u""_s, 0, false},      {u"abc"_s, 0, false},         {u"7"_s, 7, false},
        {u" 12 "_s, 12, false}, {u"255"_s, 255, false},       {u"0"_s, 0, false},
        {u"$FF"_s, 255, false}, {u"256"_s, 0, true},          {u"300"_s, 0, true},
        {u"-1"_s, 0, true},     {u"0x100"_s, 0, true},        {u"99999999999"_s, 0, true},
        {u"12a"_s, 0, false},   {u"0x1FFFFFFFFF"_s, 0, true},
    };
    for (const Case& c : cases) {
        const ZoneCellValue got = zoneCellValue(c.text);
        EXPECT_EQ(got.value, c.value) << c.text.toStdString();
        EXPECT_EQ(got.refused, c.refused) << c.text.toStdString();
    }
}

TEST(SettingsInput, SmtpPortAndTimeLimitFallBackWhenNoNumber) {
    EXPECT_EQ(smtpPortValue(u"587"_s), 587);
    EXPECT_EQ(smtpPortValue(u"x"_s), 25);
    EXPECT_EQ(smtpPortValue(QString()), 25);
    EXPECT_EQ(timeLimitValue(u"30"_s), 30);
    EXPECT_EQ(timeLimitValue(u"thirty"_s), 0);
}

} // namespace
