/*
 * Checks the counting that keeps a repeated failure from flooding a log: fail() returns true when
 * an entry is due, and succeed() ends the run. The caller passes the time in, so no test has to
 * wait.
 */
#include "shared/services/failurerun.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const FailureRun::Clock::time_point start{};

TEST(FailureRun, LogsTheFirstFailureThenACountAtMostOnceAMinute) {
    FailureRun run;
    EXPECT_TRUE(run.fail(start));
    EXPECT_EQ(run.unlogged(), 1U);
    // A flood within the minute stays out of the log.
    for (int k = 1; k <= 1000; ++k)
        EXPECT_FALSE(run.fail(start + k * 50ms)) << k;
    EXPECT_TRUE(run.fail(start + 60s));
    // The 1000 failures held back, plus the one being logged now.
    EXPECT_EQ(run.unlogged(), 1001U);
    EXPECT_FALSE(run.fail(start + 61s));
    EXPECT_TRUE(run.fail(start + 121s));
    // Counted since the entry at 60 s: the failures at 61 s and 121 s.
    EXPECT_EQ(run.unlogged(), 2U);
    EXPECT_EQ(run.failures(), 1004U);
}

TEST(FailureRun, RecoveryEndsTheRunOnceWithHowLongItLasted) {
    FailureRun run;
    EXPECT_FALSE(run.succeed(start));
    run.fail(start + 5s);
    run.fail(start + 6s);
    EXPECT_TRUE(run.failing());
    EXPECT_EQ(run.lasted(start + 20s), 15s);
    EXPECT_TRUE(run.succeed(start + 35s));
    EXPECT_FALSE(run.succeed(start + 36s));
    EXPECT_FALSE(run.failing());
    // From the first failure at 5 s to the success at 35 s; later calls no longer lengthen it.
    EXPECT_EQ(run.lasted(start + 90s), 30s);
    EXPECT_EQ(run.failures(), 2U);
}

TEST(FailureRun, ANewRunIsLoggedAtOnceAndCountsAfresh) {
    FailureRun run;
    run.fail(start);
    run.fail(start + 1s);
    run.succeed(start + 2s);
    EXPECT_TRUE(run.fail(start + 3s));
    EXPECT_EQ(run.unlogged(), 1U);
    EXPECT_EQ(run.failures(), 1U);
    EXPECT_EQ(run.lasted(start + 4s), 1s);
}

} // namespace
