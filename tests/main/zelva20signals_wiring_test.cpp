// Zelva20 run as a process and stopped by the system: SIGTERM and SIGINT take the normal close.
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/presencenames.h"
#include "shared/services/inidocument.h"
#include "tests/main/coreapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

class Signals : public ::testing::TestWithParam<int> {
  protected:
    Signals() { coreApplication(); }
};

} // namespace

TEST_P(Signals, EndTheProgramTheNormalWay) {
    TestDataDir dir;
    // A PC without ports, so no gateway is started.
    ASSERT_TRUE(
        IniDocument::update(zvpath::join(dir.localDir(), u"ZV2X.ini"_s), [&](IniDocument& ini) {
            ini.writeString(u"Directorys"_s, u"Datafolder"_s, dir.dataDir());
            ini.writeBool(u"exists"_s, u"exists"_s, true);
            ini.writeInteger(u"Program"_s, u"Language"_s, 0);
        }));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(ZELVA20_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    const QString bar = presence::title(presence::mainProgram);
    ASSERT_TRUE(runUntil([&] { return windowPresent(dir.localDir(), bar); }, 10s));

    ::kill(static_cast<pid_t>(program.processId()), GetParam());
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(windowPresent(dir.localDir(), bar));
    IniDocument bivex;
    ASSERT_TRUE(bivex.open(zvpath::join(dir.localDir(), u"ZV20Bivex.ini"_s)));
    EXPECT_EQ(bivex.readString(u"popup"_s, u"close"_s, QString()), u"True"_s);
    // The splash window is up from the start; the bar, not yet shown when the signal comes
    // early in the start-up, keeps what it had stored.
    EXPECT_TRUE(fileContent(zvpath::join(dir.localDir(), u"Zelva20.ini"_s)).contains("[Main]"));
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, Signals, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });
