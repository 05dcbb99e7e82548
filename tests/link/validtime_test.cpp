/*
 * Checks the range of times that validtime accepts, from a fixed first moment to two days after
 * the clock. The fixture sets the clock before a test and releases it afterwards, so the upper end
 * is a known value.
 */
#include "shared/link/validtime.h"

#include "shared/model/zvclock.h"

#include <gtest/gtest.h>

namespace {

constexpr ZvDateTime oneMsec = 1.0 / msecsPerDay;

class ValidTime : public ::testing::Test {
  protected:
    void SetUp() override { zvclock::setFixed(now); }
    void TearDown() override { zvclock::release(); }

    const ZvDateTime now = *encodeDateTime({2015, 3, 3, 14, 30, 0, 0});
};

} // namespace

TEST_F(ValidTime, BothEndsAreIncluded) {
    const ZvDateTime earliest = *encodeDateTime({2007, 1, 1, 1, 0, 0, 0});
    EXPECT_EQ(earliestValidTime, earliest);
    struct Case {
        const char* what;
        ZvDateTime t;
        bool valid;
    };
    const Case cases[] = {
        {"1 January 2007, 01:00", earliest, true},
        {"a millisecond earlier", *encodeDateTime({2007, 1, 1, 0, 59, 59, 999}), false},
        {"now", now, true},
        {"now + 2 days", now + 2.0, true},
        {"a millisecond later", now + 2.0 + oneMsec, false},
        {"no time at all", 0.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validtime(c.t), c.valid) << c.what;
}

TEST_F(ValidTime, UpperEndMovesWithTheClock) {
    const ZvDateTime later = now + 10.0;
    EXPECT_FALSE(validtime(later));
    // The limit moves from now + 2 to now + 10 days, which is exactly the time tested, and the
    // limit itself still counts.
    zvclock::setFixed(now + 8.0);
    EXPECT_TRUE(validtime(later));
}
