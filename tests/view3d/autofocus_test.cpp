// Which device the auto-focus chooses, by priority and level.
#include "apps/view3d/autofocus.h"
#include "shared/render3d/statuschange.h"

#include <gtest/gtest.h>

namespace {

using namespace changeflag;

// A priority is the flag word shifted right by 8. Flags in the low byte, such as drive and drawn,
// therefore add nothing, and a device with only those leaves the focus at 0.
TEST(AutoFocus, HighestPriorityWinsAndEqualOnesKeepTheLowestId) {
    struct Case {
        std::vector<std::pair<uint16_t, uint32_t>> devices;
        uint16_t focus;
        uint32_t priority;
    } cases[] = {
        {{{0x0105, deviceError}, {0x0103, deviceError | drawn}}, 0x0103, deviceError >> 8},
        {{{0x0101, sendPlaceToggled}, {0x0102, driveFault}}, 0x0102, driveFault >> 8},
        {{{0x0101, zoneError}, {0x0202, type30Error}}, 0x0202, type30Error >> 8},
        {{{0x0101, drive}, {0x0102, drawn}}, 0, 0},
        {{{0x0101, deviceError}, {0x0102, deviceError}}, 0x0101, deviceError >> 8},
    };
    for (const Case& c : cases) {
        PollOutcome o;
        auto sorted = c.devices;
        // Devices are added with rising ids, so keeping the first of equal priorities keeps the
        // lowest id.
        std::sort(sorted.begin(), sorted.end());
        for (const auto& [id, flags] : sorted)
            o.add(id, flags);
        EXPECT_EQ(o.focusId, c.focus);
        EXPECT_EQ(o.priority, c.priority);
    }
}

// Flags without a priority must still be gathered.
TEST(AutoFocus, AllFlagsAreGathered) {
    PollOutcome o;
    o.add(1, drive);
    o.add(2, drawn);
    EXPECT_EQ(o.allFlags, drive | drawn);
}

TEST(AutoFocus, LevelsReactToTheirPriorities) {
    // The flags are listed by rising priority, and each level lets one more in: level 0 reacts
    // only to type30Error, level 2 to the last three.
    const uint32_t flags[] = {sendPlaceToggled, driveFault, deviceError, zoneError, type30Error};
    // Row: level 0 to 4; column: the flags above; whether the camera moves.
    const bool wanted[5][5] = {{false, false, false, false, true},
                               {false, false, false, true, true},
                               {false, false, true, true, true},
                               {false, true, true, true, true},
                               {true, true, true, true, true}};
    for (int level = 0; level <= 4; ++level)
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(focusWanted(flags[f] >> 8, level), wanted[level][f])
                << "level " << level << " flag " << flags[f];
}

TEST(AutoFocus, LevelsOutsideTheRangeAreClamped) {
    // Level -3 acts as level 0, which ignores zoneError although level 1 accepts it. Level 12 acts
    // as level 4, the only one that reacts to sendPlaceToggled.
    EXPECT_FALSE(focusWanted(zoneError >> 8, -3));
    EXPECT_TRUE(focusWanted(sendPlaceToggled >> 8, 12));
}

} // namespace
