/*
 * Checks how a transport history becomes time slots, duration sums and a matrix of key pairs. The
 * first tests call the slot calculation directly. The scan tests build records in memory, write
 * them to a file, let StatisticsScan read it and compare the outcome with hand-worked values. The
 * last group drives Statistik, which rests until resume starts a job in the background, so a test
 * must wait for it to rest before it reads final results. Times and sums are in days, hence the
 * factor 86400 wherever seconds are expected.
 */
#include "apps/history/statistics.h"
#include "apps/history/statisticsscan.h"
#include "apps/history/statisticsslots.h"
#include "tests/history/statisticsfixture.h"
#include "tests/support/capturedwarnings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using namespace statistics;

// Passed to runjob as its stop flag: false lets a scan go on to the end of the history.
const std::atomic<bool> running{false};

// The expected slots are indices into one shared count array, written as base plus number: hours
// from 0, weekdays from 24 + 1 for Monday, ISO weeks from 32 + 1, months from 86 + 1, days of the
// year from 99 + 1. 4 March 2024 is day 31 + 29 + 4 = 64 and so lands in 163.
struct SlotCase {
    const char* name;
    double time;
    StatisticsSlots expected;
};

TEST(StatisticsSlotsTest, EachTimeLandsInItsFiveSlots) {
    const SlotCase cases[] = {
        // 1 January 2023 is a Sunday in ISO week 52 of 2022.
        {"Sunday 23:30", stamp(2023, 1, 1, 23, 30), {23, 24 + 7, 32 + 52, 86 + 1, 99 + 1}},
        // 1 January 2021 is a Friday in ISO week 53 of 2020.
        {"New Year in week 53", stamp(2021, 1, 1, 8), {8, 24 + 5, 32 + 53, 87, 100}},
        // 31 December 2024 ends a leap year and lies in ISO week 1 of 2025.
        {"leap year's last day", stamp(2024, 12, 31, 12), {12, 24 + 2, 33, 98, 465}},
        {"Monday midnight", stamp(2024, 3, 4), {0, 25, 32 + 10, 89, 99 + 64}},
        // A stamp a fraction of a millisecond before midnight is midnight of the next day.
        {"rounded into the next day", stamp(2024, 3, 4) - 0.4 / 86'400'000, {0, 25, 42, 89, 163}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto slots = statisticsslots(c.time);
        ASSERT_TRUE(slots);
        EXPECT_EQ(slots->hour, c.expected.hour);
        EXPECT_EQ(slots->weekday, c.expected.weekday);
        EXPECT_EQ(slots->week, c.expected.week);
        EXPECT_EQ(slots->month, c.expected.month);
        EXPECT_EQ(slots->day, c.expected.day);
    }
}

TEST(StatisticsSlotsTest, ATimeThatIsNoDateHasNoSlots) {
    // 1e12 and -1e12 are finite, so a check for NaN and infinity alone would let them through to
    // the date conversion.
    for (const double time : {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), 1e12, -1e12}) {
        EXPECT_FALSE(statisticsslots(time)) << time;
        StatisticsSlotCache cache;
        EXPECT_FALSE(cache.slotsof(time)) << time;
    }
}

class StatisticsScanTest : public StatisticsFixture, public testing::Test {
  protected:
    const StatisticsScan& run(MatrixKeys mode = MatrixKeys::Stations) {
        writehistory();
        scan.openhistory(historyPath());
        scan.runjob(mode, running);
        return scan;
    }

    // The base class is constructed first, so filter exists when the scan takes it, and later
    // filterOn calls take effect on the same scan. Blocks of seven records make the longer
    // histories span several reads.
    StatisticsScan scan{filter, StatisticsOptions{.blockRecords = 7}};
};

