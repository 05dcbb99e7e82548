#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "tests/platform/holderprocess.h"
#include "tests/support/testdatadir.h"

#include <QThread>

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

TEST(PresenceLock, VanishesWhenTheHoldingProcessIsKilled) {
    TestDataDir dirs;
    HolderProcess holder;
    ASSERT_TRUE(holder.start(dirs.localDir(), title, zvpath::join(dirs.root(), "report")));
    EXPECT_TRUE(windowPresent(dirs.localDir(), title));

    holder.kill();
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = !windowPresent(dirs.localDir(), title);
        QThread::msleep(10);
    }
    EXPECT_TRUE(gone);
}
