/*
 * Runs the setup editor's main window against a temporary data folder and checks when it ends and
 * what it saves on the way out. A PresenceLock held under the front end's title plays the running
 * main program; releasing it lets the editor's own timer count missed ticks until the window emits
 * ended, which the fixture keeps in a flag. Questions and errors go through ScriptedDialogs, whose
 * answers must be queued before the prompt comes. A click that opens a modal window blocks, so
 * whatever has to happen inside it is scheduled with a single-shot timer beforehand.
 */
#include "apps/setuped/ui/setupedmain.h"

#include "apps/setuped/ui/usersform.h"
#include "apps/setuped/userscolumns.h"

#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/presencenames.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvsettings.h"
#include "shared/model/zvbasic.h"
#include "shared/services/language.h"
#include "shared/services/ui/modalboxwatch.h"
#include "tests/setuped/plantfiles.h"
#include "tests/setuped/scripteddialogs.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The editor ends at the fifth one-second tick without the main program; a generous bound for a
// loaded machine, so that a hang shows as a failure.
constexpr int endBoundMs = 15000;

const QString frontEnd = presence::title(presence::mainProgram);

class MainWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    void SetUp() override {
        // The main program set this PC up: settings with the data folder, the language table.
        const QByteArray ini = "[Directorys]\r\nDatafolder=" + data.dataDir().toUtf8() + "\r\n";
        placeFile(zvpath::join(data.localDir(), u"ZV2X.ini"_s), ini);
        // QFile::copy gives false when the source is missing or the target exists; a failed ASSERT
        // in SetUp keeps the test body from running without a language table.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                                zvpath::join(data.localDir(), u"zv20language.zvw"_s)));
    }
    void TearDown() override {
        // main is still null when a test stopped before building the window.
        if (main)
            main->hide();
    }

    // The window gets the scripted dialogs, so no real prompt can block a test. Hold mainProgram
    // before calling this if the main program is to count as running from the first tick.
    void start() {
        main = std::make_unique<TMain>(settings, language, &dialogs);
        QObject::connect(main.get(), &TMain::ended, [this] { ended = true; });
        main->show();
        QCoreApplication::processEvents();
    }
    // Runs the event loop for up to `ms` milliseconds, or until the editor ended.
    bool runUntilEnded(int ms) {
        QElapsedTimer clock;
        clock.start();
        // The time is checked between rounds of events: a modal loop entered from within
        // processEvents can outlast ms. If the editor has already ended, this returns true at
        // once.
        while (!ended && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ended;
    }
    bool present(const QString& title) const { return windowPresent(data.localDir(), title); }

    // The order of these members matters. They are destroyed in reverse, so main goes before the
    // dialogs, settings and language it was built with, and the data folder goes last.
    TestDataDir data;
    TLanguage language;
    TSettings settings{language};
    ScriptedDialogs dialogs;
    PresenceLock mainProgram;
    std::unique_ptr<TMain> main;
    bool ended = false;
};

// A probe that fails now and then (a slow network share) must not end the editor: four ticks in
// a row without the main program keep it, the fifth ends it.
TEST_F(MainWindow, EndsAtTheFifthTickWithoutTheMainProgram) {
    start();
    // mainProgram is not held here, so each manual tick is a miss. With the timer stopped, no real
    // tick can add to the count and end the editor early.
    main->Timer1->stop(); // the test ticks
    EXPECT_TRUE(present(presence::title(presence::setupEditor)));
    for (int tick = 1; tick <= 4; ++tick) {
        main->Timer1Timer();
        EXPECT_FALSE(ended) << "tick " << tick;
    }
    EXPECT_TRUE(main->isVisible());
    main->Timer1Timer();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(present(presence::title(presence::setupEditor)));
}

TEST_F(MainWindow, RunsWhileTheMainProgramRunsAndWatchesForThe3dView) {
    ASSERT_TRUE(mainProgram.hold(data.localDir(), frontEnd));
    start();
    EXPECT_TRUE(main->presenceheld());
    EXPECT_EQ(main->windowTitle(), u"Zelva Setup Editor "_s);
    EXPECT_EQ(main->Label1->text(), TZVBasic::getversion());
    EXPECT_EQ(main->Button1->text(), u"Edit System Setup"_s);
    EXPECT_EQ(main->Button2->text(), u"Edit Users"_s);
    EXPECT_TRUE(main->Button2->isEnabled());
    EXPECT_EQ(main->settings().dirs.dbdir, data.dataDir());
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(main->grab().save(QStringLiteral(SCREENSHOT_FOLDER "/setupedmain.png")));

    // 1300 ms is long enough for a one-second tick, so this shows that a tick with the main
    // program present leaves the editor open.
    EXPECT_FALSE(runUntilEnded(1300));
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->deved().gfxview());
    PresenceLock view;
    ASSERT_TRUE(view.hold(data.localDir(), presence::title(presence::plantViewPad)));
    // Another tick has to pass before the newly held view lock is noticed.
    EXPECT_FALSE(runUntilEnded(1200));
    EXPECT_TRUE(main->deved().gfxview());
}

