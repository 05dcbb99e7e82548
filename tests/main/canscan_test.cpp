/*
 * Runs TCANscan with its two real scanner threads against a telegram log and watches what they
 * hand on. A timer, the Poller, creates the scanners and starts a new one when one has ended by an
 * error. The first scanner turns telegrams into events, the second keeps the device status, and
 * both reach the rest of the program through the functions in ScanWiring. Tests set up the wiring
 * and usually log telegrams first, then start the Poller and run the event loop until the result
 * appears, since neither the timer nor the calls queued to the main thread work without it.
 */
#include "apps/main/canscan.h"

#include "tests/main/coreapplication.h"
#include "tests/main/statustest.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace scantest;
using namespace std::chrono_literals;

namespace {

constexpr auto tick = 20ms;

class CanScanTest : public ServerTest {
  protected:
    void SetUp() override {
        // Has to exist before any timer or queued call is used, so it comes ahead of the base
        // set-up.
        coreApplication();
        ServerTest::SetUp();
        wiring.getproperties = [this] {
            // Counted so that a test can tell whether a restarted scanner took its settings again.
            ++settingsTaken;
            return settings;
        };
        wiring.setline = [this](int line, const QString& text) { lines.emplace_back(line, text); };
    }

    // An event belongs to a telegram if time and source offset both agree. The times from next()
    // differ for every telegram, so an event is not credited to the wrong one.
    bool eventMadeOf(const canmsg20& t) const {
        for (const event20& e : events())
            if (e.time == t.time && e.source == canOffset(t))
                return true;
        return false;
    }
    // Counts instead of stopping at the first match, to show that a restart makes no event twice.
    int eventsMadeOf(const canmsg20& t) const {
        int n = 0;
        for (const event20& e : events())
            n += e.time == t.time && e.source == canOffset(t);
        return n;
    }
    // Each telegram a second after the one before, all well before the clock's time, so that no
    // telegram is recent enough to ask a device for its version.
    ZvDateTime next() { return at(16, 0, 0) + (++m_seconds) * oneSecond; }

    properties settings = portsOfZones2And4();
    ScanWiring wiring;
    std::atomic<int> settingsTaken{0};
    std::vector<std::pair<int, QString>> lines;

  private:
    int m_seconds = 0;
};

} // namespace

TEST_F(CanScanTest, ThePollerStartsBothScannersWhichFollowTheLog) {
    std::vector<int> mails;
    bool mailsOnMainThread = true;
    int beeps = 0;
    wiring.TriggerErrorMail = [&](int kind) {
        mails.push_back(kind);
        // Combined over all calls, so one mail triggered on a scanner thread is enough to fail the
        // test.
        mailsOnMainThread = mailsOnMainThread && QThread::currentThread() == qApp->thread();
    };
    wiring.beep = [&] { ++beeps; };
    const canmsg20 before = log(telegram(2, 0, 255, 150, {1, 2}), next());
    TCANscan scan(link, wiring, tick);
    // Building the owner starts nothing. The scanners appear once the Poller has been started and
    // the event loop runs.
    EXPECT_FALSE(scan.Poller->isActive());
    scan.Poller->start();
    ASSERT_TRUE(runUntil([&] { return scan.scan1() && scan.scan2(); }));
    EXPECT_EQ(scan.scan1()->objectName(), QStringLiteral("CANscan1"));
    EXPECT_EQ(scan.scan2()->objectName(), QStringLiteral("CANscan2"));
    EXPECT_EQ(settingsTaken, 1);

    ASSERT_TRUE(runUntil([&] { return eventMadeOf(before); }));
    // The status scanner handles only what comes after its start, which the test cannot see:
    // it goes on giving the device news until one reaches its record.
    uint8_t state = 0;
    ASSERT_TRUE(runUntil([&] {
        log(telegram(2, 3, 0, 2, {++state, 0, 0, 0, 1}), next());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return status(0x0203).written == 1;
    }));
    const canmsg20 after = log(telegram(2, 0, 255, 151, {0, 0, 0, 0, 7}), next());
    log(telegram(2, 0, 255, 71, {3, 3, 0}), next());
    log(telegram(2, 0, 255, 69, {}), next());
    ASSERT_TRUE(runUntil([&] { return mails.size() == 2 && beeps == 1 && eventMadeOf(after); }));
    EXPECT_EQ(mails, (std::vector<int>{1, 2}));
    EXPECT_TRUE(mailsOnMainThread);
    EXPECT_EQ(status(0x02FE).zonestate, 3);
    EXPECT_EQ(scan.scan1Starts(), 1);
    EXPECT_EQ(scan.scan2Starts(), 1);
    EXPECT_TRUE(lines.empty());
}