TEST_F(StatisticsScanTest, CountsArrivedTransportsInSlotsAndSums) {
    const double monday8 = stamp(2024, 3, 4, 8, 10);
    history.add(trip(monday8, 60));
    // 0.01 day is 14 minutes 24 seconds, so this starts at 08:24:24 and shares hour slot 8 with
    // the first.
    history.add(trip(monday8 + 0.01, 120));
    history.add(trip(stamp(2024, 3, 5, 14), 30));
    transport open = trip(monday8, 10);
    open.flags = transportFlagClosed; // not arrived, though it matches
    history.add(open);
    run();
    const StatisticsResults& r = scan.results();
    EXPECT_EQ(r.totalcount, 3);
    EXPECT_NEAR(r.totalduration * 86400, 210, 1e-6);
    EXPECT_EQ(r.counts[8], 2);
    EXPECT_NEAR(r.sums[8] * 86400, 180, 1e-6);
    EXPECT_EQ(r.counts[14], 1);
    EXPECT_EQ(r.counts[25], 2); // Monday
    EXPECT_EQ(r.counts[26], 1); // Tuesday
    EXPECT_EQ(r.counts[42], 3); // week 10
    EXPECT_EQ(r.counts[89], 3); // March
    EXPECT_EQ(r.counts[163], 2);
    EXPECT_EQ(r.counts[164], 1);
    int64_t all = 0;
    for (int slot = 0; slot < 24; ++slot)
        all += r.counts[static_cast<size_t>(slot)];
    EXPECT_EQ(all, 3);
    EXPECT_EQ(scan.progress(), 100);
}

