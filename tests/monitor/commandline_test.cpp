/*
 * Checks three decisions of the monitor that need no window: what the command line asks for, which
 * action a key triggers, and how the wheel catcher's position turns into steps. The first two run
 * through tables of inputs and expected results, where an empty optional stands for all zones or
 * for a key without an action. The wheel test follows the returned positions until no step is
 * left.
 */
#include "apps/monitor/commandline.h"
#include "apps/monitor/monitorinput.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct CommandCase {
    const char* what;
    QStringList arguments;
    bool online;
    bool jump;
    double time;
    // Empty means that all zones are shown, which differs from zone 0. A missing or unreadable
    // zone gives 1 instead.
    std::optional<int> zone;
    bool error;
};

// Only "time" with a non-empty second argument is taken as a jump, and a bad time is then an
// error. The zone is read from characters 2 to 4 of the third argument, so "Z1234" gives 123,
// while "Z300" is above 255 and gives no zone.
TEST(CommandLine, ArgumentsAreTakenApartAsTheOtherProgramsPassThem) {
    const CommandCase cases[] = {
        {"no argument", {}, false, false, 0, {}, false},
        {"online", {"online"}, true, false, 0, {}, false},
        {"something else", {"offline"}, false, false, 0, {}, false},
        {"time without a second argument", {"time"}, false, false, 0, {}, false},
        {"time with an empty second argument", {"time", ""}, false, false, 0, {}, false},
        {"history viewer's form",
         {"time", "42066.6875", "Z12"},
         false,
         true,
         42066.6875,
         12,
         false},
        {"comma as the decimal mark", {"time", "42066,5", "Z3"}, false, true, 42066.5, 3, false},
        {"a whole day", {"time", "42066", "Z3"}, false, true, 42066, 3, false},
        {"three digits", {"time", "42066.5", "Z254"}, false, true, 42066.5, 254, false},
        {"characters 2 to 4 only", {"time", "42066.5", "Z1234"}, false, true, 42066.5, 123, false},
        {"zone 0", {"time", "42066.5", "Z0"}, false, true, 42066.5, 0, false},
        {"no zone text", {"time", "42066.5"}, false, true, 42066.5, 1, false},
        {"zone that is no number", {"time", "42066.5", "Zab"}, false, true, 42066.5, 1, false},
        {"zone above 255 shows all", {"time", "42066.5", "Z300"}, false, true, 42066.5, {}, false},
        {"negative zone shows all", {"time", "42066.5", "Z-1"}, false, true, 42066.5, {}, false},
        {"time that is no number", {"time", "yesterday", "Z3"}, false, false, 0, {}, true},
        {"two decimal marks", {"time", "42066.5.1", "Z3"}, false, false, 0, {}, true},
        {"beyond any date", {"time", "1e300", "Z3"}, false, false, 0, {}, true},
        {"not a finite number", {"time", "nan", "Z3"}, false, false, 0, {}, true},
    };
    for (const CommandCase& c : cases) {
        const MonitorCommand command = parseCommandLine(c.arguments);
        // value(0) gives an empty string for an empty list, where indexing would be invalid.
        EXPECT_EQ(command.firstArgument, c.arguments.value(0)) << c.what;
        EXPECT_EQ(command.online, c.online) << c.what;
        EXPECT_EQ(command.jump, c.jump) << c.what;
        EXPECT_EQ(!command.error.isEmpty(), c.error) << c.what;
        // Time and zone are compared for jumps only; in the other rows their values are mere
        // fillers.
        if (c.jump) {
            EXPECT_DOUBLE_EQ(command.time, c.time) << c.what;
            EXPECT_EQ(command.zone, c.zone) << c.what;
        }
    }
}

TEST(CommandLine, ErrorNamesTheArgument) {
    EXPECT_EQ(parseCommandLine({"time", "abc", "Z1"}).error,
              "'abc' is not a valid floating point value");
}

struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    // With the picker focused, Up and Down give no action, but PageUp keeps its own.
    bool pickerFocused;
    std::optional<MonitorKeyAction> action;
};

// Shift turns the page keys into single-row steps and End from Now into NowOnline.
TEST(MonitorKeys, KeysAndTheirActions) {
    using A = MonitorKeyAction;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const KeyCase cases[] = {
        {Qt::Key_Escape, none, false, A::Close},      {Qt::Key_PageUp, none, false, A::PageUp},
        {Qt::Key_PageUp, shift, false, A::RowUp},     {Qt::Key_PageDown, none, false, A::PageDown},
        {Qt::Key_PageDown, shift, false, A::RowDown}, {Qt::Key_End, none, false, A::Now},
        {Qt::Key_End, shift, false, A::NowOnline},    {Qt::Key_Up, none, false, A::RowUp},
        {Qt::Key_Down, none, false, A::RowDown},      {Qt::Key_Up, none, true, std::nullopt},
        {Qt::Key_Down, none, true, std::nullopt},     {Qt::Key_PageUp, none, true, A::PageUp},
        {Qt::Key_Home, none, false, std::nullopt},    {Qt::Key_A, none, false, std::nullopt},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(monitorKeyAction(c.key, c.modifiers, c.pickerFocused), c.action)
            << c.key << " shift " << c.modifiers.testFlag(Qt::ShiftModifier) << " picker "
            << c.pickerFocused;
}

// The rest position is 15. From 12 the steps lead over 13 and 14 to 15, three in all, and from 30
// the first step down leads to 29.
TEST(WheelCatcherSteps, EachPositionAwayFromTheRestIsOneStepBack) {
    EXPECT_FALSE(WheelCatcher::step(15));
    int position = 12;
    int up = 0;
    // Ends only when step returns nothing, so each step has to lead towards the rest position.
    while (const auto step = WheelCatcher::step(position)) {
        EXPECT_TRUE(step->up);
        position = step->nextPosition;
        ++up;
    }
    EXPECT_EQ(up, 3);
    EXPECT_EQ(position, WheelCatcher::rest);
    const auto down = WheelCatcher::step(30);
    // Has to stop the test when there is no step, since the next lines dereference it.
    ASSERT_TRUE(down);
    EXPECT_FALSE(down->up);
    EXPECT_EQ(down->nextPosition, 29);
}

} // namespace
