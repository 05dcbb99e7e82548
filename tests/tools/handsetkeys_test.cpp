/*
 * Checks the functions under the handset one by one, mostly with tables of inputs and expected
 * results, and needs no Handset, file or event loop. A click on the key pad takes two of them:
 * keypadzone() finds the hot zone of a point and keypadcode() gives its key code. Such a code is
 * what keytelegram() packs for sending. Other tests cover the keyboard, the limits of a zone, the
 * look of the window and the display cells.
 */
#include "apps/tools/programmer/handsetdisplay.h"
#include "apps/tools/programmer/handsetkeys.h"
#include "apps/tools/programmer/handsetlook.h"
#include "apps/tools/programmer/handsettelegram.h"
#include "apps/tools/programmer/handsetzone.h"

#include <Qt>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using handsetkeys::KeypadZone;

struct PointCase {
    int x;
    int y;
    KeypadZone zone;
};

TEST(HandsetKeypad, HotZoneOfEveryPoint) {
    // Many points lie on an edge or one pixel past it. Left takes x from 3 to 44, for example, so
    // 2 and 45 hit nothing. Columns 45 and 125 and rows 45, 85 and 125 are gaps between the zones.
    const PointCase cases[] = {
        {20, 100, KeypadZone::Left},   {3, 46, KeypadZone::Left},
        {44, 171, KeypadZone::Left},   {2, 100, KeypadZone::None},
        {20, 45, KeypadZone::None},    {20, 172, KeypadZone::None},
        {45, 100, KeypadZone::None},   {125, 100, KeypadZone::None},
        {126, 46, KeypadZone::Right},  {174, 124, KeypadZone::Right},
        {229, 124, KeypadZone::Right}, {230, 100, KeypadZone::None},
        {150, 125, KeypadZone::None},  {150, 150, KeypadZone::None},
        {100, 3, KeypadZone::Up},      {46, 44, KeypadZone::Up},
        {124, 3, KeypadZone::Up},      {100, 2, KeypadZone::None},
        {100, 45, KeypadZone::None},   {100, 46, KeypadZone::Enter},
        {100, 84, KeypadZone::Enter},  {100, 85, KeypadZone::None},
        {100, 86, KeypadZone::Escape}, {100, 124, KeypadZone::Escape},
        {100, 125, KeypadZone::None},  {100, 126, KeypadZone::Down},
        {124, 171, KeypadZone::Down},  {100, 172, KeypadZone::None},
        {-1, -1, KeypadZone::None},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(handsetkeys::keypadzone(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST(HandsetKeypad, CodeOfEveryHotZone) {
    // The arrows use the character codes of the digits 8, 2, 4 and 6, the same codes that the
    // arrow keys of the keyboard give.
    const std::pair<KeypadZone, int> cases[] = {
        {KeypadZone::Up, 56},    {KeypadZone::Down, 50},  {KeypadZone::Left, 52},
        {KeypadZone::Right, 54}, {KeypadZone::Enter, 13}, {KeypadZone::Escape, 27},
    };
    for (const auto& [zone, code] : cases)
        EXPECT_EQ(handsetkeys::keypadcode(zone), code) << int(zone);
    EXPECT_FALSE(handsetkeys::keypadcode(KeypadZone::None));
}

TEST(HandsetKeyboard, KeysWithoutCharacters) {
    const std::pair<int, int> cases[] = {
        {Qt::Key_Down, 50},  {Qt::Key_Up, 56},    {Qt::Key_Left, 52},
        {Qt::Key_Right, 54}, {Qt::Key_Delete, 8}, {Qt::Key_Shift, 15},
    };
    for (const auto& [key, code] : cases)
        EXPECT_EQ(handsetkeys::keydowncode(key), code) << key;
    // A, Return and Escape get their codes from keypresscode(). A code here as well would give one
    // key press two codes.
    for (const int key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Control, Qt::Key_F1})
        EXPECT_FALSE(handsetkeys::keydowncode(key)) << key;
}

TEST(HandsetKeyboard, TypedCharacters) {
    // Letters from a to z become capitals, while their neighbours 96 and 123 stay as they are, and
    // minus gives the code of plus. The last case is cut to its low byte, 0x161 to 0x61, and is
    // not made a capital afterwards, so the order of the two steps matters.
    const std::pair<char16_t, int> cases[] = {
        {u'a', 65},  {u'z', 90},   {u'A', 65},        {u'-', 43}, {u'+', 43},
        {u'7', 55},  {u'\r', 13},  {u'\x1b', 27},     {u'\b', 8}, {u'`', 96},
        {u'{', 123}, {u'ä', 0xE4}, {u'\u0161', 0x61},
    };
    for (const auto& [character, code] : cases)
        EXPECT_EQ(handsetkeys::keypresscode(character), code) << int(character);
}

TEST(HandsetTelegram, KeyTelegramBytes) {
    const canmsg20 m = keytelegram(5, 65);
    // Bytes not set below must be 0 in the telegram too, since all 32 are compared. This pins the
    // layout of canmsg20 as well as its values.
    unsigned char expected[32] = {};
    expected[4] = 5;   // zone
    expected[5] = 255; // sender: the handset
    expected[6] = 0;   // receiver: the central control
    expected[7] = 61;  // command
    expected[8] = 1;   // one data byte
    expected[9] = 5;   // priority
    expected[14] = 65; // the key
    EXPECT_EQ(std::memcmp(&m, expected, sizeof expected), 0);
}

TEST(HandsetZone, EveryNumberBecomesAZone) {
    const std::pair<int, int> cases[] = {{-3, 1},    {0, 1},     {1, 1},    {77, 77},
                                         {254, 254}, {255, 254}, {999, 254}};
    for (const auto& [number, zone] : cases)
        EXPECT_EQ(handsetzone::clamp(number), zone) << number;
    // The bar is upside down: position and zone add up to 255, so position 250 is zone 5. A
    // position is first brought into 1 to 254, as the cases 0 and 255 show.
    EXPECT_EQ(handsetzone::trackbarposition(254), 1);
    EXPECT_EQ(handsetzone::trackbarposition(1), 254);
    EXPECT_EQ(handsetzone::atposition(0), 254) << "position 0 counts as 1";
    EXPECT_EQ(handsetzone::atposition(255), 1);
    EXPECT_EQ(handsetzone::atposition(250), 5);
}

TEST(HandsetLook, FollowsTheWindowsActivity) {
    struct Case {
        bool active, wasactive, transparent;
        TColor font;
        bool translucent, enabled, focus;
    };
    // Font and controls follow the present activity alone. The window turns translucent in the
    // third row, where activity has just been lost and transparency is on. The focus moves only if
    // the window was active before as well, so the second row leaves it alone.
    const Case cases[] = {
        {true, true, true, handsetBlack, false, true, true},
        {true, false, true, handsetBlack, false, true, false},
        {false, true, true, handsetGrey, true, false, false},
        {false, false, false, handsetGrey, false, false, false},
        {true, true, false, handsetBlack, false, true, true},
    };
    for (const Case& c : cases) {
        const HandsetLook look = activelook(c.active, c.wasactive, c.transparent);
        EXPECT_EQ(look.fontcolour, c.font) << c.active << c.wasactive << c.transparent;
        EXPECT_EQ(look.translucent, c.translucent) << c.active << c.wasactive << c.transparent;
        EXPECT_EQ(look.controlsenabled, c.enabled) << c.active << c.wasactive << c.transparent;
        EXPECT_EQ(look.focusdummy, c.focus) << c.active << c.wasactive << c.transparent;
    }
}

TEST(HandsetDisplay, BlinkingCellsAreGreyInTwoTicksOfFour) {
    progdisplay image{};
    image.chars[progdisplayIndex(2, 5)] = u'X';
    image.blink[progdisplayIndex(2, 5)] = 1;
    // This cell has no blink mark and must stay white while the other one changes.
    image.chars[progdisplayIndex(3, 15)] = u'Y';
    const TColor expected[] = {TColor::white, TColor::white, handsetGrey, handsetGrey,
                               TColor::white, TColor::white, handsetGrey, handsetGrey};
    // The grey ticks are 2, 3, 6 and 7; two full rounds show that the pattern repeats.
    for (uint8_t tick = 0; tick < 8; ++tick) {
        EXPECT_EQ(handsetcell(image, 2, 5, tick).background, expected[tick]) << int(tick);
        EXPECT_EQ(handsetcell(image, 2, 5, tick).text, "X");
        EXPECT_EQ(handsetcell(image, 3, 15, tick).background, TColor::white) << int(tick);
    }
    EXPECT_EQ(handsetcell(image, 3, 15, 0).text, "Y");
    EXPECT_EQ(handsetcell(image, 0, 0, 0).text, QString()) << "character 0 is an empty cell";
}

TEST(HandsetDisplay, ZonesOfOneLineShowTheHighestZonesImage) {
    properties settings;
    for (const int zone : {3, 5, 9})
        settings.com[zone] = ComPort{2};
    // Zone 12 is alone on its port and shows itself, as does zone 7, which has no port set. Zone 0
    // is raised to 1 before the lookup.
    settings.com[12] = ComPort{4};
    const std::pair<int, int> cases[] = {{5, 9}, {3, 9}, {9, 9}, {12, 12}, {7, 7}, {0, 1}};
    for (const auto& [zone, shown] : cases)
        EXPECT_EQ(displayzone(settings, zone), shown) << zone;
}

} // namespace
