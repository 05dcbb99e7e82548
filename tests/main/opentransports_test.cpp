/*
 * Tests two small tables: one gives each open transport a slot, the other holds back a completion
 * event per zone until a delay has passed. Both are driven directly, and the times are passed in
 * as numbers, so no test has to wait.
 */
#include "apps/main/deferredcompletion.h"
#include "apps/main/opentransports.h"

#include <gtest/gtest.h>

namespace {

transport withTan(uint32_t tan) {
    transport t{};
    t.tan = tan;
    t.flags = transportFlagClosed; // replaced by the open bit alone
    return t;
}

TEST(OpenTransports, SlotsAreTakenFromTheFirstFreeAndScansEndAfterTheHighestInUse) {
    OpenTransports table;
    EXPECT_EQ(table.end(), 0);
    ASSERT_TRUE(table.add(withTan(1)));
    ASSERT_TRUE(table.add(withTan(2)));
    ASSERT_TRUE(table.add(withTan(3)));
    EXPECT_EQ(table.at(0).flags, transportFlagOpen);
    EXPECT_EQ(table.end(), 3);
    // Leaves a hole: end() stays 3 because slot 2 is in use, so a scan up to end() has to check
    // inUse() for each slot.
    table.release(1);
    EXPECT_FALSE(table.inUse(1));
    EXPECT_EQ(table.at(1).flags, 0);
    EXPECT_EQ(table.end(), 3);
    EXPECT_FALSE(table.holdsTan(2));
    ASSERT_TRUE(table.add(withTan(4)));
    EXPECT_EQ(table.at(1).tan, 4u) << "the first free slot";
    table.release(2);
    EXPECT_EQ(table.end(), 2);
    table.release(0);
    // Slot 0 is already free, so end() must fall from 2 to 0 in one step, past both.
    table.release(1);
    EXPECT_EQ(table.end(), 0);
    EXPECT_EQ(table.used(), 0);
}

TEST(OpenTransports, FullTableTakesNoMore) {
    OpenTransports table;
    for (int n = 0; n < OpenTransports::slotCount; ++n)
        ASSERT_TRUE(table.add(withTan(static_cast<uint32_t>(n + 1))));
    // A refused transport must leave no trace; the loop used the numbers from 1 to slotCount, so
    // 99999 can only come from here.
    EXPECT_FALSE(table.add(withTan(99999)));
    EXPECT_FALSE(table.holdsTan(99999));
    EXPECT_EQ(table.used(), OpenTransports::slotCount);
    table.release(7);
    EXPECT_TRUE(table.add(withTan(99999)));
    EXPECT_EQ(table.at(7).tan, 99999u);
}

// The zone is the high byte of the address: zone 3 gives 3 * 256 = 768.
event20 zoneEvent(uint8_t zone, uint32_t value) {
    event20 e{};
    e.address = static_cast<uint16_t>(zone << 8);
    e.value1 = value;
    return e;
}

TEST(DeferredCompletions, RequestIsDueOnlyAfterItsDeadlineAndOnce) {
    DeferredCompletions deferred;
    const ZvDateTime now = 42000.5;
    deferred.set(3, true, zoneEvent(3, 6), now);
    deferred.set(5, true, zoneEvent(5, 7), now + 0.000005);
    EXPECT_TRUE(deferred.waiting());
    // Exactly at the deadline nothing is due yet. At now + 0.0000101 zone 3 is past it, while zone
    // 5, set 0.000005 later, has waited only 0.0000051. Taking an event removes it, so the same
    // time asked again gives nothing.
    EXPECT_TRUE(deferred.takeDue(now + DeferredCompletions::delay).empty()) << "not before";
    const std::vector<event20> due = deferred.takeDue(now + 0.0000101);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].value1, 6u);
    EXPECT_FALSE(deferred.requested(3));
    EXPECT_TRUE(deferred.requested(5));
    EXPECT_TRUE(deferred.takeDue(now + 0.0000101).empty());
    // A request without a newer one is cancelled.
    deferred.set(5, false, zoneEvent(5, 8), now);
    EXPECT_FALSE(deferred.waiting());
    EXPECT_TRUE(deferred.takeDue(now + 1).empty());
}

// Even long after the delay zone 0 is not handed out, and withdrawing its request leaves nothing
// waiting.
TEST(DeferredCompletions, ZoneZeroIsNeverApplied) {
    DeferredCompletions deferred;
    deferred.set(0, true, zoneEvent(0, 6), 1000);
    EXPECT_TRUE(deferred.takeDue(2000).empty());
    deferred.set(0, false, zoneEvent(0, 6), 2000);
    EXPECT_FALSE(deferred.waiting());
}

} // namespace
