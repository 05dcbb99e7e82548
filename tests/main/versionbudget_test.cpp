/*
 * Checks how often the budget grants a request and when it starts again.
 */
#include "apps/main/versionbudget.h"

#include <gtest/gtest.h>

TEST(VersionBudget, AThousandAndOneMayAskThenAHundredMayNotThenTwentyOneMayAgain) {
    VersionBudget budget;
    for (int n = 1; n <= 1001; ++n)
        ASSERT_TRUE(budget.take()) << n;
    for (int n = 1002; n <= 1101; ++n)
        ASSERT_FALSE(budget.take()) << n;
    // From 980, the 21 calls up to 1001 succeed and the next fails.
    EXPECT_EQ(budget.counter(), 980u) << "the 1101st sets it back";
    for (int n = 1; n <= 21; ++n)
        ASSERT_TRUE(budget.take()) << n;
    EXPECT_FALSE(budget.take());
}