TEST_F(StatisticsScanTest, DurationsOfFifteenDaysAndOverAreLeftOut) {
    const double t = stamp(2024, 6, 1, 10);
    // The limit is exclusive: 15.0 days drops the record, 14.9999 counts in full. A transport that
    // ends before it starts is still counted but adds nothing, so it cannot reduce the sums.
    const struct {
        double days;
        bool counted;
        double added;
    } cases[] = {{15.0, false, 0}, {14.9999, true, 14.9999}, {-0.5, true, 0}, {20, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        history = HistoryBuilder{};
        transport r = trip(t, 0);
        r.endtime = t + c.days;
        history.add(r);
        run();
        EXPECT_EQ(scan.results().totalcount, c.counted ? 1 : 0);
        EXPECT_NEAR(scan.results().totalduration, c.added, 1e-9);
        EXPECT_NEAR(scan.results().sums[10], c.added, 1e-9);
    }
}

TEST_F(StatisticsScanTest, DamagedTimesAndRecordsAreLeftOutAndReported) {
    CapturedWarnings warnings("zelva.history.statistics");
    history.add(trip(stamp(2024, 1, 2, 3), 10));
    history.add(trip(std::numeric_limits<double>::quiet_NaN(), 10));
    transport endless = trip(stamp(2024, 1, 2, 3), 0);
    endless.endtime = std::numeric_limits<double>::quiet_NaN();
    history.add(endless);
    // This start and its duration are finite, so no check for NaN catches it; the conversion to a
    // date has to fail. For the three records with damaged times together, baddates is expected to
    // be 1.
    history.add(trip(1e12, 10));
    // A record's ownoffset has to match its place in the file. After this mismatch the scan must
    // find the next record again, which the count in hour 5 shows.
    history.add(trip(stamp(2024, 1, 2, 4), 10)).ownoffset = 5; // torn in the middle
    history.add(trip(stamp(2024, 1, 2, 5), 10));
    run();
    EXPECT_EQ(scan.results().totalcount, 2);
    EXPECT_EQ(scan.results().counts[3], 1);
    EXPECT_EQ(scan.results().counts[5], 1);
    EXPECT_EQ(scan.baddates(), 1u);
    EXPECT_EQ(scan.skippedrecords(), 1u);
    EXPECT_EQ(warnings.messages().size(), 2);
}

TEST_F(StatisticsScanTest, TheRecordAtOffsetZeroIsNeverCounted) {
    history.add(trip(stamp(2024, 1, 2, 3), 10));
    writehistory();
    // A history whose first record looks like an arrived transport at offset 0.
    transport first = trip(stamp(2024, 1, 2, 9), 10);
    first.ownoffset = 0;
    QFile file(historyPath());
    // ReadWrite keeps the existing content; WriteOnly would truncate the file and lose the record
    // that must still count.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(reinterpret_cast<const char*>(&first), sizeof first);
    file.close();
    // run() would write the builder's bytes again and undo the patch, so its steps are taken
    // singly here.
    scan.openhistory(historyPath());
    scan.runjob(MatrixKeys::Stations, running);
    EXPECT_EQ(scan.results().totalcount, 1);
    EXPECT_EQ(scan.results().counts[9], 0);
}

TEST_F(StatisticsScanTest, TheFilterScansTheLastNRecordsWithNClamped) {
    for (int k = 0; k < 1500; ++k)
        history.add(trip(stamp(2024, 1, 1) + k / 1440.0, 10));
    // The last N + 1 records count, held between 1 and the length of the history: 1000 gives 1001,
    // 1499 gives 1500. filterOn stores N in an unsigned field, so -5 must be read back as signed,
    // or the whole history would count. For INT32_MAX the added 1 must not overflow.
    const struct {
        int32_t n;
        int32_t counted;
    } cases[] = {{1000, 1001}, {0, 1}, {-5, 1}, {1499, 1500}, {1500, 1500}, {INT32_MAX, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        filterOn(c.n);
        run();
        EXPECT_EQ(scan.results().totalcount, c.counted);
    }
    // Switched off, the whole history counts whatever N says.
    filter.setactive(false);
    run();
    EXPECT_EQ(scan.results().totalcount, 1500);
}

TEST_F(StatisticsScanTest, OnlyTransportsTheFilterAcceptsCount) {
    history.add(trip(stamp(2024, 1, 1, 1), 10, 0x0105, 0x0207, 0x77));
    history.add(trip(stamp(2024, 1, 1, 2), 10, 0x0105, 0x0207, 0x78));
    filterOn(100, [](histfilterrecord& f) {
        f.dest1on = 1;
        f.templ.dest[0] = 0x77;
    });
    run();
    EXPECT_EQ(scan.results().totalcount, 1);
    EXPECT_EQ(scan.results().counts[1], 1);
}

TEST_F(StatisticsScanTest, StationPairsFillTheMatrixInTheOrderMet) {
    const double t = stamp(2024, 2, 2, 2);
    history.add(trip(t, 10, 0x0105, 0x0207));
    history.add(trip(t, 10, 0x0105, 0x0207));
    history.add(trip(t, 10, 0x0207, 0x0105));
    history.add(trip(t, 10, 0x0300, 0x0300)); // the diagonal adds one key
    // Indices follow the first meeting and start at 1. Index 0 holds sums: cell(k, 0) for pairs
    // from key k, cell(0, j) for pairs to key j, cell(0, 0) for the whole. The pairs 1-2 twice,
    // 2-1 and 3-3 give cell(1, 0) = 2, cell(0, 1) = 1 and a total of 4.
    const StatisticsMatrix& m = run(MatrixKeys::Stations).matrix();
    ASSERT_EQ(m.keycount, 3);
    EXPECT_EQ(m.key(1), 0x0105);
    EXPECT_EQ(m.key(2), 0x0207);
    EXPECT_EQ(m.key(3), 0x0300);
    EXPECT_EQ(m.cell(1, 2), 2);
    EXPECT_EQ(m.cell(2, 1), 1);
    EXPECT_EQ(m.cell(3, 3), 1);
    EXPECT_EQ(m.cell(1, 0), 2);
    EXPECT_EQ(m.cell(2, 0), 1);
    EXPECT_EQ(m.cell(0, 1), 1);
    EXPECT_EQ(m.cell(0, 2), 2);
    EXPECT_EQ(m.cell(0, 0), 4);
}

TEST_F(StatisticsScanTest, DestinationModeKeysDestinationOneToFour) {
    history.add(trip(stamp(2024, 2, 2, 2), 10, 0x0105, 0x0207, 0xABCDEF, 0x12));
    const StatisticsMatrix& m = run(MatrixKeys::Destinations).matrix();
    ASSERT_EQ(m.keycount, 2);
    EXPECT_EQ(m.key(1), 0xABCDEF);
    EXPECT_EQ(m.key(2), 0x12);
    EXPECT_EQ(m.cell(1, 2), 1);
}

// A full key table leaves out the pairs that need a new key, counts them as lost, and goes on
// counting the pairs of keys it holds.
TEST_F(StatisticsScanTest, AFullKeyTableStillCountsKnownPairs) {
    CapturedWarnings warnings("zelva.history.statistics");
    const double t = stamp(2024, 2, 2, 2);
    // Each diagonal pair takes one key, so the loop fills the table exactly. That needs maxKeys
    // below 2000, or key 2000 would not be new.
    for (int k = 1; k <= maxKeys; ++k)
        history.add(trip(t, 10, static_cast<uint16_t>(k), static_cast<uint16_t>(k)));
    history.add(trip(t, 10, 2000, 2000)); // a new key: no room
    history.add(trip(t, 10, 1, 2000));    // one known, one new: no room
    history.add(trip(t, 10, 1, 2));       // both known
    const StatisticsMatrix& m = run(MatrixKeys::Stations).matrix();
    EXPECT_EQ(m.keycount, maxKeys);
    // The last diagonal pair took the last free key: a pair of equal keys needs one.
    EXPECT_EQ(m.key(maxKeys), maxKeys);
    EXPECT_EQ(m.cell(maxKeys, maxKeys), 1);
    EXPECT_EQ(m.cell(1, 2), 1);
    // Of the three later pairs only 1-2 enters the matrix. The time results do not depend on keys
    // and count all three, hence maxKeys + 3 below.
    EXPECT_EQ(m.cell(0, 0), maxKeys + 1);
    EXPECT_EQ(scan.droppedpairs(), 2u);
    EXPECT_EQ(scan.results().totalcount, maxKeys + 3);
    EXPECT_EQ(warnings.messages().size(), 1);
}

TEST_F(StatisticsScanTest, AMissingOrEmptyHistoryGivesZeroResults) {
    scan.openhistory(zvpath::join(dir.dataDir(), QStringLiteral("none.zvw")));
    scan.runjob(MatrixKeys::Stations, running);
    EXPECT_EQ(scan.results().totalcount, 0);
    EXPECT_EQ(scan.matrix().keycount, 0);
    EXPECT_EQ(scan.progress(), 100);
    run();
    EXPECT_EQ(scan.results().totalcount, 0);
}

TEST_F(StatisticsScanTest, EachJobStartsFromZero) {
    history.add(trip(stamp(2024, 2, 2, 2), 10));
    run();
    run();
    EXPECT_EQ(scan.results().totalcount, 1);
    EXPECT_EQ(scan.matrix().cell(0, 0), 1);
    EXPECT_EQ(scan.matrix().keycount, 2);
}

TEST_F(StatisticsScanTest, AStopEndsTheJobAfterTheCurrentRecord) {
    for (int k = 0; k < 50; ++k)
        history.add(trip(stamp(2024, 2, 2, 2), 10));
    writehistory();
    // Set before the job starts, yet one record is counted: the flag takes effect after a record,
    // not before the first.
    const std::atomic<bool> stop{true};
    scan.openhistory(historyPath());
    scan.runjob(MatrixKeys::Stations, stop);
    EXPECT_EQ(scan.results().totalcount, 1);
    EXPECT_LT(scan.progress(), 100);
}

class StatistikTest : public StatisticsFixture, public testing::Test {
  protected:
    // Gives up after five seconds, so a job that hangs fails the test instead of blocking it.
    // Called right after resume, it depends on suspended() being false by the time resume returns;
    // otherwise it would report a rest before the job began.
    bool waitrest(Statistik& s) {
        QElapsedTimer timer;
        timer.start();
        while (!s.suspended()) {
            if (timer.elapsed() > 5000)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST_F(StatistikTest, AStopGivenWhileRestingDoesNotCutTheNextJob) {
    for (int k = 0; k < 300; ++k)
        history.add(trip(stamp(2024, 2, 2, 2), 10));
    writehistory();
    Statistik s(filter);
    s.openhistory(historyPath());
    EXPECT_TRUE(s.suspended());
    EXPECT_FALSE(s.isdone());
    // If this stop were kept for the next job, that job would end early; the count of 300 shows it
    // is dropped.
    s.stop();
    ASSERT_TRUE(s.resume());
    ASSERT_TRUE(waitrest(s));
    EXPECT_TRUE(s.isdone());
    EXPECT_EQ(s.getresults().totalcount, 300);
    EXPECT_EQ(s.progress(), 100);
}

TEST_F(StatistikTest, TheModeTakesEffectWithTheNextJob) {
    history.add(trip(stamp(2024, 2, 2, 2), 10, 0x0105, 0x0207, 0x44, 0x55));
    writehistory();
    Statistik s(filter);
    s.openhistory(historyPath());
    ASSERT_TRUE(s.resume());
    ASSERT_TRUE(waitrest(s));
    EXPECT_EQ(s.getmatrix().key(1), 0x44); // destinations after creation
    s.setmode(MatrixKeys::Stations);
    ASSERT_TRUE(s.resume());
    ASSERT_TRUE(waitrest(s));
    EXPECT_EQ(s.getmatrix().key(1), 0x0105);
}

TEST_F(StatistikTest, AResumeWhileRunningIsRefusedAndResultsAppearOnlyAtTheEnd) {
    for (int k = 0; k < 200'000; ++k)
        history.add(trip(stamp(2024, 2, 2, 2), 10));
    writehistory();
    Statistik s(filter, StatisticsOptions{.blockRecords = 1});
    s.openhistory(historyPath());
    ASSERT_TRUE(s.resume());
    EXPECT_FALSE(s.resume());
    EXPECT_EQ(s.getresults().totalcount, 0);
    QElapsedTimer timer;
    timer.start();
    // At 1 percent some records have been counted, so the stop leaves a partial result above zero.
    // The wait also ends if the job finishes first or five seconds pass.
    while (s.progress() < 1 && !s.suspended() && timer.elapsed() < 5000)
        std::this_thread::yield();
    s.stop();
    ASSERT_TRUE(waitrest(s));
    const int32_t partial = s.getresults().totalcount;
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, 200'000);
}

TEST_F(StatistikTest, RecordsAppendedDuringAJobWaitForTheNextJob) {
    constexpr int before = 100'000;
    constexpr int appended = 2'000;
    for (int k = 0; k < before; ++k)
        history.add(trip(stamp(2024, 2, 2, 2), 10));
    writehistory();
    const qsizetype written = history.bytes().size();
    // Added by the same builder after the first write, so these records carry on from the end of
    // the file and their bytes can be appended as they are.
    for (int k = 0; k < appended; ++k)
        history.add(trip(stamp(2024, 2, 2, 3), 10));
    const QByteArray tail = history.bytes().mid(written);
    // One record per read, so that the job is still reading when the records arrive.
    Statistik s(filter, StatisticsOptions{.blockRecords = 1});
    s.openhistory(historyPath());
    ASSERT_TRUE(s.resume());
    QElapsedTimer timer;
    timer.start();
    while (s.progress() < 1 && !s.suspended() && timer.elapsed() < 5000)
        std::this_thread::yield();
    appendBytes(historyPath(), tail);
    ASSERT_FALSE(s.isdone()) << "the job ended before the records were appended";
    ASSERT_TRUE(waitrest(s));
    // The job keeps to the end the file had when it started. Progress is measured against that end
    // and reaches 100 although the file has grown.
    EXPECT_EQ(s.getresults().totalcount, before);
    EXPECT_EQ(s.progress(), 100);
    ASSERT_TRUE(s.resume());
    ASSERT_TRUE(waitrest(s));
    EXPECT_EQ(s.getresults().totalcount, before + appended);
}

} // namespace
