/*
 * Starts a separate follower process on a data directory, appends 4000 numbered records to the log
 * there, and compares the numbers the follower prints with the order of writing. The follower must
 * have made its ready file before the first write, and its output is judged only after it has
 * exited with code 0.
 */
#include "apps/gateway/canlogwriter.h"

#include "platform/zvpath.h"
#include "shared/model/zvclock.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr int recordCount = 4000;

// Another program follows the log with its own reader while the gateway writes it, across the
// change to the next hour's file: it must see every record once, in order, never a half one.
TEST(SecondLogReader, SeesEveryRecordOnceInOrderAcrossTheHourChange) {
    const TestDataDir dir;
    const ZvDateTime now = zvclock::now();
    const ZvDateTime previousHour = now - 1.0 / 24;
    const QString ready = zvpath::join(dir.root(), "ready");

    QProcess follower;
    follower.start(QStringLiteral(CANLOG_FOLLOWER), {dir.dataDir(), QString::number(recordCount),
                                                     QString::number(now - 1, 'f', 10), ready});
    ASSERT_TRUE(follower.waitForStarted());
    ASSERT_TRUE(waitForFile(ready)) << "the follower did not get ready";

    CanLogWriter writer(dir.dataDir());
    for (int i = 0; i < recordCount; ++i) {
        // The record's number travels in two byte fields, low byte first: 3999 is 0x0F9F, so it
        // goes as 159 and 15.
        canmsg20 m =
            maketelegram(7, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 70, {1, 2, 3});
        m.position = makeCanPosition(0, static_cast<uint8_t>(i % 16));
        m.time = i < recordCount / 2 ? previousHour : now;
        ASSERT_EQ(writer.writecanlog(m), ZvResult::Done) << i;
        if (i % 100 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(follower.waitForFinished(30'000));
    ASSERT_EQ(follower.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(follower.exitCode(), 0);

    const QList<QByteArray> lines = follower.readAllStandardOutput().split('\n');
    int next = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        ASSERT_EQ(line.toInt(), next) << "lost, repeated or out of order";
        ++next;
    }
    // The loop alone would pass if the last records were missing; the count catches that.
    EXPECT_EQ(next, recordCount);
}

} // namespace
