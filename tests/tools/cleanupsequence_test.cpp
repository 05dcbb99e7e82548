/*
 * Drives the clean-up sequence over files in a temporary data folder, with the clock and the disk
 * space supplied by the test. A test places its log files, if it has any, calls open() to build
 * the clean-up, its worker and the sequence, and then steps by hand or lets the timer run. The
 * sequence's signals are gathered in the fixture and compared with the expected texts, counts and
 * remaining files.
 */
#include "apps/tools/filemanager/cleanupsequence.h"

#include "apps/tools/filemanager/cleanupworker.h"
#include "apps/tools/filemanager/logcleanup.h"
#include "shared/services/language.h"
#include "tests/support/testdatadir.h"
#include "tests/tools/eventwait.h"
#include "tests/tools/logfiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace logcleanup;
using namespace std::chrono_literals;
using State = CleanupSequence::State;

class CleanupSequenceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { coreApplication(); }

    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        ASSERT_TRUE(language.isloaded());
    }

    void open() {
        CleanupEnvironment env = CleanupEnvironment::system();
        env.clock = [] { return logfiles::now; };
        // Looks up space at each query, and the answer stays the same however many files have been
        // deleted since.
        env.disk = [this](const QString&) { return space; };
        cleanup = std::make_unique<LogCleanup>(dir.dataDir(), env);
        worker = std::make_unique<CleanupWorker>(*cleanup);
        sequence = std::make_unique<CleanupSequence>(*worker, language);
        QObject::connect(sequence.get(), &CleanupSequence::statusChanged,
                         [this](const QString& text) { lines.push_back(text); });
        QObject::connect(sequence.get(), &CleanupSequence::examining,
                         [this](const QString& path) { examined.push_back(path); });
        QObject::connect(sequence.get(), &CleanupSequence::restoreRequested,
                         [this] { ++restores; });
        QObject::connect(sequence.get(), &CleanupSequence::closeRequested, [this] { ++closes; });
    }

    // One tick of the two-second timer; a step it starts is waited for, as the timer rests
    // meanwhile.
    void tick() {
        sequence->tick();
        ASSERT_TRUE(waitUntil([this] { return !worker->busy(); }, 10s));
    }

    void runWhole() {
        // Five ticks lead from the initial state to the close request, without start() and its
        // two-second waits.
        for (int n = 0; n < 5; ++n)
            tick();
    }

    bool exists(const QString& name) const {
        return QFileInfo::exists(logfiles::canData(dir) + name);
    }
    QString text(int number) const { return language.gettext(number); }

    TestDataDir dir;
    TLanguage& language = TLanguage::instance();
    std::optional<DiskSpace> space = DiskSpace{1000, 500};
    // Each of these three refers to the one before it; members are destroyed in reverse order, so
    // the sequence goes before its worker and the worker before its clean-up.
    std::unique_ptr<LogCleanup> cleanup;
    std::unique_ptr<CleanupWorker> worker;
    std::unique_ptr<CleanupSequence> sequence;
    std::vector<QString> lines;
    std::vector<QString> examined;
    int restores = 0;
    int closes = 0;
};

TEST_F(CleanupSequenceTest, OldFilesOnAHalfEmptyDiskGiveTwoDeleted) {
    logfiles::make(dir, "ZV20CAN2022010100.CAN", 400);
    logfiles::make(dir, "ZV20CAN2022020100.CAN", 380);
    logfiles::make(dir, "ZV20CAN2023050100.CAN", 10);
    open();
    runWhole();
    EXPECT_EQ(lines, (std::vector<QString>{"", text(92), "", text(94), "", "2 " + text(93), ""}));
    EXPECT_EQ(sequence->deleted(), 2);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(restores, 1) << "after the space step";
    EXPECT_FALSE(sequence->ticking());
    EXPECT_TRUE(exists("ZV20CAN2023050100.CAN"));
    // The last file examined is the one that stays, so examining goes on after the two deletions.
    EXPECT_EQ(examined.back(), logfiles::canData(dir) + "ZV20CAN2023050100.CAN");
}

