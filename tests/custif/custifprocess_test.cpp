#include "apps/custif/connectionsettings.h"
#include "platform/presencelock.h"
#include "shared/link/presencenames.h"
#include "tests/custif/customerbackend.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Generous bounds for a loaded machine: a hang shows as a failure, not as a test that never ends.
constexpr int startBoundMs = 60000;
constexpr int endBoundMs = 30000;

// DravikIF as the main program starts it: a process of its own, windows drawn offscreen, its
// warnings on standard error with their category in front.
class DravikIfProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(writeOneMixerSettings(dir.localDir(), dir.dataDir()));
        // A PostgreSQL server that is not there: its socket folder exists, the server does not.
        ConnectionSettings nowhere;
        nowhere.driver = QStringLiteral("QPSQL");
        nowhere.host = dir.root();
        nowhere.database = QStringLiteral("postgres");
        nowhere.user = QStringLiteral("postgres");
        writeConnectionIni(dir.localDir(), nowhere);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                           QStringLiteral("%{category}: %{message}"));
        program.setProcessEnvironment(environment);
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    // Waits until the program wrote `text` to standard error.
    bool waitForError(const QString& text) {
        const QDeadlineTimer deadline(startBoundMs);
        while (!errors.contains(text)) {
            if (deadline.hasExpired() || program.state() == QProcess::NotRunning)
                return false;
            program.waitForReadyRead(100);
            errors += QString::fromLocal8Bit(program.readAllStandardError());
        }
        return true;
    }

    TestDataDir dir;
    PresenceLock frontEnd;
    QProcess program;
    QString errors;
};

} // namespace

TEST_F(DravikIfProcess, StartErrorBoxEndsWithTheMainProgram) {
    ASSERT_TRUE(frontEnd.hold(dir.localDir(), presence::title(presence::mainProgram)));
    program.start(QStringLiteral(DRAVIKIF_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(startBoundMs));
    // The failed connection is logged right before its box opens.
    ASSERT_TRUE(waitForError(QStringLiteral("zelva.custif: "))) << errors.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << "the box keeps the program while the main "
                                                     "program runs";

    frontEnd.release();
    ASSERT_TRUE(program.waitForFinished(endBoundMs)) << "still showing its box";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}
