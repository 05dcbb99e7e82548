/*
 * Exercises a lock on a path that keeps threads and processes from changing one ini file at the
 * same time, and IniDocument::update, which loads, edits and saves the file while others do the
 * same. The other process is a helper program or a forked child. Waiting for a lock ends after a
 * timeout in milliseconds, and isLocked() then tells whether it was obtained.
 */
#include "shared/services/filelock.h"
#include "shared/services/inidocument.h"

#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The temporary lock is released before the thread ends, and join() comes before the result is
// read, so the plain bool needs no synchronisation.
bool lockedFromAnotherThread(const QString& path, int timeoutMs) {
    bool locked = false;
    std::thread([&] { locked = FileLock(path, timeoutMs).isLocked(); }).join();
    return locked;
}

// One update per key instead of one for the batch, so that several writers can alternate and each
// update has to build on what the others saved.
void addKeys(const QString& path, const QString& prefix, int count) {
    for (int n = 0; n < count; ++n) {
        const QString key = prefix + QString::number(n);
        IniDocument::update(
            path, [&](IniDocument& ini) { ini.writeInteger(QStringLiteral("Keys"), key, n); });
    }
}

} // namespace

TEST(FileLock, AnotherProgramsUpdateMakesOursWaitAndKeepsBothEdits) {
    TestDataDir dir;
    const QString path = zvpath::join(dir.dataDir(), QStringLiteral("ZV2X.ini"));
    const QString report = zvpath::join(dir.root(), QStringLiteral("holder.report"));
    // Long enough to try the lock and start an update while the other program holds it, well
    // within the update's wait.
    constexpr int holdMs = 1500;
    QProcess holder;
    holder.start(QStringLiteral(INI_LOCK_HOLDER), {path, report, QString::number(holdMs)});
    ASSERT_TRUE(holder.waitForStarted()) << holder.errorString().toStdString();
    // A started process need not hold the lock yet. The attempt below relies on the lock being
    // held once the report file exists.
    ASSERT_TRUE(waitForFile(report));

    EXPECT_FALSE(FileLock(path, 50).isLocked());
    bool sawTheirEdit = false;
    QString error;
    EXPECT_TRUE(IniDocument::update(
        path,
        [&](IniDocument& ini) {
            sawTheirEdit = ini.readBool(QStringLiteral("Holder"), QStringLiteral("Edited"), false);
            ini.writeBool(QStringLiteral("Ours"), QStringLiteral("Edited"), true);
        },
        &error))
        << error.toStdString();
    EXPECT_TRUE(sawTheirEdit); // our update loaded the file only after their save

    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(holder.exitCode(), 0);
    IniDocument ini;
    ASSERT_TRUE(ini.open(path));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Holder"), QStringLiteral("Edited"), false));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Ours"), QStringLiteral("Edited"), false));
}

TEST(FileLock, ReentrantOnOneThreadExclusiveBetweenThreads) {
    TestDataDir dir;
    const QString path = zvpath::join(dir.localDir(), QStringLiteral("ZV2X.ini"));
    {
        // The block ends both locks before the last check, which needs the path to be free again.
        const FileLock outer(path);
        ASSERT_TRUE(outer.isLocked()) << outer.errorString().toStdString();
        const FileLock inner(path);
        EXPECT_TRUE(inner.isLocked());
        EXPECT_FALSE(lockedFromAnotherThread(path, 50));
    }
    EXPECT_TRUE(lockedFromAnotherThread(path, 50));
}

TEST(FileLock, AnotherProgramsLockEndsWithItsProcess) {
    TestDataDir dir;
    const QString path = zvpath::join(dir.localDir(), QStringLiteral("ZV20Bivex.ini"));
    // Carries one byte from the child, '1' if it holds the lock and '0' if not, so the parent
    // tries the path only after the child has taken it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const FileLock lock(path);
        const char state = lock.isLocked() ? '1' : '0';
        // Leaving through _exit keeps the child from running destructors and exit handlers copied
        // from the parent.
        if (write(ready[1], &state, 1) != 1)
            _exit(1);
        for (;;)
            pause(); // killed while holding the lock
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, '1');
    EXPECT_FALSE(FileLock(path, 50).isLocked());
    // SIGKILL lets no destructor run in the child, so the lock can only end with the process.
    // Waiting for the child makes sure it is gone before the next attempt.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(FileLock(path, 1000).isLocked());
    close(ready[0]);
    close(ready[1]);
}

TEST(FileLock, ConcurrentUpdatesFromThreadsAndProgramsLoseNothing) {
    TestDataDir dir;
    const QString path = zvpath::join(dir.dataDir(), QStringLiteral("ZV2XSystemSetup.zvw"));
    constexpr int perWriter = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        // The children are forked before this test starts its threads: a child gets only the
        // forking thread, and a mutex held by another one would stay locked in it.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            addKeys(path, QStringLiteral("p%1_").arg(p), perWriter);
            _exit(0);
        }
        children.push_back(child);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(addKeys, path, QStringLiteral("t%1_").arg(t), perWriter);
    for (std::thread& thread : threads)
        thread.join();
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    IniDocument ini;
    ASSERT_TRUE(ini.open(path));
    // All 4 times 25 keys must be there; a key lost to an overlapping update reads as -1.
    for (const char* writer : {"p0_", "p1_", "t0_", "t1_"}) {
        for (int n = 0; n < perWriter; ++n)
            EXPECT_EQ(ini.readInteger(QStringLiteral("Keys"),
                                      QString::fromLatin1(writer) + QString::number(n), -1),
                      n)
                << writer << n;
    }
}

TEST(FileLock, UpdateReportsWhyItFailed) {
    TestDataDir dir;
    QString error;
    EXPECT_FALSE(IniDocument::update(
        zvpath::join(dir.root(), QStringLiteral("missing/a.ini")), [](IniDocument&) {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