TEST_F(MainWindow, EditSystemSetupShowsTheTreeWindowModally) {
    saveSmallPlant(data.dataDir(), language);
    ASSERT_TRUE(mainProgram.hold(data.localDir(), frontEnd));
    start();
    bool wasModal = false;
    // Queued before the click, because Button1 returns after the modal window has closed. The
    // modal state is sampled inside, and done(0) is what lets the click return.
    QTimer::singleShot(200, main.get(), [&] {
        wasModal = main->deved().isVisible() && main->deved().isModal();
        main->deved().done(0);
    });
    main->Button1->click();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(main->deved().tree().nodecount(), 10);
    main->LoadDeviceCache();
    EXPECT_EQ(main->devicecache().cachecount(), 8);
}

TEST_F(MainWindow, TheEndWhileTheTreeWindowIsOpenOffersUnsavedChangesForSaving) {
    ASSERT_TRUE(mainProgram.hold(data.localDir(), frontEnd));
    start();
    // One yes for the one expected question; a further question would be answered no and show up
    // in the recorded list.
    dialogs.confirmations = {true};
    QTimer::singleShot(200, main.get(), [&] {
        dialogs.answer({"4"});
        main->deved().Button1->click();
        // The timer goes on ticking inside the modal window's event loop, so the end comes while
        // the tree window is still open.
        mainProgram.release();
    });
    main->Button1->click(); // returns once the end closed the tree window
    ASSERT_TRUE(runUntilEnded(endBoundMs));
    EXPECT_EQ(dialogs.questions, QStringList{u"Save the changes to the system setup?"_s});
    // The scripted answer 4 comes back as CC04 in the file, which shows that the new node itself
    // was written.
    EXPECT_TRUE(
        fileContent(SystemSetupFile::path(data.dataDir())).contains("Dev0001=DevCC04Z000S000"));
    EXPECT_FALSE(main->deved().isVisible());
}

TEST_F(MainWindow, TheEndWhileTheUserTableIsOpenOffersItsUnsavedUsersForSaving) {
    ASSERT_TRUE(mainProgram.hold(data.localDir(), frontEnd));
    start();
    dialogs.confirmations = {true};
    QTimer::singleShot(200, main.get(), [&] {
        QTableWidget& grid = *main->users().Grid;
        grid.setCurrentCell(0, userscolumns::Name);
        grid.item(0, userscolumns::Name)->setText(u"Anna"_s);
        mainProgram.release();
    });
    main->Button2->click(); // returns once the end closed the user table
    ASSERT_TRUE(runUntilEnded(endBoundMs));
    EXPECT_EQ(dialogs.questions, QStringList{u"Save the changes to the system setup?"_s});
    // A fresh TSetup reads the users back from the data folder, so the check does not rest on the
    // window's memory.
    TSetup saved(data.dataDir(), language);
    saved.loadusers();
    EXPECT_EQ(saved.getuser(0).name, u"Anna");
    EXPECT_TRUE(saved.getuser(0).valid);
    EXPECT_FALSE(main->users().isVisible());
}

