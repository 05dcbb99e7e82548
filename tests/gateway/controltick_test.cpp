/*
 * Exercises how the gateway takes orders from outside and how it checks its start conditions.
 * Requests are written into the control file as another process would write them, then taken and
 * reset by ControlFile::take and turned by ControlTick into an action: show the front window, go
 * on, or end. ControlTick also consults the MainProgramWatch, so a vanished main program ends the
 * gateway without any request. Clock and presence are handed in by the test, so nothing here
 * sleeps. The last tests cover the message rate and the start directories.
 */
#include "apps/gateway/controlfile.h"
#include "apps/gateway/controltick.h"
#include "apps/gateway/gatewaystart.h"
#include "platform/presencelock.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/link/presencenames.h"
#include "shared/services/inidocument.h"
#include "tests/support/testdatadir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString popupSection() { return QString::fromUtf16(ControlFile::section); }

// What the main program does: sets one key of the gateway's control file under its lock.
void request(const QString& path, const char16_t* key) {
    // ASSERT_TRUE leaves only this helper when the update fails; the calling test goes on.
    ASSERT_TRUE(IniDocument::update(path, [key](IniDocument& ini) {
        ini.writeBool(popupSection(), QString::fromUtf16(key), true);
    }));
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_ino;
}

// A missing key reads as true because of the default, so EXPECT_FALSE on this passes only when the
// key really stands in the file as false.
bool keyIsSet(const QString& path, const char16_t* key) {
    IniDocument ini;
    EXPECT_TRUE(ini.open(path));
    return ini.readBool(popupSection(), QString::fromUtf16(key), true);
}

class ControlFileTest : public ::testing::Test {
  protected:
    TestDataDir dir;
    // Built from dir, so dir has to be declared first: members are initialised in the order of
    // declaration.
    ControlFile file{dir.localDir()};
};

TEST_F(ControlFileTest, LivesInTheLocalDataDirectory) {
    EXPECT_EQ(file.path(), dir.localDir() + u"ZV20Bivex.ini"_s);
}

