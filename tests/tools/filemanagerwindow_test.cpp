/*
 * Drives the clean-up window through a run, one tick at a time, and checks its texts, size and
 * visibility between the ticks. The fixture builds cleanup, worker, sequence and window in that
 * order, each on the one before, with a fixed clock and disk answer. Showing the window starts the
 * sequence, so the tests call show() before their first tick().
 */
#include "apps/tools/filemanager/cleanupsequence.h"
#include "apps/tools/filemanager/cleanupworker.h"
#include "apps/tools/filemanager/logcleanup.h"
#include "apps/tools/filemanager/ui/filemanagermain.h"
#include "shared/model/zvbasic.h"
#include "shared/services/language.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/tools/eventwait.h"
#include "tests/tools/logfiles.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace logcleanup;
using namespace std::chrono_literals;

class FileManagerWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        // A fatal failure in SetUp skips the test body, so no test runs on the pointers that are
        // still null here.
        ASSERT_TRUE(language.isloaded());
        // The expected status texts depend on these two logs: the run later shows the second one
        // and counts 1. Another file here can change both.
        logfiles::make(dir, "ZV20CAN2022010100.CAN", 400);
        logfiles::make(dir, "ZV20CAN2023050100.CAN", 10);
        CleanupEnvironment env = CleanupEnvironment::system();
        env.clock = [] { return logfiles::now; };
        env.disk = [](const QString&) { return DiskSpace{1000, 100}; };
        cleanup = std::make_unique<LogCleanup>(dir.dataDir(), env);
        worker = std::make_unique<CleanupWorker>(*cleanup);
        sequence = std::make_unique<CleanupSequence>(*worker, language);
        window =
            std::make_unique<TFileManagerMain>(*sequence, language, [this] { worker->stop(); });
    }

    // Waiting for the worker means that the lines after tick() see a finished step. A timeout only
    // leaves this helper; the test body still goes on with its next line.
    void tick() {
        sequence->tick();
        ASSERT_TRUE(waitUntil([this] { return !worker->busy(); }, 10s));
    }

    bool screenshot(const QString& name) const {
        QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
        return window->grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name);
    }

    TestDataDir dir;
    TLanguage& language = TLanguage::instance();
    // Members are destroyed in reverse order, so the window goes first and the cleanup last, and
    // each object outlives the one built on it. Keep this order when adding a member.
    std::unique_ptr<LogCleanup> cleanup;
    std::unique_ptr<CleanupWorker> worker;
    std::unique_ptr<CleanupSequence> sequence;
    std::unique_ptr<TFileManagerMain> window;
};

TEST_F(FileManagerWindow, ShowsTitleStatusAndButtonsAndStartsTheSequence) {
    EXPECT_FALSE(sequence->ticking());
    window->show();
    EXPECT_TRUE(sequence->ticking()) << "the run begins when the window is shown";
    EXPECT_EQ(window->size(), QSize(622, 333));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowTitle(), "Zelva for Windows - Filemanager");
    EXPECT_EQ(window->Label1->text(), language.gettext(90) + "     " + TZVBasic::getversion());
    EXPECT_EQ(window->Label2->text(), language.gettext(91));
    EXPECT_TRUE(window->Label3->text().isEmpty());
    EXPECT_EQ(window->Button1->text(), language.gettext(95));
    EXPECT_EQ(window->Button2->text(), language.gettext(101));
    EXPECT_EQ(window->Image1->size(), QSize(593, 161));
    EXPECT_TRUE(screenshot(QStringLiteral("filemanager_start.png")));
}

TEST_F(FileManagerWindow, StatusLinesFollowTheRunAndTheWindowClosesAtItsEnd) {
    window->show();
    tick();
    EXPECT_TRUE(window->Label2->text().isEmpty());
    // After the second tick Label3 still names a file, while Label2 is already empty again.
    tick();
    EXPECT_EQ(window->Label3->text(), logfiles::canData(dir) + "ZV20CAN2023050100.CAN");
    EXPECT_TRUE(window->Label2->text().isEmpty()) << "cleared when the step ends";
    tick();
    tick();
    EXPECT_EQ(window->Label2->text(), "1 " + language.gettext(93));
    EXPECT_TRUE(screenshot(QStringLiteral("filemanager_count.png")));
    EXPECT_TRUE(window->isVisible());
    // Four ticks leave the window open and the fifth closes it, so a step added to the run shifts
    // the expectations of this test.
    tick();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FileManagerWindow, MinimisedDuringTheSpaceStepComesBack) {
    window->show();
    tick();
    // Two ticks bring the run to just before the space step ends, so the window is minimised at
    // the point from which the third tick must restore it.
    tick();
    window->Button1->click();
    EXPECT_TRUE(window->isMinimized());
    tick();
    EXPECT_FALSE(window->isMinimized()) << "the space step ended";
}

TEST_F(FileManagerWindow, CloseButtonEndsTheRunEarly) {
    window->show();
    // The checks follow the click directly, with no event loop run in between, so the window has
    // to be closed and the worker idle by the time click() returns.
    window->Button2->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(worker->busy());
}

} // namespace
