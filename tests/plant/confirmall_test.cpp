/*
 * Runs the mass confirm against history files made for each test and checks its life cycle:
 * suspended when built, started by resume(), suspended again after one run and one report. Tests
 * start a run, poll suspended() through waitFor and then read the master file back, so result and
 * file are compared only once the run is over. Small batches with pauses stretch a run where a
 * test has to act in the middle of it: a second resume(), the destructor, or another process
 * writing to the same history.
 */
#include "shared/plant/confirmall.h"

#include "tests/plant/historyfiles.h"
#include "tests/support/capturedwarnings.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace histtest;
using namespace std::chrono_literals;

namespace {

// The condition is tried before the deadline is looked at, so it is called at least once, even
// with a limit of zero. The steady clock keeps changes of the system time out of the limit.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class ConfirmAllTest : public ::testing::Test, protected HistoryFiles {};

TEST_F(ConfirmAllTest, RunsOnResumeReportsOnceAndRestsUntilTheNextResume) {
    writeMaster(bytesOf(history(50, 0)));
    // The report may come from another thread, hence the lock. Both variables stand before confirm
    // so that they outlive it.
    std::mutex mutex;
    std::vector<ConfirmResult> reports;
    ConfirmAll confirm(dir.dataDir(), [&](const ConfirmResult& r) {
        const std::lock_guard lock(mutex);
        reports.push_back(r);
    });
    EXPECT_EQ(confirm.historyPath(), master());
    EXPECT_TRUE(confirm.suspended());
    EXPECT_TRUE(confirm.resulttext().isEmpty());
    ASSERT_TRUE(confirm.resume());
    ASSERT_TRUE(waitFor([&] { return confirm.suspended(); }));
    {
        // The report must already be there when suspended() turns true, so the handler has to be
        // called before the state changes.
        const std::lock_guard lock(mutex);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].counts.confirmed, 50u);
        EXPECT_EQ(reports[0].text, ConfirmAll::durationText(reports[0].elapsed));
    }
    EXPECT_EQ(confirm.result().counts.confirmed, 50u);
    EXPECT_FALSE(confirm.resulttext().isEmpty());
    for (const transport& t : recordsOf(masterBytes()))
        EXPECT_EQ(t.flags, transportFlagConfirmed);

    writeMaster(bytesOf(history(7, 0)));
    ASSERT_TRUE(confirm.resume());
    ASSERT_TRUE(waitFor([&] { return confirm.suspended(); }));
    const std::lock_guard lock(mutex);
    ASSERT_EQ(reports.size(), 2u);
    // 7 and not 57: the counts start anew with each run.
    EXPECT_EQ(reports[1].counts.confirmed, 7u);
}

TEST_F(ConfirmAllTest, SecondResumeWhileARunGoesStartsNothingNew) {
    writeMaster(bytesOf(history(3000, 0)));
    std::atomic<int> reports{0};
    // 3000 records in batches of 100 are 30 batches; with 5 ms pauses the run takes some 150 ms,
    // so the second resume() falls into it.
    ConfirmOptions slow;
    slow.batchRecords = 100;
    slow.pause = 5ms;
    ConfirmAll confirm(
        dir.dataDir(), [&](const ConfirmResult&) { ++reports; }, slow);
    ASSERT_TRUE(confirm.resume());
    EXPECT_FALSE(confirm.resume());
    EXPECT_FALSE(confirm.suspended());
    ASSERT_TRUE(waitFor([&] { return confirm.suspended(); }));
    // Leaves time for a second report to show up, should the refused resume() have started a run
    // after all.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(reports, 1);
}

TEST_F(ConfirmAllTest, EndingTheProgramInterruptsARun) {
    writeMaster(bytesOf(history(100000, 0)));
    // 100000 records in batches of 10 are 10000 batches, some 50 s of pauses, so the run is far
    // from its end after 30 ms.
    ConfirmOptions slow;
    slow.batchRecords = 10;
    slow.pause = 5ms;
    auto confirm = std::make_unique<ConfirmAll>(dir.dataDir(), ConfirmAll::DoneHandler{}, slow);
    ASSERT_TRUE(confirm->resume());
    std::this_thread::sleep_for(30ms);
    const auto before = std::chrono::steady_clock::now();
    // The destructor has to break off the run, not wait for it; the unique_ptr is there so that
    // this can be timed.
    confirm.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_EQ(recordsOf(masterBytes()).back().flags, 0) << "the run did not go on to the end";
}

