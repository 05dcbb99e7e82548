/*
 * Checks the two halves of the echo supervision: checkack compares a sent telegram with the one
 * heard back and returns a bit for each differing field, and EchoWait decides by the passed time
 * whether to wait, resend or give up. Times are made up by the test, so nothing sleeps.
 */
#include "apps/gateway/echowait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(CheckAck, NamesEachDifferingField) {
    const canmsg20 sent = maketelegram(7, 252, 5, 70, {1, 2, 3});
    struct Case {
        const char* name;
        void (*change)(canmsg20&);
        uint8_t expected;
    };
    const Case cases[] = {
        {"same", [](canmsg20&) {}, 0x00},
        {"zone", [](canmsg20& m) { m.zone = 8; }, 0x01},
        {"sender", [](canmsg20& m) { m.sender = 1; }, 0x02},
        {"receiver", [](canmsg20& m) { m.receiver = 6; }, 0x04},
        {"command", [](canmsg20& m) { m.command = 71; }, 0x08},
        {"length", [](canmsg20& m) { m.length = 2; }, 0x10},
        {"flags", [](canmsg20& m) { m.flags = 0x88; }, 0x20},
        {"data", [](canmsg20& m) { m.data[2] = 9; }, 0x40},
        // Beyond the received length nothing is compared, nor position, kind, trailer and time.
        {"data beyond length", [](canmsg20& m) { m.data[3] = 9; }, 0x00},
        {"ignored fields",
         [](canmsg20& m) {
             m.position = 0x30000040;
             m.kind = 9;
             m.trailer[0] = 0x59;
             m.time = 46000.5;
         },
         0x00},
    };
    for (const Case& c : cases) {
        // Starts from an exact copy, so only the change made by the case can set a bit.
        canmsg20 received = sent;
        c.change(received);
        EXPECT_EQ(checkack(sent, received), c.expected) << c.name;
    }
}

TEST(EchoWait, ResendsThreeTimesStrictlyAfterTheIntervalThenGivesUp) {
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    EchoWait wait;
    wait.start(canmsg20{}, "line\r", 2, t0);
    // Exactly at the interval is still too early; a resend needs more time than that.
    EXPECT_EQ(wait.due(t0 + EchoWait::resendAfter), EchoWait::Due::Nothing);
    auto t = t0;
    for (int resend = 1; resend <= EchoWait::maxResends; ++resend) {
        t += EchoWait::resendAfter + 1ms;
        EXPECT_EQ(wait.due(t), EchoWait::Due::Resend) << resend;
        // A resend restarts the interval, so 1 ms later nothing is due.
        EXPECT_EQ(wait.due(t + 1ms), EchoWait::Due::Nothing) << resend;
        EXPECT_EQ(wait.resends(), resend);
    }
    t += EchoWait::resendAfter + 1ms;
    // The fourth overrun finds all resends used; the wait ends but its port can still be read.
    EXPECT_EQ(wait.due(t), EchoWait::Due::GiveUp);
    EXPECT_FALSE(wait.waiting());
    EXPECT_EQ(wait.port(), 2);
}

} // namespace
