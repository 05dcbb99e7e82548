/*
 * Starts programs by index through `ProgramLauncher` and compares the returned `LaunchResult` with
 * what the stub programs left behind in a test folder. The fixture supplies the hooks for the
 * gateway check, the password prompt, the notices and the fresh settings, and they all work on its
 * own members. A test therefore steers a launcher by changing those members, even after the
 * launcher is built, and reads the prompt count and notices back from them. The parameterised
 * suite runs the password gate through a table of cases.
 */
#include "apps/main/launcher.h"
#include "platform/presencelock.h"
#include "shared/link/passwordcheck.h"
#include "tests/main/shelltest.h"
#include "tests/support/testdatadir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

class Launcher : public ::testing::Test {
  protected:
    Launcher() {
        // The third entry is an empty string on purpose: the case that enters nothing must be
        // refused although an empty entry is in the list. The first two go through `hashPassword`,
        // while the master password is set as plain text.
        settings.passwords = {hashPassword(QStringLiteral("first")),
                              hashPassword(QStringLiteral("second")), QString()};
        settings.masterpassword = QStringLiteral("qobyl");
    }

    // The hooks capture `this`, so the launcher must not outlive the fixture. What a test changes
    // later, such as `typed` or `settings`, is seen at the next hook call.
    ProgramLauncher launcher() {
        LauncherHooks hooks;
        hooks.gatewayRunning = [this] {
            return windowPresent(dir.localDir(), QStringLiteral("Bivex"));
        };
        hooks.askPassword = [this]() -> std::optional<QString> {
            ++prompts;
            return typed;
        };
        hooks.notice = [this](const QString& text) { notices << text; };
        // Copies the current settings and changes just the headline. A test can then tell that the
        // settings were read again, and flags it has set itself, such as `onlinepc`, survive the
        // reading.
        hooks.getproperties = [this] {
            properties fresh = settings;
            fresh.headline = QStringLiteral("read again");
            return fresh;
        };
        return ProgramLauncher(folder.path(), settings, hooks);
    }

    TestDataDir dir;
    StubProgramFolder folder;
    properties settings;
    // No value stands for a cancelled prompt; an empty string is a prompt confirmed without text.
    std::optional<QString> typed;
    int prompts = 0;
    QStringList notices;
};

TEST_F(Launcher, StartsByFullPathWithArgumentsInTheProgramFolder) {
    ProgramLauncher l = launcher();
    EXPECT_EQ(l.StartProgram(ProgramIndex::MonitorOnline), LaunchResult::Started);
    const QStringList lines = folder.started(ProgramIndex::MonitorOnline);
    // The stub records its path first, then its arguments one per line. The size is asserted
    // because the next lines index into the list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(zvpath::folder(lines[0]), folder.path());
    EXPECT_EQ(lines[1], QStringLiteral("online"));
    // Index 2 reads the settings again before it starts.
    EXPECT_EQ(settings.headline, QStringLiteral("read again"));

    EXPECT_EQ(l.StartProgram(ProgramIndex::History), LaunchResult::Started);
    EXPECT_EQ(folder.started(ProgramIndex::History).size(), 1) << "no arguments";
    EXPECT_EQ(prompts, 0);
}

TEST_F(Launcher, EveryIndexStartsItsOwnProgram) {
    // On the online PC neither the password gate nor the clean-up tool's restriction applies.
    // Without this flag the loop would fail, since `typed` has no value and a prompt would count
    // as cancelled.
    settings.onlinepc = true;
    ProgramLauncher l = launcher();
    for (int index = 0; index < int(programTable.size()); ++index) {
        EXPECT_EQ(l.StartProgram(index), LaunchResult::Started) << index;
        EXPECT_TRUE(folder.ran(ProgramIndex(index), 5s)) << index;
    }
    EXPECT_EQ(l.StartProgram(-1), LaunchResult::NoSuchProgram);
    EXPECT_EQ(l.StartProgram(10), LaunchResult::NoSuchProgram);
}

// `asked` separates two cases that both leave `typed` without a value: a prompt that was
// cancelled, and no prompt at all.
struct GateCase {
    const char* name;
    ProgramIndex index;
    bool online;
    bool autostartProgrammer;
    bool emptyFirstPassword;
    std::optional<const char*> typed;
    bool asked;
    LaunchResult result;
};

class PasswordGate : public Launcher, public ::testing::WithParamInterface<GateCase> {};

