/*
 * Runs the gateway's clock setting on simulated time and compares the telegrams caught by SentLog
 * byte for byte. GatewayClock is given a monotonic and a local time at a tick, and ClockRun loads
 * the settings first and then moves both times forward together. A telegram goes out for the
 * representative zone of a line. The last test reaches the clock through TBlockTrans instead, by a
 * request from a zone.
 */
#include "apps/gateway/blocktrans.h"
#include "apps/gateway/gatewayclock.h"
#include "shared/link/transportaccess.h"
#include "tests/gateway/sentlog.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using MonoTime = GatewayClock::MonoTime;

// Zones 2 and 3 share one line that stands for zone 3; zone 5 has a line of its own.
properties plantSettings(bool setclock) {
    properties p;
    // com is indexed by zone. A request of zone 2 is therefore answered by a telegram to zone 3,
    // which stands for the shared port 1.
    p.com[2] = ComPort{1};
    p.com[3] = ComPort{1};
    p.com[5] = ComPort{2};
    p.setclock = setclock;
    return p;
}

ZvDateTime at(int hour, int minute, int second) {
    return *encodeDateTime({2026, 12, 16, hour, minute, second, 0});
}

// Runs the clock's 50-ms ticks over a stretch of both clocks, the local time going along with the
// monotonic one.
struct ClockRun {
    SentLog log;
    GatewayClock clock{log.sender, MonoTime{}};
    MonoTime mono{};
    ZvDateTime local = 0;

    ClockRun(bool setclock, ZvDateTime startLocal) : local(startLocal) {
        clock.loadsettings(plantSettings(setclock), repzone);
    }

    // Moves in whole ticks of 50 ms; a span that is no multiple of that would run on to the next
    // tick.
    void runFor(std::chrono::milliseconds span) {
        const MonoTime end = mono + span;
        while (mono < end) {
            mono += GatewayClock::tickInterval;
            // Local time counts in days, so a tick adds 50 / 86400000; the cast keeps the division
            // in floating point.
            local += static_cast<double>(GatewayClock::tickInterval.count()) / msecsPerDay;
            clock.tick(mono, local);
        }
    }
};

// The data are a 0 and then year, month, day, hour and minute with two decimal digits per byte: 16
// December 2026, 18:07 is 26 12 16 18 07 in hex. The fifth header byte is the data length, 6.
std::array<uint8_t, sizeof(canmsg20)> clockBytes(uint8_t zone, std::vector<uint8_t> data) {
    return expectedBytes({zone, 252, 0, 169, 6, 5, 0, 0, 0, 0}, std::move(data));
}

TEST(GatewayClock, HourlySettingGoesOutInTheFirstSecondOfTheNextMinutePerRepresentativeZone) {
    // Started at 18:06:40: the hourly tick comes at 18:06:50, the telegrams at 18:07:00.
    ClockRun run(true, at(18, 6, 40));
    run.runFor(19'900ms);
    EXPECT_TRUE(run.log.sent.empty());
    // Goes from 18:06:59.9 to 18:07:00.1, just over the full minute.
    run.runFor(200ms);
    ASSERT_EQ(run.log.sent.size(), 2u);
    EXPECT_EQ(bytesOf(run.log.sent[0]), clockBytes(3, {0, 0x26, 0x12, 0x16, 0x18, 0x07}));
    EXPECT_EQ(bytesOf(run.log.sent[1]), clockBytes(5, {0, 0x26, 0x12, 0x16, 0x18, 0x07}));
    EXPECT_FALSE(run.clock.setClockEnabled());

    // The rest of the hour stays quiet; the next setting comes an hour after the first tick.
    run.runFor(3'580'000ms);
    // The local time is now 19:06:40.1, ten seconds before the second hourly tick; the next 20
    // seconds pass that tick and the full minute 19:07:00.
    EXPECT_EQ(run.log.sent.size(), 2u);
    run.runFor(20'000ms);
    ASSERT_EQ(run.log.sent.size(), 4u);
    EXPECT_EQ(bytesOf(run.log.sent[2]), clockBytes(3, {0, 0x26, 0x12, 0x16, 0x19, 0x07}));
}

TEST(GatewayClock, NothingWithSetclockOff) {
    ClockRun run(false, at(18, 6, 40));
    run.clock.request(5);
    // More than an hour, so a second hourly tick and the full minute after it pass as well.
    run.runFor(3'700'000ms);
    EXPECT_TRUE(run.log.sent.empty());
}

TEST(GatewayClock, RequestIsAnsweredAtOnceAndAgainAtTheNextFullMinute) {
    // After the hourly setting (tick at 09:30:30, telegrams at 09:31:00).
    ClockRun run(true, at(9, 30, 20));
    run.runFor(45'000ms);
    ASSERT_EQ(run.log.sent.size(), 2u);
    run.log.sent.clear();

    run.clock.request(2);
    // One tick at 09:31:05 is enough for the answer; the 60 seconds after it contain the full
    // minute 09:32:00.
    run.runFor(50ms);
    ASSERT_EQ(run.log.sent.size(), 1u);
    EXPECT_EQ(bytesOf(run.log.sent[0]), clockBytes(3, {0, 0x26, 0x12, 0x16, 0x09, 0x31}));

    run.runFor(60'000ms);
    ASSERT_EQ(run.log.sent.size(), 2u);
    EXPECT_EQ(bytesOf(run.log.sent[1]), clockBytes(3, {0, 0x26, 0x12, 0x16, 0x09, 0x32}));
    EXPECT_FALSE(run.clock.setClockEnabled());
}

TEST(GatewayClock, Command71FromAZoneSetsItsClockAndSendsTheNumbers) {
    TestDataDir dir;
    SentLog log;
    TTANManager tans{log.sender};
    GatewayClock clock{log.sender, MonoTime{}};
    TBlockTrans blocks{log.sender, tans, clock};
    properties settings = plantSettings(true);
    settings.setTAN = true;
    TransportAccess history(zvdirectorys{QString(), dir.localDir(), dir.dataDir()}, false);
    tans.loadtans(settings, history, repzone);
    blocks.loadsettings(settings, repzone);
    canmsg20 number = maketelegram(5, 0, 252, 21, {5, 0, 1, 0});
    blocks.checkmessage(number, 5);
    ASSERT_TRUE(log.sent.empty());

    canmsg20 request = maketelegram(5, 0, 252, 71, {6});
    EXPECT_TRUE(blocks.checkmessage(request, 5));
    ASSERT_EQ(log.sent.size(), 1u);
    EXPECT_EQ(bytesOf(log.sent[0]),
              expectedBytes({5, 252, 0, 153, 4, 5, 0, 0, 0, 0}, {33, 0, 1, 0}));
    // One second after the start the hourly setting is not yet due, so this telegram comes from
    // the request.
    clock.tick(MonoTime{} + 1s, at(12, 0, 30));
    ASSERT_EQ(log.sent.size(), 2u);
    EXPECT_EQ(bytesOf(log.sent[1]), clockBytes(5, {0, 0x26, 0x12, 0x16, 0x12, 0x00}));

    // Another request code is only taken as handled.
    canmsg20 other = maketelegram(5, 0, 252, 71, {7});
    EXPECT_TRUE(blocks.checkmessage(other, 5));
    EXPECT_EQ(log.sent.size(), 2u);
}

} // namespace
