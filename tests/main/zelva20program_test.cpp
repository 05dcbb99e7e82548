/*
 * Runs the main program without real windows or waiting: callbacks record what it shows, dialogs
 * are functions set by the test, and timer handlers are called by hand. The order is FormCreate,
 * FormActivate, then StartupTimer until the sequence is finished, and on closing FormCloseQuery
 * followed by ShutDownTimer. Settings come from an ini file in a test directory, and a folder of
 * stub programs shows which other programs were started. A presence lock under a program's name
 * plays the part of its open window.
 */
#include "apps/main/plantside.h"
#include "apps/main/zelva20program.h"
#include "platform/presencelock.h"
#include "shared/link/zvfe.h"
#include "shared/services/inidocument.h"
#include "shared/services/language.h"
#include "tests/main/coreapplication.h"
#include "tests/main/shelltest.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

// The program driven tick by tick, its dialogs scripted and its windows recorded.
class Program : public ::testing::Test {
  protected:
    Program() { coreApplication(); }

    // Called before make(), so that the program finds the file when it is created. Without this
    // call the program behaves as on a first start.
    void writeSettings(const QString& sections) {
        QFile file(zvpath::join(dir.localDir(), QStringLiteral("ZV2X.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((QStringLiteral("[Directorys]\r\nDatafolder=") + dir.dataDir() +
                    QStringLiteral("\r\n") + sections)
                       .toUtf8());
    }

    // The callbacks look up the dialog functions when they run, so a test may set them after this
    // call. A dialog without a function is recorded and returns at once, like one closed without a
    // choice. Startup is stopped after the check so that only the test's own calls move the
    // sequence on.
    std::unique_ptr<Zelva20Program> make() {
        Zelva20Ui ui;
        ui.notice = [this](const QString& text) { notices << text; };
        ui.languageDialog = [this] {
            shown.push_back("language");
            if (languageDialog)
                languageDialog();
        };
        ui.settingsDialog = [this] {
            shown.push_back("settings");
            if (settingsDialog)
                settingsDialog();
        };
        ui.status = [this](const QString& text) { statuses << text; };
        ui.showFrontEnd = [this] { shown.push_back("frontend"); };
        ui.hideSplash = [this] { ++splashHidden; };
        ui.beep = [this] { ++beeps; };
        ui.quit = [this](int code) { quitCode = code; };
        auto program = std::make_unique<Zelva20Program>(ui, folder.path(), language);
        EXPECT_EQ(program->FormCreate(), CreateOutcome::Run);
        program->FormActivate();
        EXPECT_TRUE(program->Startup.isActive());
        program->Startup.stop();
        return program;
    }

    // Ticks until the sequence is done; the steps it passed through.
    std::vector<int> runStartup(Zelva20Program& program, int limit = 40) {
        // The limit ends a sequence that never finishes, so the test fails on its expectations
        // instead of hanging.
        std::vector<int> steps;
        for (int n = 0; n < limit && !program.startup().finished() && !quitCode; ++n) {
            steps.push_back(program.startup().step());
            program.StartupTimer();
        }
        return steps;
    }

    TestDataDir dir;
    StubProgramFolder folder;
    TLanguage language;
    std::function<void()> languageDialog;
    std::function<void()> settingsDialog;
    std::vector<std::string> shown;
    QStringList notices;
    QStringList statuses;
    int splashHidden = 0;
    int beeps = 0;
    // Empty until quit is called. Tests of it as a condition ask whether the program quit at all,
    // so exit code 0 counts as well.
    std::optional<int> quitCode;
};

TEST_F(Program, FirstStartAsksLanguageThenSettingsAndEndsWithTheFrontEndBar) {
    std::unique_ptr<Zelva20Program> program = make();
    languageDialog = [this] { language.loadlanguage(0); };
    // Acts as a user who fills in the data folder and saves. If saving fails, the ASSERT leaves
    // only this function, and the dialog is then not reported as done.
    settingsDialog = [this, &program] {
        TSettings& s = program->settings();
        s.record().dirs.dbdir = dir.dataDir();
        QString error;
        ASSERT_TRUE(s.save(&error)) << qPrintable(error);
        s.setdialogdone();
    };
    const std::vector<int> steps = runStartup(*program);
    // The step is noted before each tick, so a repeated number is a step that took several ticks:
    // 4 takes two and 8 takes seven.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 4, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 9}));
    EXPECT_EQ(shown, (std::vector<std::string>{"language", "settings", "frontend"}));
    EXPECT_TRUE(program->startup().finished());
    EXPECT_EQ(statuses.first(), QStringLiteral("select language..."));
    EXPECT_EQ(statuses.last(), language.gettext(6));
    EXPECT_GE(splashHidden, 1);
    EXPECT_TRUE(program->Timer1.isActive());
    EXPECT_TRUE(program->DiskClean.isActive());
    ASSERT_NE(program->link(), nullptr);
    EXPECT_EQ(program->link()->mode(), LinkMode::Viewer);
    EXPECT_EQ(program->plantSide(), nullptr);
    EXPECT_FALSE(folder.ran(ProgramIndex::Gateway, 300ms)) << "not the online PC";
    EXPECT_FALSE(quitCode);
}

TEST_F(Program, SavedSettingsStartWithoutDialogsAndStartTheAutostartPrograms) {
    writeSettings(QStringLiteral("[exists]\r\nexists=True\r\n[Program]\r\nLanguage=0\r\n"
                                 "Autostart0=True\r\nAutostart2=True\r\n"));
    std::unique_ptr<Zelva20Program> program = make();
    runStartup(*program);
    EXPECT_EQ(shown, (std::vector<std::string>{"frontend"}));
    // The programs run as processes of their own, so a start is given seconds to show, while 300
    // ms without a sign are taken as not started.
    EXPECT_TRUE(folder.ran(ProgramIndex::History, 5s));
    EXPECT_TRUE(folder.ran(ProgramIndex::PlantView, 5s));
    EXPECT_FALSE(folder.ran(ProgramIndex::Programmer, 300ms));
    EXPECT_FALSE(folder.ran(ProgramIndex::Gateway, 300ms));
}

TEST_F(Program, RemotePCShowsTheSettingsDialogAtEveryStart) {
    writeSettings(
        QStringLiteral("[exists]\r\nexists=True\r\n[Program]\r\nLanguage=0\r\nRemote=True\r\n"));
    std::unique_ptr<Zelva20Program> program = make();
    // Confirms without saving. The dialog is expected although settings exist on file, and the
    // saved language keeps the language dialog away.
    settingsDialog = [&program] { program->settings().setdialogdone(); };
    runStartup(*program);
    EXPECT_EQ(shown, (std::vector<std::string>{"settings", "frontend"}));
}

TEST_F(Program, RefusedSettingsEndTheProgramOnTheSecondTickAfterTheDialog) {
    std::unique_ptr<Zelva20Program> program = make();
    languageDialog = [this] { language.loadlanguage(0); };
    // Three ticks bring up both dialogs. No settings function is set, so that dialog returns
    // without setdialogdone, which counts as a refusal.
    for (int n = 0; n < 3; ++n)
        program->StartupTimer();
    ASSERT_EQ(shown, (std::vector<std::string>{"language", "settings"}));
    program->StartupTimer();
    EXPECT_FALSE(program->shutdownPrepared()) << "one tick after the dialog";
    program->StartupTimer();
    EXPECT_TRUE(program->shutdownPrepared());
    EXPECT_FALSE(program->Startup.isActive());
    EXPECT_FALSE(quitCode) << "the shutdown takes its second";
    program->ShutDownTimer();
    EXPECT_EQ(quitCode, 0);
    EXPECT_EQ(program->link(), nullptr) << "no plant link was opened";
}

TEST_F(Program, ChooserClosedWithoutALanguageEndsTheProgram) {
    std::unique_ptr<Zelva20Program> program = make();
    // With no language function set, nothing is loaded; the settings dialog must not follow.
    runStartup(*program);
    EXPECT_EQ(shown, (std::vector<std::string>{"language"}));
    EXPECT_TRUE(program->shutdownPrepared());
}

TEST_F(Program, OnlinePCRunsThePlantSideStartsTheGatewayAndClosesIt) {
    writeSettings(QStringLiteral("[exists]\r\nexists=True\r\n[Program]\r\nLanguage=0\r\n"
                                 "[Zone1]\r\nCom=1\r\n"));
    std::unique_ptr<Zelva20Program> program = make();
    // The port given for zone 1 makes this the online PC, so the link is opened as server and the
    // plant side runs before the programs are started.
    for (int n = 0; n < 5; ++n)
        program->StartupTimer();
    ASSERT_NE(program->plantSide(), nullptr);
    EXPECT_TRUE(program->plantSide()->running());
    EXPECT_EQ(program->link()->mode(), LinkMode::Server);
    // Substep (a) says what comes, (b) starts the gateway.
    while (program->startup().step() != StartupSequence::ProgramStarts)
        program->StartupTimer();
    program->StartupTimer();
    EXPECT_FALSE(folder.ran(ProgramIndex::Gateway, 200ms));
    program->StartupTimer();
    EXPECT_TRUE(folder.ran(ProgramIndex::Gateway, 5s));
    runStartup(*program);

    // False keeps the window open: the query stops the plant side and asks the gateway to close
    // through its ini file, and only ShutDownTimer quits.
    EXPECT_FALSE(program->FormCloseQuery());
    EXPECT_FALSE(program->plantSide()->running());
    IniDocument bivex;
    ASSERT_TRUE(bivex.open(zvpath::join(dir.localDir(), QStringLiteral("ZV20Bivex.ini"))));
    EXPECT_EQ(bivex.readString(QStringLiteral("popup"), QStringLiteral("close"), QString()),
              QStringLiteral("True"));
    EXPECT_EQ(beeps, 0);
    EXPECT_FALSE(quitCode);
    EXPECT_FALSE(program->FormCloseQuery()) << "a second request waits for the same second";
    program->ShutDownTimer();
    EXPECT_EQ(quitCode, 0);
    EXPECT_FALSE(windowPresent(dir.localDir(), QStringLiteral("ZV20FrontEnd")));
}

TEST_F(Program, GatewayWatchdogRestartsTheGatewayOnlyWhenItsWindowIsGone) {
    writeSettings(QStringLiteral("[exists]\r\nexists=True\r\n[Zone1]\r\nCom=1\r\n"));
    std::unique_ptr<Zelva20Program> program = make();
    // The startup sequence is not run here, so the program's copy of the settings is filled by
    // hand before the watchdog uses it.
    program->copy() = program->settings().getproperties();
    PresenceLock gateway;
    // Holding the lock makes the gateway look present although no gateway runs.
    ASSERT_TRUE(gateway.hold(dir.localDir(), QStringLiteral("Bivex")));
    program->Timer1Timer();
    EXPECT_FALSE(folder.ran(ProgramIndex::Gateway, 300ms));
    gateway.release();
    program->Timer1Timer();
    EXPECT_TRUE(folder.ran(ProgramIndex::Gateway, 5s));
    // One hide for each of the two timer calls, whether or not the gateway was restarted.
    EXPECT_EQ(splashHidden, 2);
}

TEST_F(Program, GatewayCloseRequestThatCannotBeWrittenBeeps) {
    writeSettings(QStringLiteral("[exists]\r\nexists=True\r\n"));
    std::unique_ptr<Zelva20Program> program = make();
    // A directory under the name of the ini file makes writing it impossible.
    ASSERT_TRUE(QDir().mkpath(zvpath::join(dir.localDir(), QStringLiteral("ZV20Bivex.ini"))));
    EXPECT_FALSE(program->FormCloseQuery());
    EXPECT_EQ(beeps, 1);
    program->ShutDownTimer();
    EXPECT_EQ(quitCode, 0) << "the shutdown goes on";
}

TEST_F(Program, SecondInstanceIsRefusedWithoutTouchingTheSettings) {
    PresenceLock first;
    ASSERT_TRUE(first.hold(dir.localDir(), QStringLiteral("ZV20FrontEnd")));
    Zelva20Ui ui;
    ui.notice = [this](const QString& text) { notices << text; };
    ui.quit = [this](int code) { quitCode = code; };
    // Built directly, because make() expects the creation to succeed and the startup timer to run.
    Zelva20Program program(ui, folder.path(), language);
    EXPECT_EQ(program.FormCreate(), CreateOutcome::StartedTwice);
    program.FormActivate();
    EXPECT_EQ(quitCode, 1);
    EXPECT_TRUE(notices.contains(QStringLiteral("Zelva started twice!")));
    EXPECT_FALSE(program.Startup.isActive());
    EXPECT_FALSE(QFile::exists(zvpath::join(dir.localDir(), QStringLiteral("ZV2X.ini"))));
    EXPECT_TRUE(QFile::exists(zvpath::join(dir.localDir(), QStringLiteral("zv20language.zvw"))))
        << "the default files were copied before";
    EXPECT_TRUE(program.FormCloseQuery()) << "closes at once";
    EXPECT_TRUE(windowPresent(dir.localDir(), QStringLiteral("ZV20FrontEnd")))
        << "the first instance keeps its window";
}

} // namespace