TEST_P(PasswordGate, OpensOnlyForAGoodPasswordWhereItGuards) {
    const GateCase& c = GetParam();
    settings.onlinepc = c.online;
    settings.autostart[1] = c.autostartProgrammer;
    // Clearing the first password alone switches the gate off, although the second one is still
    // set.
    if (c.emptyFirstPassword)
        settings.passwords[password0].clear();
    if (c.typed)
        typed = QString::fromUtf8(*c.typed);
    ProgramLauncher l = launcher();
    EXPECT_EQ(l.StartProgram(c.index), c.result);
    // A refused password is not asked for a second time within the same call.
    EXPECT_EQ(prompts, c.asked ? 1 : 0);
    // A start gets up to five seconds to show itself. That nothing started can only be seen by
    // waiting, so the refused cases use a short 300 ms.
    EXPECT_EQ(folder.ran(c.index, c.result == LaunchResult::Started ? 5s : 300ms),
              c.result == LaunchResult::Started);
    EXPECT_TRUE(notices.isEmpty()) << "a wrong password gives no message";
}

// "firs" is a prefix of a valid password and must not pass as a partial match. Cases that expect
// no prompt leave `typed` empty, so an unexpected prompt would also turn `Started` into
// `PasswordRefused`.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordGate,
    ::testing::Values(GateCase{"setupFirst", ProgramIndex::SetupEditor, false, false, false,
                               "first", true, LaunchResult::Started},
                      GateCase{"setupSecond", ProgramIndex::SetupEditor, false, false, false,
                               "second", true, LaunchResult::Started},
                      GateCase{"setupMaster", ProgramIndex::SetupEditor, false, false, false,
                               "qobyl", true, LaunchResult::Started},
                      GateCase{"setupWrong", ProgramIndex::SetupEditor, false, false, false, "firs",
                               true, LaunchResult::PasswordRefused},
                      GateCase{"setupEmptyEntry", ProgramIndex::SetupEditor, false, false, false,
                               "", true, LaunchResult::PasswordRefused},
                      GateCase{"setupCancelled", ProgramIndex::SetupEditor, false, false, false,
                               std::nullopt, true, LaunchResult::PasswordRefused},
                      GateCase{"setupOnline", ProgramIndex::SetupEditor, true, false, false,
                               std::nullopt, false, LaunchResult::Started},
                      GateCase{"setupNoPassword", ProgramIndex::SetupEditor, false, false, true,
                               std::nullopt, false, LaunchResult::Started},
                      GateCase{"programmerWrong", ProgramIndex::Programmer, false, false, false,
                               "x", true, LaunchResult::PasswordRefused},
                      GateCase{"programmerAutostart", ProgramIndex::Programmer, false, true, false,
                               std::nullopt, false, LaunchResult::Started},
                      GateCase{"programmerOnline", ProgramIndex::Programmer, true, false, false,
                               std::nullopt, false, LaunchResult::Started},
                      GateCase{"historyUnguarded", ProgramIndex::History, false, false, false,
                               std::nullopt, false, LaunchResult::Started}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Launcher, GatewayIsNotStartedWhileItsWindowExists) {
    ProgramLauncher l = launcher();
    PresenceLock gateway;
    // Folder and name must be the same as in the `gatewayRunning` hook, or the launcher would not
    // see this lock.
    ASSERT_TRUE(gateway.hold(dir.localDir(), QStringLiteral("Bivex")));
    EXPECT_EQ(l.StartProgram(ProgramIndex::Gateway), LaunchResult::Skipped);
    EXPECT_FALSE(folder.ran(ProgramIndex::Gateway, 300ms));
    gateway.release();
    // The same launcher now starts the gateway, so the window is looked up at each start and not
    // remembered.
    EXPECT_EQ(l.StartProgram(ProgramIndex::Gateway), LaunchResult::Started);
    EXPECT_TRUE(folder.ran(ProgramIndex::Gateway, 5s));
}

TEST_F(Launcher, CleanUpToolStartsOnlyOnTheOnlinePC) {
    ProgramLauncher l = launcher();
    EXPECT_EQ(l.StartProgram(ProgramIndex::FileManager), LaunchResult::Skipped);
    EXPECT_FALSE(folder.ran(ProgramIndex::FileManager, 300ms));
    // Set after the launcher was built: it has to work on the fixture's settings and not on a copy
    // taken at construction.
    settings.onlinepc = true;
    EXPECT_EQ(l.StartProgram(ProgramIndex::FileManager), LaunchResult::Started);
}

TEST_F(Launcher, AMissingProgramIsReportedWithItsCommandLine) {
    ProgramLauncher l = launcher();
    // Entry 2 of the table is `MonitorOnline`. With its file gone the start itself fails, which
    // gives `Failed` and a notice, unlike a skipped start.
    QFile::remove(folder.programPath(programTable[2].executable));
    EXPECT_EQ(l.StartProgram(ProgramIndex::MonitorOnline), LaunchResult::Failed);
    ASSERT_EQ(notices.size(), 1);
    // The name of the program as it lies in this system's program folder.
    EXPECT_EQ(notices[0], QStringLiteral("Could not start '") +
                              QFileInfo(folder.programPath(programTable[2].executable)).fileName() +
                              QStringLiteral(" online'!"));
}

} // namespace
