/*
 * Runs a ZVHistCopy against history files in a test folder and compares the copy with the master
 * byte by byte. The copier works in its own thread, so the tests poll its counters and files
 * through waitFor instead of expecting a result at once. They cover the idle time before start, a
 * master that grows and changes during copying, a prompt end, and a copy file that cannot be
 * opened.
 */
#include "shared/plant/zvhistcopy.h"

#include "shared/link/transportaccess.h"
#include "tests/plant/historyfiles.h"
#include "tests/support/capturedwarnings.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace histtest;
using namespace std::chrono_literals;

namespace {

// The condition is tested before the clock, so it is evaluated at least once. A false result means
// that it did not hold within the limit, and the caller has to assert on it.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class ZVHistCopyTest : public ::testing::Test, protected HistoryFiles {};

TEST_F(ZVHistCopyTest, RestsUntilStartedThenCopiesTheWholeHistory) {
    writeMaster(bytesOf(history(300)));
    writeCopy(bytesOf(history(10, 0)));
    ZVHistCopy copier({}, 10ms);
    ASSERT_TRUE(copier.copyhistory(dir.dataDir()));
    EXPECT_EQ(copier.historyPath(), master());
    EXPECT_EQ(copier.copyPath(), copy());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(copyBytes(), bytesOf(history(10, 0))) << "nothing before start";
    const ino_t before = inodeOf(copy());
    copier.start();
    EXPECT_TRUE(copier.running());
    EXPECT_TRUE(waitFor([&] { return copyBytes() == masterBytes(); }));
    // An unchanged inode shows that the existing file was rewritten in place and not replaced by a
    // new one.
    EXPECT_EQ(inodeOf(copy()), before);
}

// The main program's event processing appends and completes transports while the thread runs.
TEST_F(ZVHistCopyTest, KeepsTheCopyEqualToAGrowingHistory) {
    const zvdirectorys dirs{QString(), dir.localDir(), dir.dataDir()};
    TransportAccess writer(dirs, true);
    ZVHistCopy copier({}, 5ms);
    ASSERT_TRUE(copier.copyhistory(dir.dataDir()));
    copier.start();
    std::vector<transport> appended;
    for (int i = 0; i < 400; ++i) {
        transport t = withTan(i % 3 == 0 ? 77 : 0);
        ASSERT_EQ(writer.appendtransport(t), ZvResult::Done);
        appended.push_back(t);
        // From the sixth round on, an older record changes behind the end of the file: round 5
        // closes record 0 with endtime 42005, round 399 closes record 394. A copier that only
        // carried over appended bytes would miss these edits.
        if (i >= 5) {
            transport earlier{};
            ASSERT_EQ(writer.readtransport(earlier, FahrtReadMode::AtOffset,
                                           HistoryOffset{appended[i - 5].ownoffset}),
                      ZvResult::Done);
            earlier.flags |= transportFlagClosed;
            earlier.endtime = 42000.0 + i;
            ASSERT_EQ(writer.edittransport(earlier), ZvResult::Done);
        }
        if (i % 50 == 0)
            std::this_thread::sleep_for(3ms);
    }
    EXPECT_TRUE(waitFor([&] { return copyBytes() == masterBytes(); }));
    EXPECT_EQ(copier.counts().damaged, 0u);
    EXPECT_GT(copier.counts().passes, 1u);
}

TEST_F(ZVHistCopyTest, TerminateEndsThePauseAtOnce) {
    writeMaster(bytesOf(history(3)));
    // The pause is far longer than any limit here, so terminate can return within 2 s only by
    // cutting it short.
    ZVHistCopy copier({}, 60s);
    ASSERT_TRUE(copier.copyhistory(dir.dataDir()));
    copier.start();
    ASSERT_TRUE(waitFor([&] { return copier.counts().passes == 1; }));
    const auto before = std::chrono::steady_clock::now();
    copier.terminate();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_FALSE(copier.running());
    EXPECT_EQ(copyBytes(), masterBytes());
}

TEST_F(ZVHistCopyTest, FailedWholeFileCopyIsANoticeAndTheThreadGoesOn) {
    const CapturedWarnings warnings("zelva.plant");
    writeMaster(bytesOf(history(3)));
    // A folder where the copy should be: it cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(copy()));
    // The handler refers to both objects, so they are declared before the copier and outlive it.
    std::mutex mutex;
    QStringList notices;
    ZVHistCopy copier({}, 5ms);
    copier.setNoticeHandler([&](const QString& text) {
        const std::lock_guard lock(mutex);
        notices << text;
    });
    ASSERT_TRUE(copier.copyhistory(dir.dataDir()));
    copier.start();
    EXPECT_TRUE(waitFor([&] { return copier.counts().passes >= 3; }));
    // Terminating before taking the mutex keeps a handler call from blocking on it while the
    // thread is being ended.
    copier.terminate();
    const std::lock_guard lock(mutex);
    // At least three passes failed, yet one notice is expected: repeats of the same failure stay
    // quiet.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Copying History-File failed")});
    EXPECT_TRUE(copier.counts().failedpasses >= 3);
}

} // namespace
