// ZV20Sonde run as its own process from the program folder, against a temporary plant PC whose
// main program this test stands in for by holding the presence of "ZV20FrontEnd".
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/services/inidocument.h"
#include "tests/monitor/monitorlogfiles.h"
#include "tests/monitor/plantsettings.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using monitortest::tg;

class SondeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        monitortest::writeSettings(dir, true);
        const ZvDateTime hour = encodeDateTime({2015, 3, 3, 14, 0, 0, 0}).value();
        monitortest::writeHour(dir, hour, {tg(1, 150), tg(1, 71, {3}), tg(1, 71, {3})});
    }
    void TearDown() override {
        if (sonde.state() != QProcess::NotRunning) {
            sonde.kill();
            sonde.waitForFinished();
        }
    }

    void start(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PUBLIC"), dir.publicFolder());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        sonde.setProcessEnvironment(env);
        sonde.setProcessChannelMode(QProcess::ForwardedChannels);
        sonde.start(QStringLiteral(SONDE_PROGRAM), arguments);
        ASSERT_TRUE(sonde.waitForStarted());
    }

    TestDataDir dir;
    PresenceLock frontEnd;
    QProcess sonde;
};

TEST_F(SondeProgram, RunsWhileTheMainProgramRunsAndEndsAfterIt) {
    ASSERT_TRUE(frontEnd.hold(dir.localDir(), QStringLiteral("ZV20FrontEnd")));
    start({QStringLiteral("online")});
    EXPECT_FALSE(sonde.waitForFinished(2500)) << "ended while the main program still ran";
    // How soon it ends is pinned by the window's test of its half-second ticks.
    frontEnd.release();
    ASSERT_TRUE(sonde.waitForFinished(10000));
    EXPECT_EQ(sonde.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sonde.exitCode(), 0);
    // The window's placement went into the monitor's own file on the way out.
    IniDocument ini;
    ASSERT_TRUE(ini.open(zvpath::join(dir.localDir(), QStringLiteral("ZV20Sonde.ini"))));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Main"), QStringLiteral("IniExists"), false));
}

TEST_F(SondeProgram, WithoutTheMainProgramItEndsAtOnce) {
    start({QStringLiteral("time"), QStringLiteral("42066,5833"), QStringLiteral("Z1")});
    ASSERT_TRUE(sonde.waitForFinished(15000));
    EXPECT_EQ(sonde.exitCode(), 0);
}

} // namespace
