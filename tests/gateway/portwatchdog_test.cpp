#include "apps/gateway/commports.h"
#include "apps/gateway/portwatchdog.h"
#include "apps/gateway/probetelegram.h"
#include "tests/support/ptypair.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the watchdog showed and sent, pass by pass.
class RecordingHost : public WatchdogHost {
  public:
    void sendprobe(uint8_t zone) override { probes.push_back(zone); }
    void showalert(bool show) override {
        alertVisible = show;
        if (show)
            ++alertShows;
    }
    bool frontVisible() const override { return front; }
    void showFront(bool show) override { front = show; }
    void showportstate() override { ++repaints; }

    std::vector<uint8_t> probes;
    bool alertVisible = false;
    int alertShows = 0;
    bool front = false;
    int repaints = 0;
};

// A clock the test moves.
struct ManualClock {
    std::chrono::steady_clock::time_point now{};
    TickClock tick() {
        return [this] { return now; };
    }
};

// Two real lines on pseudo-terminals: zone 7 on the first, zone 5 on the second.
class WatchdogOnLines : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "gateway_ports_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    WatchdogOnLines() {
        std::array<ComPort, PortTable::zoneCount> com{};
        com[3] = ComPort{2};
        com[7] = ComPort{2};
        com[5] = ComPort{4};
        table = PortTable(com, [this](ComPort n) {
            return QString::fromLocal8Bit(n == ComPort{2} ? first.path() : second.path());
        });
        ports = std::make_unique<CommPorts>(table);
        watchdog = std::make_unique<PortWatchdog>(table, *ports, host, clock.tick());
        watchdog->start();
    }

    // Moves the clock to the next pass and runs it.
    void pass() {
        clock.now = watchdog->nextPass();
        ASSERT_TRUE(watchdog->poll());
    }

    // What a pass did to one line, from the outside: o opened it, p probed, c closed, a alert,
    // - nothing.
    std::string passOnLine(PortIndex port) {
        const bool wasOpen = ports->isportopen(port);
        const size_t probes = host.probes.size();
        const int alerts = host.alertShows;
        pass();
        std::string seen;
        if (!wasOpen && ports->isportopen(port))
            seen += 'o';
        if (host.probes.size() > probes)
            seen += 'p';
        if (wasOpen && !ports->isportopen(port))
            seen += 'c';
        if (host.alertShows > alerts)
            seen += 'a';
        return seen.empty() ? "-" : seen;
    }

    PtyPair first;
    PtyPair second;
    PortTable table;
    std::unique_ptr<CommPorts> ports;
    RecordingHost host;
    ManualClock clock;
    std::unique_ptr<PortWatchdog> watchdog;
};

TEST_F(WatchdogOnLines, PassesRunThreeSecondsAfterStartThenEveryFifteen) {
    const auto start = clock.now;
    clock.now = start + 2999ms;
    EXPECT_FALSE(watchdog->poll());
    clock.now = start + 3s;
    EXPECT_TRUE(watchdog->poll());
    EXPECT_FALSE(watchdog->poll());
    clock.now = start + 17999ms;
    EXPECT_FALSE(watchdog->poll());
    clock.now = start + 18s;
    EXPECT_TRUE(watchdog->poll());
    EXPECT_EQ(host.repaints, 2);
}

TEST_F(WatchdogOnLines, SilentLineIsProbedClosedReopenedThenAlertedAtEveryPass) {
    std::vector<std::string> cycle;
    for (int i = 0; i < 14; ++i)
        cycle.push_back(passOnLine(portAt(0)));
    const std::vector<std::string> expected = {"o", "p", "c",  "o",  "p", "c", "o",
                                               "p", "c", "oa", "pa", "a", "a", "a"};
    EXPECT_EQ(cycle, expected);
    EXPECT_TRUE(host.front);
    EXPECT_TRUE(host.alertVisible);
    EXPECT_EQ(watchdog->state(portAt(0)).closes, 3);
    // Both lines were probed by their port zones: zone 7 stands for COM2.
    EXPECT_EQ(std::count(host.probes.begin(), host.probes.end(), 7), 4);
    EXPECT_EQ(std::count(host.probes.begin(), host.probes.end(), 5), 4);
}

