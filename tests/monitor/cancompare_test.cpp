/*
 * Checks comparecan by changing one copy of a telegram per table row and expecting exactly the
 * listed bits, so a stray bit fails as surely as a missing one. Fields that must not count, such
 * as kind, trailer, time and position, get rows with mask 0.
 */
#include "apps/monitor/cancompare.h"
#include "tests/monitor/monitorlogfiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using monitortest::tg;

struct CompareCase {
    const char* what;
    std::function<void(canmsg20&)> change; // applied to b
    uint16_t mask;
};

TEST(CompareCan, EachComparedFieldHasItsBit) {
    const CompareCase cases[] = {
        {"equal", [](canmsg20&) {}, 0},
        {"zone", [](canmsg20& b) { b.zone = 9; }, canDiffZone},
        {"sender", [](canmsg20& b) { b.sender = 9; }, canDiffSender},
        {"receiver", [](canmsg20& b) { b.receiver = 9; }, canDiffReceiver},
        {"command", [](canmsg20& b) { b.command = 9; }, canDiffCommand},
        {"length, data within it equal", [](canmsg20& b) { b.length = 2; }, canDiffLength},
        {"flags", [](canmsg20& b) { b.flags = canFlagExtended; }, canDiffFlags},
        {"data byte in use", [](canmsg20& b) { b.data[2] = 0x55; }, canDiffData},
        {"data byte beyond the length", [](canmsg20& b) { b.data[3] = 0x55; }, 0},
        {"priority", [](canmsg20& b) { b.kind = 9; }, 0},
        {"trailer", [](canmsg20& b) { b.trailer[0] = b.trailer[1] = b.trailer[2] = 7; }, 0},
        {"time", [](canmsg20& b) { b.time = 42000.5; }, 0},
        {"position word", [](canmsg20& b) { b.position = 0x30000040; }, 0},
        {"zone and command",
         [](canmsg20& b) {
             b.zone = 2;
             b.command = 3;
         },
         canDiffZone | canDiffCommand},
        {"longer b compares b's data bytes",
         [](canmsg20& b) {
             // The unchanged telegram has three data bytes, so index 3 is in use only by b's
             // length of 4; stopping at a's length would miss the change.
             b.length = 4;
             b.data[3] = 1;
         },
         canDiffLength | canDiffData},
        {"length above 10 compares ten bytes",
         [](canmsg20& b) {
             // Index 9 is the tenth byte and must still be compared although the length says 12.
             b.length = 12;
             b.data[9] = 1;
         },
         canDiffLength | canDiffData},
    };
    for (const CompareCase& c : cases) {
        // Built anew for each row, so that no change carries over into the next one.
        const canmsg20 a = tg(1, 20, {1, 2, 3});
        canmsg20 b = a;
        c.change(b);
        EXPECT_EQ(comparecan(a, b), c.mask) << c.what;
    }
}

} // namespace