TEST_F(ControlFileTest, RequestsAreTakenOnceAndResetWhileOtherKeysStay) {
    // An unrelated key is written first, so the end of the test can show that the resets kept it.
    ASSERT_TRUE(IniDocument::update(
        file.path(), [](IniDocument& ini) { ini.writeInteger(u"BivexMain"_s, u"Left"_s, 120); }));
    struct Case {
        const char16_t* key;
        bool popup;
        bool close;
    };
    const Case cases[] = {{ControlFile::popupKey, true, false},
                          {ControlFile::closeKey, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        request(file.path(), c.key);
        const ControlRequests first = file.take();
        EXPECT_EQ(first.popup, c.popup);
        EXPECT_EQ(first.close, c.close);
        EXPECT_FALSE(keyIsSet(file.path(), c.key));
        const ControlRequests second = file.take();
        EXPECT_FALSE(second.popup || second.close);
    }
    IniDocument ini;
    ASSERT_TRUE(ini.open(file.path()));
    EXPECT_EQ(ini.readInteger(u"BivexMain"_s, u"Left"_s, 0), 120);
    EXPECT_EQ(file.failedResets(), 0u);
}

TEST_F(ControlFileTest, TicksWithoutRequestLeaveTheFileAlone) {
    // The fresh directory has no control file yet; resetclose creates the one that the ticks must
    // leave alone.
    ASSERT_TRUE(file.resetclose());
    const QByteArray before = [&] {
        QFile f(file.path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    // A save replaces the file by a new one, so an unchanged inode shows that none ran.
    const ino_t inode = inodeOf(file.path());
    for (int i = 0; i < 3; ++i) {
        const ControlRequests r = file.take();
        EXPECT_FALSE(r.popup || r.close);
    }
    QFile f(file.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(inodeOf(file.path()), inode);
}

TEST_F(ControlFileTest, StartResetsAnOldCloseRequest) {
    // Stands for a request left over from an earlier run, which would otherwise end the gateway at
    // its first tick.
    request(file.path(), ControlFile::closeKey);
    ASSERT_TRUE(file.resetclose());
    EXPECT_FALSE(keyIsSet(file.path(), ControlFile::closeKey));
    EXPECT_FALSE(file.take().close);
}

TEST_F(ControlFileTest, MissingFileAndNoLocalDirectoryAskNothing) {
    EXPECT_FALSE(file.take().close);
    // An empty directory must give an empty path, not the bare file name, which would point into
    // the working directory.
    ControlFile nowhere{QString()};
    EXPECT_TRUE(nowhere.path().isEmpty());
    EXPECT_FALSE(nowhere.take().close);
    EXPECT_FALSE(nowhere.resetclose());
}

TEST_F(ControlFileTest, CloseRequestEndsTheGatewayAtTheNextTick) {
    MainProgramWatch mainProgram([] { return true; });
    // A clock set by hand: moving now by 500 ms makes sinceLast exactly 500 ms.
    auto now = std::chrono::steady_clock::time_point{};
    ControlTick tick(file, mainProgram, [&now] { return now; });
    EXPECT_FALSE(tick.tick().end);
    request(file.path(), ControlFile::closeKey);
    now += 500ms;
    const ControlAction action = tick.tick();
    EXPECT_TRUE(action.end);
    EXPECT_FALSE(action.showFront);
    EXPECT_EQ(action.sinceLast, 500ms);
    EXPECT_FALSE(keyIsSet(file.path(), ControlFile::closeKey));
}

TEST_F(ControlFileTest, PopupRequestShowsTheFrontWindowAndGoesOn) {
    MainProgramWatch mainProgram([] { return true; });
    ControlTick tick(file, mainProgram, steadyTickClock());
    request(file.path(), ControlFile::popupKey);
    const ControlAction action = tick.tick();
    EXPECT_TRUE(action.showFront);
    EXPECT_FALSE(action.end);
    // The first tick has no tick before it to measure from, so sinceLast is zero.
    EXPECT_EQ(action.sinceLast, std::chrono::steady_clock::duration::zero());
}

TEST_F(ControlFileTest, TheFifthTickWithoutTheMainProgramEndsTheGateway) {
    PresenceLock mainProgram;
    ASSERT_TRUE(mainProgram.hold(dir.localDir(), presence::title(presence::mainProgram)));
    MainProgramWatch watch(dir.localDir());
    ControlTick tick(file, watch, steadyTickClock());
    // This tick still sees the lock; the misses are counted from the release on.
    EXPECT_FALSE(tick.tick().end);
    mainProgram.release();
    std::vector<bool> ends;
    for (int i = 0; i < 5; ++i)
        ends.push_back(tick.tick().end);
    EXPECT_EQ(ends, (std::vector<bool>{false, false, false, false, true}));
}

TEST(MessageRate, LinesPerSecondAndTheCountStartsOver) {
    struct Case {
        uint32_t count;
        std::chrono::milliseconds elapsed;
        uint16_t rate;
    };
    // The rate is count * 1000 / milliseconds, rounded down and capped at 65535: 100 in 500 ms
    // gives 200, and 7 in 2000 ms gives 3 from 3.5. Zero or negative elapsed time gives 0, and the
    // counter is cleared in that case too.
    const Case cases[] = {{100, 500ms, 200}, {7, 2000ms, 3}, {5, 0ms, 0},
                          {5, -10ms, 0},     {0, 500ms, 0},  {100000, 1000ms, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        uint32_t counter = c.count;
        EXPECT_EQ(msgrate(counter, c.elapsed), c.rate);
        EXPECT_EQ(counter, 0u);
    }
}

TEST(GatewayStart, TheLocalDataDirectoryMustBeKnown) {
    TestDataDir dir;
    QString error;
    const auto dirs = gatewaystart::localdirectories(error);
    ASSERT_TRUE(dirs.has_value());
    EXPECT_EQ(dirs->localdir, dir.localDir());
    EXPECT_TRUE(error.isEmpty());

    // PUBLIC names a file: no folder can be made below it, and no other folder is guessed.
    const QString notAFolder = dir.writeFile(u"plainfile"_s, "x");
    qputenv("PUBLIC", QFile::encodeName(notAFolder));
    EXPECT_FALSE(gatewaystart::localdirectories(error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(GatewayStart, TheSettingsFileMustExist) {
    TestDataDir dir;
    // The result is the error text, empty when the file exists. The message spells the name with a
    // small x while the file has a capital X; an empty file is enough.
    EXPECT_EQ(gatewaystart::checksettingsfile(dir.localDir()),
              u"ZV2x.ini not found! Start Zelva for Windows first!"_s);
    EXPECT_FALSE(gatewaystart::checksettingsfile(QString()).isEmpty());
    QFile settings(dir.localDir() + u"ZV2X.ini"_s);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    EXPECT_TRUE(gatewaystart::checksettingsfile(dir.localDir()).isEmpty());
}

} // namespace
