// The three tools run as their own processes from the build's program folder, on a throw-away
// plant PC, as the main program starts them.
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/presencenames.h"
#include "shared/model/zvclock.h"
#include "shared/services/inidocument.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"
#include "tests/tools/relaunchfolder.h"
#include "tests/tools/sendfiles.h"
#include "tests/tools/toolsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// This PC's settings with the data folder, and the language table the main program would have
// copied into the local data directory.
void setUpPc(const TestDataDir& dir) {
    writeSettings(dir);
    // QFile::copy does not overwrite, so this needs a fresh folder. A failed ASSERT leaves just
    // this function, and the calling test runs on, marked as failed.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                            dir.localDir() + "zv20language.zvw"));
}

QProcessEnvironment toolEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the tools open their windows on a machine without a display;
    // everything else is inherited from the test's own environment.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Polls every 20 ms and tests the condition before the deadline, so a condition that already holds
// succeeds whatever the timeout. The steady clock keeps the limit unaffected when the PC's clock
// is set.
template <typename Condition> bool waitFor(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A message-log file last written `days` ago by the PC's clock.
QString logFile(const TestDataDir& dir, const QString& name, double days) {
    const QString path = dir.writeFile(QStringLiteral("Data/CAN-Data/") + name, "log");
    // The file must be open for its time to be set, and ReadWrite keeps the content that was just
    // written.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(
        file.setFileTime(toQDateTime(zvclock::now() - days), QFileDevice::FileModificationTime));
    return path;
}

TEST(ToolPrograms, HandsetSendsTheActivationKeyAndEndsWithTheMainProgram) {
    TestDataDir dir;
    setUpPc(dir);
    const QString sendFile = sendfiles::make(dir);
    dir.writeFile(QStringLiteral("Public/Velmora/Zelva2x/ZV20Programmer.ini"),
                  "[zone]\r\nzone=12\r\n");
    // Held before the handset starts, so that its probes find a main program from the beginning.
    PresenceLock mainProgram;
    ASSERT_TRUE(mainProgram.hold(dir.localDir(), presence::title(presence::mainProgram)));

    QProcess handset;
    handset.setProcessEnvironment(toolEnvironment());
    handset.start(QStringLiteral(PROGRAMMER_PROGRAM), {});
    ASSERT_TRUE(handset.waitForStarted());
    // The telegram comes from another process, so the file is polled; the exact count is checked
    // only once something has arrived.
    ASSERT_TRUE(waitFor([&] { return !sendfiles::telegrams(sendFile).empty(); }, 10s));
    const std::vector<canmsg20> sent = sendfiles::telegrams(sendFile);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].zone, 12);
    EXPECT_EQ(sent[0].sender, 255);
    EXPECT_EQ(sent[0].command, 61);
    EXPECT_EQ(sent[0].data[0], ':');

    // To the handset, a released lock means that the main program has ended. Five probes of half a
    // second take about 2.5 s, well within the 15 s allowed.
    mainProgram.release();
    // Five probes in a row without the main program, about every half second.
    ASSERT_TRUE(handset.waitForFinished(15000)) << "the handset ends with the main program";
    EXPECT_EQ(handset.exitCode(), 0);
    IniDocument ini;
    ASSERT_TRUE(ini.open(dir.localDir() + "ZV20Programmer.ini"));
    // The defaults passed here, 0 and false, differ from the expected values, so a missing key
    // fails the test.
    EXPECT_EQ(ini.readInteger(QStringLiteral("zone"), QStringLiteral("zone"), 0), 12);
    EXPECT_TRUE(ini.readBool(QStringLiteral("Main"), QStringLiteral("IniExists"), false));
}

TEST(ToolPrograms, CleanupDeletesTheYearOldLogFilesAndCloses) {
    TestDataDir dir;
    setUpPc(dir);
    // Both names contain 2020, so the modification time has to make the difference: 400 days is
    // more than a year, 10 days is not.
    const QString old = logFile(dir, QStringLiteral("ZV20CAN2020010100.CAN"), 400);
    const QString recent = logFile(dir, QStringLiteral("ZV20CAN2020020100.CAN"), 10);

    QProcess cleanup;
    cleanup.setProcessEnvironment(toolEnvironment());
    cleanup.start(QStringLiteral(FILEMANAGER_PROGRAM), {});
    ASSERT_TRUE(cleanup.waitForStarted());
    ASSERT_TRUE(cleanup.waitForFinished(30000)) << "it closes after its sequence";
    EXPECT_EQ(cleanup.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(recent));
}

TEST(ToolPrograms, RelaunchStartsTheMainProgramOfItsOwnFolder) {
    const RelaunchFolder folder(true);
    // Copied next to the stub, which makes the temporary folder the tool's own folder.
    folder.copyProgram(QStringLiteral(RELAUNCH_PROGRAM), QStringLiteral("ZV20Relaunch"));
    QProcess relaunch;
    relaunch.setProcessEnvironment(toolEnvironment());
    // Started from elsewhere: the main program still comes from the tool's own folder.
    relaunch.setWorkingDirectory(QStringLiteral("/"));
    relaunch.start(folder.path() + QStringLiteral("ZV20Relaunch"), {});
    ASSERT_TRUE(relaunch.waitForStarted());
    ASSERT_TRUE(relaunch.waitForFinished(15000));
    EXPECT_EQ(relaunch.exitCode(), 0);
    // The stub is a process of its own and may still be writing when the tool has ended. Two line
    // ends mean that both of its lines are complete.
    ASSERT_TRUE(waitFor([&] { return fileContent(folder.note()).count('\n') == 2; }, 5s));
    // The first line is the stub's argv[0], the path it was started under.
    EXPECT_EQ(QString::fromLocal8Bit(fileContent(folder.note()).split('\n')[0]),
              folder.mainProgram());
}

} // namespace
