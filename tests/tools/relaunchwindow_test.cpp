/*
 * Drives the restart window and its countdown inside the test process, with a counting callback in
 * place of a real program start. The fixture gives the countdown a fixed folder and hands it to
 * the window; the tests then advance it with step() instead of waiting for seconds to pass. The
 * starts counter tells whether a start was tried, and startWorks sets the result that the
 * countdown gets back.
 */
#include "apps/tools/relaunch/relaunchcountdown.h"
#include "apps/tools/relaunch/ui/relaunchmain.h"
#include "tests/support/guiapplication.h"
#include "tests/tools/eventwait.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class RelaunchWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    int starts = 0;
    bool startWorks = true;
    // The callback reads startWorks when it is called, so a test can still change it after the
    // fixture is built.
    RelaunchCountdown countdown{QStringLiteral("/opt/zelva/"),
                                [this](const QString&, const QString&) {
                                    ++starts;
                                    return startWorks;
                                }};
    // Declared after countdown because it is built on it; members are destroyed in reverse, so the
    // window goes first.
    TRelaunchMain window{countdown};
};

TEST_F(RelaunchWindow, ShowsTheCountdownAndRunsItOnceShown) {
    EXPECT_EQ(window.windowTitle(), "Zelva Relaunch");
    EXPECT_EQ(window.size(), QSize(339, 100));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a single fixed border";
    EXPECT_EQ(window.Label1->text(), "Relaunch of Zelva in: 5 sec.");
    EXPECT_EQ(window.Button1->text(), "Abort");
    EXPECT_FALSE(countdown.running());
    window.show();
    EXPECT_TRUE(countdown.running());
    countdown.step();
    countdown.step();
    EXPECT_EQ(window.Label1->text(), "Relaunch of Zelva in: 3 sec.");
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/relaunch.png")));
    // With the two steps above this makes six, one more than the five seconds shown at first.
    for (int tick = 0; tick < 4; ++tick)
        countdown.step();
    EXPECT_EQ(starts, 1);
    ASSERT_TRUE(waitUntil([this] { return !window.isVisible(); }, 2s));
}

TEST_F(RelaunchWindow, AbortClosesWithoutStarting) {
    window.show();
    countdown.step();
    window.Button1->click();
    ASSERT_TRUE(waitUntil([this] { return !window.isVisible(); }, 2s));
    // Longer than one second of the countdown, so a tick that survived the abort would show up
    // here.
    runEvents(1500ms);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(countdown.ended());
}

TEST_F(RelaunchWindow, ClosingTheWindowAborts) {
    window.show();
    window.close();
    EXPECT_TRUE(countdown.ended());
    for (int tick = 0; tick < 6; ++tick)
        countdown.step();
    EXPECT_EQ(starts, 0);
}

TEST_F(RelaunchWindow, FailedStartIsShownBeforeTheWindowCloses) {
    startWorks = false;
    QStringList shown;
    bool visibleWhileShown = false;
    window.setMessageShower([&](const QString& text) {
        // Visibility is sampled inside the callback, since the window closes afterwards.
        shown.append(text);
        visibleWhileShown = window.isVisible();
    });
    window.show();
    for (int tick = 0; tick < 6; ++tick)
        countdown.step();
    EXPECT_EQ(shown, QStringList{"Could not start '/opt/zelva/Zelva20'!"});
    EXPECT_TRUE(visibleWhileShown);
    ASSERT_TRUE(waitUntil([this] { return !window.isVisible(); }, 2s));
}

} // namespace
