#include "apps/setuped/promptwidth.h"

#include <gtest/gtest.h>

namespace {

TEST(PromptWidth, FollowsTheTitleWithinItsBounds) {
    struct WidthCase {
        int characters;
        int width;
    };
    // 96 pixels per inch, 8-point font: 8.57 pixels a character, plus 15.
    const WidthCase cases[] = {{20, 270}, {29, 270}, {30, 272}, {40, 357},
                               {73, 640}, {80, 640}, {0, 270}};
    for (const WidthCase& c : cases)
        EXPECT_EQ(promptwidth(96, 8, c.characters), c.width) << c.characters;
    EXPECT_EQ(promptwidth(96, 8, 60), 529); // 529.28 cut, not rounded
}

} // namespace