TEST(ConfirmAllText, DurationReadsAsATimeOfDay) {
    // 3723 s are 1 h 2 min 3 s. Minutes and seconds are checked, the hour is not.
    const QString text = ConfirmAll::durationText(3723s);
    EXPECT_TRUE(text.contains(QStringLiteral("02:03"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("UTC"))) << text.toStdString();
}

// The event processing (here another program) completes and appends transports under the
// history lock while the mass confirm runs: every transport present at the start ends up
// confirmed, and every completion and append the other program made is on file.
TEST_F(ConfirmAllTest, MassConfirmRacingAWriterLosesNothing) {
    constexpr uint32_t count = 3000;
    writeMaster(bytesOf(history(count, 0)));
    const QString ready = dir.root() + "writer.ready";
    const QString stop = dir.root() + "writer.stop";
    QProcess writer;
    writer.start(QStringLiteral(HISTORY_WRITER), {master(), ready, stop});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(ready); }));

    ConfirmOptions options;
    options.batchRecords = 64;
    options.pause = 3ms;
    ConfirmAll confirm(dir.dataDir(), {}, options);
    ASSERT_TRUE(confirm.resume());
    ASSERT_TRUE(waitFor([&] { return confirm.suspended(); }, 120s));
    // The writer is stopped only after the run has ended, so it competes for the history from the
    // first batch to the last.
    placeFile(stop, QByteArray("stop"));
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    // The writer prints two numbers with a space between them: completions, then appends. Text
    // that is no number converts to 0, which the check on completions catches.
    const QStringList done = QString::fromLatin1(writer.readAllStandardOutput()).split(' ');
    ASSERT_EQ(done.size(), 2);
    const uint64_t completions = done[0].toULongLong();
    const uint64_t appends = done[1].trimmed().toULongLong();
    EXPECT_GT(completions, 20u) << "the writer ran alongside the whole run";
    EXPECT_EQ(confirm.result().counts.result, ZvResult::Done);

    const std::vector<transport> after = recordsOf(masterBytes());
    ASSERT_EQ(after.size(), count + appends);
    // Each completion adds 1 to the values in total, so a completion overwritten by the confirm
    // run would leave the sum short. Only the records present at the start are summed and must be
    // confirmed; appended ones may have come too late for the run.
    uint64_t values = 0;
    for (uint32_t n = 0; n < count; ++n) {
        EXPECT_NE(after[n].flags & transportFlagConfirmed, 0) << "record " << n;
        if (after[n].value != 0) {
            EXPECT_NE(after[n].flags & transportFlagClosed, 0) << "record " << n;
        }
        values += static_cast<uint64_t>(after[n].value);
    }
    EXPECT_EQ(values, completions) << "every completion is on file";
    // Every link of a chain leads to a record of the same TAN that links back.
    for (uint32_t n = 0; n < after.size(); ++n) {
        const transport& t = after[n];
        ASSERT_EQ(t.ownoffset, n * recordSize);
        // The first record of a chain has its own offset as prevlink. Offsets become indexes by
        // dividing by recordSize.
        if (t.prevlink != t.ownoffset) {
            const transport& prev = after[t.prevlink / recordSize];
            EXPECT_EQ(prev.tan, t.tan) << "record " << n;
            EXPECT_EQ(prev.nextlink, t.ownoffset) << "record " << n;
        }
        // 0 marks the end of a chain; it cannot be mistaken for a link, since the record at offset
        // 0 has no predecessor.
        if (t.nextlink != 0) {
            EXPECT_EQ(after[t.nextlink / recordSize].prevlink, t.ownoffset) << "record " << n;
        }
    }
    EXPECT_EQ(after.size() - count, appends);
}

} // namespace
