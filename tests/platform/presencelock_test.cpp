/*
 * Checks that a title held by a PresenceLock is reported by windowPresent, and that the report
 * ends with release or with the death of the holding process. Holder and probe meet only through
 * the folder and the title, so each test passes both sides the localDir of its own TestDataDir.
 * One test holds a probe's shared lock open across the start of a hold, and another puts the
 * holder in a second process.
 */
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "tests/platform/holderprocess.h"
#include "tests/support/testdatadir.h"

#include <QThread>

#include <thread>

#include <gtest/gtest.h>

namespace {

const QString title = QStringLiteral("ZV20FrontEnd");

} // namespace

TEST(PresenceLock, NoLockFileMeansNoWindow) {
    TestDataDir dirs;
    EXPECT_FALSE(windowPresent(dirs.localDir(), title));
}

TEST(PresenceLock, HeldInProcessIsSeenAndReleaseClearsIt) {
    TestDataDir dirs;
    PresenceLock lock;
    ASSERT_TRUE(lock.hold(dirs.localDir(), title));
    EXPECT_TRUE(windowPresent(dirs.localDir(), title));
    EXPECT_FALSE(windowPresent(dirs.localDir(), QStringLiteral("Bivex")));

    PresenceLock second;
    EXPECT_FALSE(second.hold(dirs.localDir(), title)) << "a title has one owner at a time";

    lock.release();
    EXPECT_FALSE(windowPresent(dirs.localDir(), title));
    EXPECT_TRUE(second.hold(dirs.localDir(), title));
}

TEST(PresenceLock, AProbeAtTheMomentOfTheHoldDoesNotKeepTheTitle) {
    TestDataDir dirs;
    PresenceLock first;
    ASSERT_TRUE(first.hold(dirs.localDir(), title));
    // Holding and releasing once leaves a lock file for the probe to open below.
    first.release();
    // What windowPresent does, caught in the middle: the probe's shared lock is still on.
    LockFile probe;
    ASSERT_TRUE(probe.open(zvpath::join(dirs.localDir(), title + QStringLiteral(".lock")), false));
    ASSERT_TRUE(probe.tryLock(false));
    // The thread lets go after about 10 ms, so a hold that gave up at the first refusal would
    // normally fail here.
    std::thread prober([&probe] {
        QThread::msleep(10);
        probe.close();
    });
    PresenceLock lock;
    EXPECT_TRUE(lock.hold(dirs.localDir(), title));
    // The thread uses probe by reference, so it must end before probe goes out of scope.
    prober.join();
    EXPECT_TRUE(windowPresent(dirs.localDir(), title));
}

TEST(PresenceLock, VanishesWhenTheHoldingProcessIsKilled) {
    TestDataDir dirs;
    HolderProcess holder;
    ASSERT_TRUE(holder.start(dirs.localDir(), title, zvpath::join(dirs.root(), "report")));
    EXPECT_TRUE(windowPresent(dirs.localDir(), title));

    holder.kill();
    bool gone = false;
    // The lock need not be gone the moment kill returns, so this polls up to 500 times at 10 ms,
    // about five seconds.
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = !windowPresent(dirs.localDir(), title);
        QThread::msleep(10);
    }
    EXPECT_TRUE(gone);
}