TEST_F(MainWindow, UsersTheUserDoesNotWantAreNotSavedAndNothingUnchangedIsAskedFor) {
    ASSERT_TRUE(mainProgram.hold(data.localDir(), frontEnd));
    start();
    main->users().show();
    QCoreApplication::processEvents();
    main->users().Grid->item(0, userscolumns::Name)->setText(u"Anna"_s);
    // No confirmation is queued, so the question about saving is answered no.
    main->close();
    EXPECT_TRUE(ended);
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_FALSE(QFile::exists(SystemSetupFile::path(data.dataDir())));

    ended = false;
    dialogs.questions.clear();
    // The old window must be gone before start() builds the next one; plain assignment in start()
    // would construct the new window first and have both alive for a moment. The ended flag is
    // cleared by hand, since nothing else resets it.
    main.reset();
    start();
    main->close();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(MainWindow, ChangesTheUserDoesNotWantAreNotSaved) {
    ASSERT_TRUE(mainProgram.hold(data.localDir(), frontEnd));
    start();
    main->deved().show();
    dialogs.answer({"4"});
    main->deved().Button1->click();
    main->close();
    EXPECT_TRUE(ended);
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_FALSE(QFile::exists(SystemSetupFile::path(data.dataDir())));
}

TEST_F(MainWindow, AFailedSaveAtTheEndKeepsTheEditorOpen) {
    ASSERT_TRUE(mainProgram.hold(data.localDir(), frontEnd));
    start();
    main->deved().show();
    dialogs.answer({"4"});
    main->deved().Button1->click();
    // A folder is created under the setup file's own name, so opening that path for writing fails.
    ASSERT_TRUE(QDir().mkpath(SystemSetupFile::path(data.dataDir()))); // cannot be written
    dialogs.confirmations = {true};
    main->close();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(main->isVisible());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().startsWith(u"The setup could not be saved: "_s));
    EXPECT_TRUE(main->deved().treechanged());
    // Asked again at the next end, the user lets the changes go.
    mainProgram.release();
    // The single yes was used up by the failed save, so the second question gets a no and the
    // editor can end.
    ASSERT_TRUE(runUntilEnded(endBoundMs));
    EXPECT_EQ(dialogs.questions.size(), 2);
}

// Nobody may be there to answer once the main program is gone: the end's question about unsaved
// users, a real message box, is closed unanswered and the editor ends without saving them.
TEST_F(MainWindow, AnUnansweredQuestionAtTheEndDoesNotKeepTheEditor) {
    ASSERT_TRUE(mainProgram.hold(data.localDir(), frontEnd));
    // start() is not used because it passes the scripted dialogs; with nullptr the question
    // appears as a real message box.
    main = std::make_unique<TMain>(settings, language, nullptr, std::chrono::milliseconds{2000});
    QObject::connect(main.get(), &TMain::ended, [this] { ended = true; });
    main->show();
    QCoreApplication::processEvents();
    QStringList boxes;
    QTimer boxSpy;
    QObject::connect(&boxSpy, &QTimer::timeout, [&boxes] {
        // The cast gives null for the user table and when nothing modal is open. A box seen by
        // many 20 ms polls is listed once, by its text.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && !boxes.contains(box->text()))
            boxes.append(box->text());
    });
    boxSpy.start(20);
    // A hang becomes a failure: after a generous bound the test closes what is still open.
    bool stillOpen = false;
    QTimer hangGuard;
    hangGuard.setSingleShot(true);
    QObject::connect(&hangGuard, &QTimer::timeout, [&stillOpen] {
        stillOpen = true;
        closeModalWindows();
    });
    // The click below blocks with no bound of its own, so this guard has to fire inside the modal
    // loop. Its 20 s lie below the 25 s of the later wait.
    hangGuard.start(20000);
    QTimer::singleShot(200, main.get(), [&] {
        main->users().Grid->item(0, userscolumns::Name)->setText(u"Anna"_s);
        mainProgram.release();
    });
    main->Button2->click(); // the user table, modal
    ASSERT_TRUE(runUntilEnded(25000));
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(boxes, QStringList{u"Save the changes to the system setup?"_s});
    EXPECT_FALSE(QFile::exists(SystemSetupFile::path(data.dataDir())));
}

TEST_F(MainWindow, WithoutADataFolderNothingIsReadOrWritten) {
    // Replaces the settings from SetUp with a section that names no data folder; this must happen
    // before start().
    placeFile(zvpath::join(data.localDir(), u"ZV2X.ini"_s), "[Directorys]\r\n");
    ASSERT_TRUE(mainProgram.hold(data.localDir(), frontEnd));
    start();
    CapturedWarnings warnings("zelva.setuped");
    main->LoadDeviceCache();
    // -1 tells a cache that was not loaded from one that is loaded but empty.
    EXPECT_EQ(main->devicecache().cachecount(), -1);
    EXPECT_EQ(warnings.messages().size(), 1);
    main->deved().show();
    EXPECT_EQ(dialogs.errors, QStringList{u"The setup could not be loaded: none"_s});
    dialogs.answer({"4"});
    main->deved().Button1->click();
    EXPECT_FALSE(main->deved().Button4Click());
    // One error came from loading when the tree window was shown; the refused save brings the
    // count to two.
    EXPECT_EQ(dialogs.errors.size(), 2);
}

} // namespace
