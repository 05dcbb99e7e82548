/*
 * Tests the countdown that starts the main program again, by calling its ticks by hand and by
 * letting its own timer run. Where a test passes a start function, no process is created; without
 * one the countdown starts a real program, which leaves a note of its path and current directory.
 * The fixture records the signals for text, failure and end. In each course tested the end is
 * signalled once, after a start, a failed start or an abort.
 */
#include "apps/tools/relaunch/relaunchcountdown.h"

#include "tests/support/capturedwarnings.h"
#include "tests/support/testfiles.h"
#include "tests/tools/eventwait.h"
#include "tests/tools/relaunchfolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class RelaunchTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { coreApplication(); }

    // Call this before the first step, as earlier signals are not recorded. The connections point
    // into the fixture, so the countdown must not outlive it; the tests keep it as a local
    // variable.
    void watch(RelaunchCountdown& countdown) {
        QObject::connect(&countdown, &RelaunchCountdown::textChanged,
                         [this](const QString& text) { texts.push_back(text); });
        QObject::connect(&countdown, &RelaunchCountdown::startFailed,
                         [this](const QString& text) { failures.push_back(text); });
        QObject::connect(&countdown, &RelaunchCountdown::finished, [this] { ++finished; });
    }

    std::vector<QString> texts;
    std::vector<QString> failures;
    int finished = 0;
};

TEST_F(RelaunchTest, CountsDownFromFiveAndStartsOnTheSixthTick) {
    std::vector<int> startedAt;
    // The start function refers to the countdown being constructed, which works because it is not
    // called before the sixth step.
    RelaunchCountdown countdown(QStringLiteral("/opt/zelva/"),
                                [&](const QString& folder, const QString& executable) {
                                    EXPECT_EQ(folder, "/opt/zelva/");
                                    EXPECT_EQ(executable, "Zelva20.exe");
                                    startedAt.push_back(countdown.counter());
                                    return true;
                                });
    watch(countdown);
    // Five steps take the counter from 5 to 0 and start nothing. The sixth takes it to -1,
    // announces that text and starts the program.
    for (int tick = 1; tick <= 5; ++tick)
        countdown.step();
    EXPECT_TRUE(startedAt.empty());
    EXPECT_EQ(finished, 0);
    countdown.step();
    EXPECT_EQ(texts, (std::vector<QString>{
                         "Relaunch of Zelva in: 4 sec.", "Relaunch of Zelva in: 3 sec.",
                         "Relaunch of Zelva in: 2 sec.", "Relaunch of Zelva in: 1 sec.",
                         "Relaunch of Zelva in: 0 sec.", "Relaunch of Zelva in: -1 sec."}));
    EXPECT_EQ(startedAt, std::vector<int>{-1});
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(failures.empty());
    // A step after the end must be ignored, with no second start.
    countdown.step();
    EXPECT_EQ(startedAt.size(), 1u) << "ended";
    EXPECT_EQ(RelaunchCountdown::countdowntext(5), "Relaunch of Zelva in: 5 sec.");
}

TEST_F(RelaunchTest, StartsTheMainProgramByItsFullPathInTheProgramFolder) {
    const RelaunchFolder folder(true);
    // Without a start function the countdown launches the program in the folder for real.
    RelaunchCountdown countdown(folder.path());
    watch(countdown);
    EXPECT_EQ(countdown.commandline(), folder.mainProgram());
    for (int tick = 0; tick < 6; ++tick)
        countdown.step();
    // The started program writes from its own process, so its note may come after the countdown
    // has ended. Waiting for two line ends makes sure that both lines are complete.
    ASSERT_TRUE(waitUntil([&] { return fileContent(folder.note()).count('\n') == 2; }, 10s));
    const QList<QByteArray> note = fileContent(folder.note()).split('\n');
    EXPECT_EQ(QString::fromLocal8Bit(note[0]), folder.mainProgram());
    // The reported directory has no closing slash, while the folder's path has one.
    EXPECT_EQ(QString::fromLocal8Bit(note[1]) + u'/', folder.path()) << "its current directory";
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(finished, 1);
}

TEST_F(RelaunchTest, RunsOnItsOwnTimerOnceActivated) {
    int starts = 0;
    RelaunchCountdown countdown(QStringLiteral("/opt/zelva/"), [&](const QString&, const QString&) {
        ++starts;
        return true;
    });
    watch(countdown);
    countdown.activate();
    ASSERT_TRUE(waitUntil([this] { return texts.size() == 1; }, 3s));
    // Activating the window again keeps the second that runs.
    countdown.activate();
    // Six ticks, from 4 down to -1, give six texts and one start. A second activate() that began
    // anew or added a timer would change these counts.
    ASSERT_TRUE(waitUntil([this] { return finished == 1; }, 10s));
    EXPECT_EQ(texts.size(), 6u);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(countdown.running());
    countdown.activate();
    EXPECT_FALSE(countdown.running()) << "nothing runs after the end";
}

TEST_F(RelaunchTest, AbortStartsNothing) {
    const RelaunchFolder folder(true);
    RelaunchCountdown countdown(folder.path());
    watch(countdown);
    countdown.activate();
    countdown.step();
    countdown.step();
    countdown.abort();
    EXPECT_FALSE(countdown.running());
    EXPECT_EQ(finished, 1);
    // Steps after the abort change nothing: the two texts from before remain the total, and a
    // second abort does not signal the end again.
    for (int tick = 0; tick < 6; ++tick)
        countdown.step();
    countdown.abort();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(texts.size(), 2u);
    // Gives a program started by mistake some time to write its note before the check that there
    // is none.
    runEvents(300ms);
    EXPECT_FALSE(QFile::exists(folder.note()));
}

TEST_F(RelaunchTest, AMissingMainProgramIsReportedOnceAndTheToolEnds) {
    const RelaunchFolder folder(false);
    RelaunchCountdown countdown(folder.path());
    watch(countdown);
    // Starts as true, so the check below also fails if the signal never arrives. The slot reads
    // the state while the failure is being reported, when the timer must already have stopped.
    bool runningWhileReported = true;
    QObject::connect(&countdown, &RelaunchCountdown::startFailed,
                     [&] { runningWhileReported = countdown.running(); });
    countdown.activate();
    CapturedWarnings warnings("zelva.relaunch");
    for (int tick = 0; tick < 6; ++tick)
        countdown.step();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Could not start '" + folder.mainProgram() + "'!");
    EXPECT_FALSE(runningWhileReported) << "no second start while the message waits";
    EXPECT_EQ(finished, 1);
    // Longer than the one second between ticks, so a timer still running would get the chance to
    // report a second failure.
    runEvents(1500ms);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(warnings.messages().size(), 1);
}

} // namespace