// The block telegram lies between a and b, and its handler throws the first time. The new scanner
// resumes after the last event made, which is a's. So a is not repeated, the block telegram is
// handled a second time and b follows, each of a and b giving one event.
TEST_F(CanScanTest, AFirstScannerEndedByAnErrorIsStartedAgainAndGoesOnAfterItsLastEvent) {
    std::atomic<int> blockCalls{0};
    wiring.handlemessage = [&](const canmsg20&) {
        if (++blockCalls == 1)
            throw std::runtime_error("block watch failed");
    };
    const canmsg20 a = log(telegram(2, 0, 255, 150, {1, 2}), next());
    log(telegram(2, 0, 252, 200, {2, 1, 16, 49, 0, 20}), next());
    const canmsg20 b = log(telegram(2, 0, 255, 151, {0, 0, 0, 0, 7}), next());
    TCANscan scan(link, wiring, tick);
    scan.Poller->start();

    ASSERT_TRUE(runUntil([&] { return scan.scan1Starts() == 2 && eventMadeOf(b); }));
    EXPECT_EQ(lines, (std::vector<std::pair<int, QString>>{{0, "Scanthread-1 terminated!"}}));
    EXPECT_EQ(eventsMadeOf(a), 1);
    EXPECT_EQ(eventsMadeOf(b), 1);
    EXPECT_EQ(blockCalls, 2) << "the block telegram reaches the block transfer again";
    EXPECT_EQ(scan.scan2Starts(), 1);
}

TEST_F(CanScanTest, ASecondScannerEndedByAnErrorIsStartedAgainWithFreshSettings) {
    std::atomic<int> bottles{0};
    wiring.RecordSampleBottle = [&](uint16_t, uint16_t, ZvDateTime) {
        if (++bottles == 1)
            throw std::runtime_error("bottle list not writable");
    };
    settings.modul[0] = true;
    log(telegram(2, 0, 255, 150, {1, 2}), next());
    TCANscan scan(link, wiring, tick);
    scan.Poller->start();
    // The second scanner ignores telegrams logged before its start, so one telegram might come too
    // early. New ones are logged on every pass until the error has happened and the restart is
    // counted.
    ASSERT_TRUE(runUntil([&] {
        log(telegram(2, 3, 0, 55, {160, 0, 1, 0, 1}), next());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return scan.scan2Starts() == 2;
    }));
    EXPECT_EQ(lines, (std::vector<std::pair<int, QString>>{{1, "debug scan2"}}));
    // Once for the first start and once for the restart; the first scanner goes on running.
    EXPECT_EQ(settingsTaken, 2);
    EXPECT_EQ(scan.scan1Starts(), 1);
    ASSERT_TRUE(runUntil([&] {
        log(telegram(2, 3, 0, 55, {160, 0, 1, 0, 1}), next());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return bottles >= 2;
    }));
}

TEST_F(CanScanTest, StopScanningEndsBothThreadsAndStartsNoneAgain) {
    log(telegram(2, 0, 255, 150, {1, 2}), next());
    TCANscan scan(link, wiring, tick);
    scan.Poller->start();
    ASSERT_TRUE(runUntil([&] { return scan.scan1() && scan.scan2(); }));
    scan.StopScanning();
    EXPECT_FALSE(scan.Poller->isActive());
    // Ending a thread takes a moment, so it is waited for. The scanner objects stay in place after
    // StopScanning and can still be asked.
    ASSERT_TRUE(
        runUntil([&] { return scan.scan1()->isFinished() && scan.scan2()->isFinished(); }, 2s));
    EXPECT_FALSE(scan.scan1()->failed());
    // The condition never holds, so this simply runs the event loop for 10 * 20 = 200 ms, in which
    // a Poller still active would have started new scanners.
    runUntil([] { return false; }, 10 * tick);
    EXPECT_EQ(scan.scan1Starts(), 1);
    EXPECT_EQ(scan.scan2Starts(), 1);
    EXPECT_TRUE(lines.empty()) << "no end is reported while the program stops";
}

// The scanners' own parts go before their thread base waits for them: the owner waits first, so
// a scanner still busy with the log never runs into a half-destroyed object.
TEST_F(CanScanTest, TheOwnerGoesWhileTheScannersAreBusy) {
    for (int k = 0; k < 50; ++k)
        log(telegram(2, 0, 255, 150, {1, 2}), next());
    // Whether a scanner is busy just as its owner goes is a matter of timing, so the end is
    // repeated 30 times.
    for (int round = 0; round < 30; ++round) {
        TCANscan scan(link, wiring, tick);
        scan.Poller->start();
        ASSERT_TRUE(runUntil([&] { return scan.scan1() && scan.scan2(); }));
    }
}

// A thread ends at once on request, also in the middle of its 250-ms wait for a log to begin
// with.
TEST_F(CanScanTest, TheOwnerEndsWaitingThreadsWhenItGoes) {
    std::chrono::steady_clock::time_point ending;
    {
        TCANscan scan(link, wiring, tick);
        scan.Poller->start();
        ASSERT_TRUE(runUntil([&] { return scan.scan1() && scan.scan2(); }));
        runUntil([] { return false; }, 50ms);
        EXPECT_TRUE(scan.scan1()->isRunning()) << "no log yet: still looking for a start";
        ending = std::chrono::steady_clock::now();
    }
    // The owner went about 50 ms into a 250-ms wait. Sitting out the rest would take some 200 ms,
    // so staying below 150 ms shows that the wait was broken off.
    EXPECT_LT(std::chrono::steady_clock::now() - ending, 150ms);
}