TEST_F(WatchdogOnLines, TextFromTheLineEndsTheCycleAndTrustsTheLineForThirtyPasses) {
    for (int i = 0; i < 12; ++i)
        pass();
    ASSERT_TRUE(host.alertVisible);
    watchdog->notedata(portAt(0));
    EXPECT_EQ(passOnLine(portAt(0)), "a"); // the other line still alerts
    EXPECT_TRUE(watchdog->state(portAt(0)).trusted);
    EXPECT_EQ(watchdog->state(portAt(0)).closes, 0);

    const size_t probesBefore = std::count(host.probes.begin(), host.probes.end(), 7);
    for (int i = 0; i < 30; ++i)
        pass();
    EXPECT_EQ(std::count(host.probes.begin(), host.probes.end(), 7), probesBefore);
    pass(); // the 31st pass looks at the line again: silent, so it is probed
    EXPECT_EQ(std::count(host.probes.begin(), host.probes.end(), 7), probesBefore + 1);
    EXPECT_FALSE(watchdog->state(portAt(0)).trusted);
}

TEST_F(WatchdogOnLines, EchoGiveUpsOnADeadLineRaiseTheAlert) {
    // A zone that waits for echoes: every reopened line gets a telegram, no echo comes, and the
    // send path closes the line again before the watchdog's next pass.
    pass();
    watchdog->notedata(portAt(1));
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        if (ports->isportopen(portAt(0))) {
            ports->closeport(portAt(0));
            watchdog->echogiveup(portAt(0));
        }
        watchdog->notedata(portAt(1));
        seen.push_back(passOnLine(portAt(0)));
    }
    const std::vector<std::string> expected = {"o", "o", "oa", "oa", "oa", "oa"};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(host.alertVisible);
}

TEST_F(WatchdogOnLines, EchoGiveUpMakesATrustedLineBeLookedAtNextPass) {
    pass();
    watchdog->notedata(portAt(0));
    pass();
    ASSERT_TRUE(watchdog->state(portAt(0)).trusted);
    ports->closeport(portAt(0));
    watchdog->echogiveup(portAt(0));
    EXPECT_EQ(passOnLine(portAt(0)), "o");
    EXPECT_FALSE(watchdog->state(portAt(0)).trusted);
    EXPECT_EQ(watchdog->state(portAt(0)).closes, 1);
}

TEST_F(WatchdogOnLines, EveryFourthQuietPassClosesFrontWindowAndAlert) {
    pass(); // opens both: trouble, the front window shows
    ASSERT_TRUE(host.front);
    host.alertVisible = true;
    std::vector<bool> frontAfter;
    for (int i = 0; i < 8; ++i) {
        watchdog->notedata(portAt(0));
        watchdog->notedata(portAt(1));
        pass();
        frontAfter.push_back(host.front);
        host.front = true;
    }
    // The first pass after opening trusts both lines, the next thirty skip them: all quiet.
    const std::vector<bool> expected = {true, true, true, false, true, true, true, false};
    EXPECT_EQ(frontAfter, expected);
    EXPECT_FALSE(host.alertVisible);
}

TEST(ProbeTelegram, IsCommand61ToTheZoneWithData58) {
    const canmsg20 m = probetelegram(9);
    EXPECT_EQ(m.zone, 9);
    EXPECT_EQ(m.sender, 255);
    EXPECT_EQ(m.receiver, 0);
    EXPECT_EQ(m.command, 61);
    EXPECT_EQ(m.length, 1);
    EXPECT_EQ(m.kind, canKindNormal);
    EXPECT_EQ(m.flags, 0);
    EXPECT_EQ(m.data[0], 58);
    EXPECT_EQ(m.time, 0.0);
}

} // namespace