// The count runs on across the year and space steps. With 100 of 1000 reported throughout, the
// files made with 400, 200 and 100 go, and the one made with 30 stays although the reported space
// never rises.
TEST_F(CleanupSequenceTest, BothStepsCountTogether) {
    logfiles::make(dir, "ZV20CAN2022010100.CAN", 400);
    logfiles::make(dir, "ZV20CAN2023010100.CAN", 200);
    logfiles::make(dir, "ZV20CAN2023040100.CAN", 100);
    logfiles::make(dir, "ZV20CAN2023060100.CAN", 30);
    space = DiskSpace{1000, 100};
    open();
    runWhole();
    EXPECT_EQ(sequence->deleted(), 3);
    EXPECT_EQ(lines[5], "3 " + text(93));
    EXPECT_TRUE(exists("ZV20CAN2023060100.CAN"));
}

// An unknown disk space must not be taken for a full disk: the file made with 200, which is
// deleted when 100 of 1000 is reported, stays here.
TEST_F(CleanupSequenceTest, AFailedDiskQueryDeletesNothingByTheSpaceRule) {
    logfiles::make(dir, "ZV20CAN2023010100.CAN", 200);
    space = std::nullopt;
    open();
    runWhole();
    EXPECT_EQ(sequence->deleted(), 0);
    EXPECT_EQ(lines[5], "0 " + text(93));
    EXPECT_TRUE(exists("ZV20CAN2023010100.CAN"));
    EXPECT_EQ(closes, 1);
}

TEST_F(CleanupSequenceTest, NoLogFilesAndShortOfSpaceStillRunsToTheEnd) {
    space = DiskSpace{1000, 10};
    open();
    runWhole();
    EXPECT_EQ(lines, (std::vector<QString>{"", text(92), "", text(94), "", "0 " + text(93), ""}));
    EXPECT_TRUE(examined.empty());
    EXPECT_EQ(closes, 1);
}

TEST_F(CleanupSequenceTest, StartsOnceAndATickEveryTwoSeconds) {
    logfiles::make(dir, "ZV20CAN2022010100.CAN", 400);
    open();
    EXPECT_FALSE(sequence->ticking());
    sequence->start();
    EXPECT_TRUE(sequence->ticking());
    runEvents(1500ms);
    EXPECT_EQ(sequence->state(), State::ResetCount) << "nothing before two seconds";
    ASSERT_TRUE(waitUntil([this] { return sequence->state() == State::YearStep; }, 3s));
    // Activating the window again while the year step waits for its turn changes nothing.
    sequence->start();
    // One of the five ticks has passed; the other four take about 8 seconds, and the rest of the
    // 15 is for the steps themselves.
    ASSERT_TRUE(waitUntil([this] { return closes == 1; }, 15s));
    EXPECT_EQ(sequence->deleted(), 1);
    EXPECT_FALSE(exists("ZV20CAN2022010100.CAN"));
}

TEST_F(CleanupSequenceTest, AStartDuringAStepDoesNotRunTheSequenceBesideIt) {
    open();
    sequence->start();
    // The year step is running: its timer rests.
    sequence->tick();
    // Calls the sequence directly, as the fixture's tick() would wait for the worker and the step
    // would be over before start() is tried.
    sequence->tick();
    // The state already names the next step while the worker is still on the year step.
    ASSERT_EQ(sequence->state(), State::SpaceStep);
    EXPECT_FALSE(sequence->ticking());
    sequence->start();
    EXPECT_FALSE(sequence->ticking()) << "a new activation must not start the sequence timer";
    ASSERT_TRUE(waitUntil([this] { return !worker->busy(); }, 10s));
    // Waited for separately, because the worker being idle does not yet mean that the timer runs
    // again.
    ASSERT_TRUE(waitUntil([this] { return sequence->ticking(); }, 2s));
}

} // namespace
