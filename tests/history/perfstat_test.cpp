/*
 * Writes small transport and event histories into a test folder and checks the performance figures
 * computed from them. Tests that need files share a fixture: they queue legs, save event files,
 * then call run(), which writes the history and steps a PerformanceStat to its end. Event files
 * have to exist before run(), because the calculation is over when it returns. Results come from
 * total() and peak(), indexed by zone with entry 0 for the whole plant, and some go on through
 * performancetable() to be checked as cell texts.
 */
#include "apps/history/perfstat.h"
#include "apps/history/perfstatgrid.h"
#include "platform/zvpath.h"
#include "shared/link/eventcount.h"
#include "shared/link/eventfilename.h"
#include "tests/history/historyfixture.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Times and durations are in days, so 10 * hour is both a length of ten hours and the clock time
// 10:00.
constexpr double hour = 1.0 / 24;
constexpr double minute = hour / 60;

// The result is dereferenced without a check, so pass only dates that exist in the calendar.
ZvDateTime at(int year, int month, int day, int h = 0, int m = 0, int s = 0) {
    return *encodeDateTime({year, month, day, h, m, s, 0});
}

class Perf : public testing::Test {
  protected:
    void SetUp() override { loadProgramLanguage(); }
    QString path() const { return zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw")); }
    // A finished leg of a TAN from start to end.
    transport leg(uint32_t tan, double start, double end, uint16_t station = 0x0305) {
        // The high byte of the station is the zone: the default 0x0305 books the leg to zone 3,
        // and 0x0007 gives zone 0.
        transport t = arrived(tan, start);
        t.lasttime = start;
        t.endtime = end;
        t.reportdev = station;
        return t;
    }
    // Replaces the event file of one month with the given list, so a second call for the same
    // month discards the first list. Check bytes are filled in on a copy, which lets callers leave
    // them out.
    void events(EventMonth month, const std::vector<event20>& list, bool damageSecond = false) {
        QByteArray bytes;
        for (size_t k = 0; k < list.size(); ++k) {
            event20 e = list[k];
            e.check = event20CheckByte(e);
            // The flip comes after the check byte was computed: the event's data stay plausible
            // and only the check no longer fits them.
            if (damageSecond && k == 1)
                e.check ^= 0x5A;
            bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
        }
        const QString folder = zvpath::join(dir.dataDir(), eventDataFolderName());
        QDir().mkpath(folder);
        QFile file(zvpath::join(folder, eventFileName(month)));
        // A failed ASSERT returns from this helper alone; the calling test goes on and then fails
        // on its figures.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static event20 ev(uint8_t zone, uint8_t type, uint32_t value, double time) {
        event20 e{};
        // Zone in the high byte, 1 in the low byte: zone 3 becomes 0x0301.
        e.address = static_cast<uint16_t>(zone << 8 | 1);
        e.type = type;
        e.value1 = value;
        e.time = time;
        return e;
    }
    // The returned reference points into the fixture's stat, so it is valid until the next run()
    // or the end of the test.
    PerformanceStat& run(const PerfRange& range) {
        history.write(path());
        // Slices of three records make even these short histories span several slice() calls, so
        // state that has to survive from one slice to the next is tested too.
        stat = std::make_unique<PerformanceStat>(path(), dir.dataDir(),
                                                 PerfOptions{.sliceRecords = 3});
        EXPECT_TRUE(stat->start(range));
        // The bound turns a calculation that does not finish into a failed expectation instead of
        // a hanging test.
        int slices = 0;
        while (!stat->slice() && ++slices < 100000) {
        }
        return *stat;
    }
    // Peak hours are 10:00 to 15:00 on each day; the expected peak figures below are intersections
    // with this window.
    PerfRange february() const {
        return {at(2025, 2, 1), at(2025, 2, 28, 23, 59, 59), 10 * hour, 15 * hour};
    }

    TestDataDir dir;
    HistoryBuilder history;
    std::unique_ptr<PerformanceStat> stat;
};

TEST(PerfRangeDefaults, PreviousCalendarMonthOnTheFifteenthOfMarchAndJanuary) {
    // 2024 is a leap year, so February has 29 days here and 28 in the 2025 case below. From
    // January the month steps back into December of the year before.
    const PerfRange leap = previousmonth(at(2024, 3, 15, 13, 0));
    EXPECT_EQ(leap.start, at(2024, 2, 1));
    EXPECT_EQ(leap.end, at(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(rangedays(leap), 29);
    EXPECT_EQ(rangedays(previousmonth(at(2025, 3, 15))), 28);
    const PerfRange january = previousmonth(at(2025, 1, 10));
    EXPECT_EQ(january.start, at(2024, 12, 1));
    EXPECT_EQ(january.end, at(2024, 12, 31, 23, 59, 59));
}

TEST(PerfRangeDefaults, EmptyOrBackwardPeriodAndPeakAreRefused) {
    const double day = at(2025, 2, 1);
    // Equal bounds count as empty, for the period as well as for the peak. The peak values are
    // fractions of a day: 0.4 is 09:36 and 0.6 is 14:24.
    EXPECT_EQ(checkrange({day, day, 0.4, 0.6}), PerfRangeCheck::EmptyPeriod);
    EXPECT_EQ(checkrange({day, day - 1, 0.4, 0.6}), PerfRangeCheck::EmptyPeriod);
    EXPECT_EQ(checkrange({day, day + 1, 0.6, 0.4}), PerfRangeCheck::EmptyPeak);
    EXPECT_EQ(checkrange({day, day + 1, 0.5, 0.5}), PerfRangeCheck::EmptyPeak);
    EXPECT_EQ(checkrange({day, day + 1, 0.4, 0.6}), PerfRangeCheck::Good);
}

TEST_F(Perf, PeakWindowThatEndsBeforeItStartsRunsNoPass) {
    history.add(leg(1, at(2025, 2, 3, 12), at(2025, 2, 3, 12, 10)));
    history.write(path());
    PerformanceStat s(path(), dir.dataDir());
    PerfRange range = february();
    range.peakEnd = 9 * hour;
    // The history file exists, so the refusal comes from the range alone. readerror() staying
    // false is how a caller tells this from a file that cannot be read.
    EXPECT_FALSE(s.start(range));
    EXPECT_FALSE(s.running());
    EXPECT_FALSE(s.readerror());
}

// The chained legs are one transport. Tube time adds the legs, 10 + 20 + 30 = 60 minutes; door to
// door runs from the first start to the last end, 90 minutes; waiting is the difference, the two
// gaps of 15 minutes.
TEST_F(Perf, ThreeLegsGiveTubeDoorToDoorAndWaitingTime) {
    const double t0 = at(2025, 2, 3, 12);
    history.add(leg(5, t0, t0 + 10 * minute));
    history.add(leg(5, t0 + 25 * minute, t0 + 45 * minute));
    history.add(leg(5, t0 + 60 * minute, t0 + 90 * minute));
    history.chain({0, 1, 2});
    const PerformanceStat& s = run(february());
    const auto& total = s.total();
    EXPECT_EQ(total.transports[0], 1);
    EXPECT_EQ(total.transports[3], 1);
    EXPECT_NEAR(total.times[3][PerfBlock::tube], 60 * minute, 1e-9);
    EXPECT_NEAR(total.times[3][PerfBlock::doorToDoor], 90 * minute, 1e-9);
    const auto table = performancetable(total, s.range(), false);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 2u);
    EXPECT_EQ(table->rows[1][0].text, QStringLiteral("3"));
    EXPECT_EQ(table->rows[1][6].text, QStringLiteral("01:30:00"));
    EXPECT_EQ(table->rows[1][7].text, QStringLiteral("00:30:00"));
    EXPECT_EQ(table->rows[0][0].text, langtext(965));
    EXPECT_EQ(table->rows[0][2].text, QStringLiteral("100.00%"));
}

TEST_F(Perf, TransportsCountedByRangePeakErrorAndZone) {
    const double day = at(2025, 2, 3);
    history.add(leg(1, day + 12 * hour, day + 15 * hour));          // 3 h leg, peak
    history.add(leg(2, day + 16 * hour, day + 16 * hour + minute)); // Total only
    transport minus2 = leg(3, day + 12 * hour, day + 12 * hour + minute);
    // Error -2 keeps this finished leg out of the counts, and flags of 0 do the same for TAN 5
    // below.
    minus2.error = -2;
    history.add(minus2);
    transport failed = leg(4, day + 11 * hour, day + 11 * hour + minute, 0x0007); // zone 0
    failed.error = 65;
    history.add(failed);
    transport open = leg(5, day + 11 * hour, day + 11 * hour + minute);
    open.flags = 0;
    history.add(open);
    history.add(leg(6, at(2025, 3, 1, 12), at(2025, 3, 1, 13))); // after the range
    const PerformanceStat& s = run(february());
    // TANs 1, 2 and 4 count. TAN 2 starts at 16:00, outside the peak, which leaves 2 there. Zone 3
    // has TANs 1 and 2, hence 2 of 3 or 66.67% in its table row.
    EXPECT_EQ(s.total().transports[0], 3);
    EXPECT_EQ(s.peak().transports[0], 2);
    EXPECT_EQ(s.total().transports[3], 2);
    EXPECT_EQ(s.peak().transports[3], 1);
    // Zone 0 is zone 255, and entry 0 stays the plant's sum alone.
    EXPECT_EQ(s.total().transports[255], 1);
    EXPECT_EQ(s.total().errors[255], 1);
    EXPECT_EQ(s.total().errors[0], 1);
    // The leg of three hours (0.125 days) enters with 0.08 days, so long legs are capped; the leg
    // of one minute is added in full. 0.08 days are 6912 seconds, or 01:55:12.
    EXPECT_NEAR(s.total().times[3][PerfBlock::tube], 0.08 + minute, 1e-9);
    EXPECT_EQ(durationtext(0.08), QStringLiteral("01:55:12"));
    const auto table = performancetable(s.total(), s.range(), false);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 3u);
    EXPECT_EQ(table->rows[2][0].text, QStringLiteral("255"));
    EXPECT_EQ(table->rows[2][4].text, QStringLiteral("100.00%"));
    EXPECT_EQ(table->rows[1][2].text, QStringLiteral("66.67%"));
}

TEST_F(Perf, ZoneStatesAcrossMidnightAndDaysWithPeakIntersection) {
    const double d1 = at(2025, 2, 3);
    history.add(leg(1, d1 + 12 * hour, d1 + 12 * hour + minute));
    // A state lasts until the zone's next event, and its time is booked when that event arrives.
    // The repeated stop at 12:00 restarts the interval without booking, so the stopped time is
    // 12:00 to 20:00, 8 h and not 9. Service runs from 20:00 to 11:00 two days later: 4 + 24 + 11
    // = 39 h, with 5 + 1 = 6 h in the peak.
    events(eventMonthOf(d1),
           {ev(3, 11, 5, d1 + 9 * hour),      // operating from 09:00
            ev(3, 11, 0, d1 + 11 * hour),     // stopped from 11:00 (2 h operating, 1 h in peak)
            ev(3, 11, 0, d1 + 12 * hour),     // same state again: only the time moves on
            ev(3, 11, 3, d1 + 20 * hour),     // service from 20:00 (stopped 8 h, 3 h in peak)
            ev(3, 11, 5, d1 + 2 + 11 * hour), // two days later 11:00: 39 h service, 6 h in peak
            ev(4, 2, 68, d1 + 2 + 12 * hour), // zone 4 in error
            ev(4, 11, 0, d1 + 2 + 12 * hour),
            ev(4, 11, 5, d1 + 2 + 13 * hour), // 1 h error time, all in peak
            ev(0, 11, 5, d1 + 3),             // zone 0 counts as zone 255
            ev(0, 11, 1, d1 + 3 + hour)});
    // The first event after the end, in the next month's file, ends the pass.
    events(eventMonthOf(d1) + 1, {ev(3, 11, 0, at(2025, 3, 2)), ev(3, 11, 5, at(2025, 3, 3))});
    const PerformanceStat& s = run(february());
    EXPECT_FALSE(s.readerror());
    // Ten reads after the first: the tenth found the event after the end and ended the pass.
    EXPECT_EQ(s.position(), 10);
    const auto& t = s.total().times;
    const auto& p = s.peak().times;
    EXPECT_NEAR(t[3][PerfBlock::operating], 2 * hour, 1e-9);
    EXPECT_NEAR(p[3][PerfBlock::operating], 1 * hour, 1e-9);
    EXPECT_NEAR(t[3][PerfBlock::stopped], 8 * hour, 1e-9);
    EXPECT_NEAR(p[3][PerfBlock::stopped], 3 * hour, 1e-9);
    EXPECT_NEAR(t[3][PerfBlock::service], 39 * hour, 1e-9);
    EXPECT_NEAR(p[3][PerfBlock::service], 6 * hour, 1e-9);
    EXPECT_NEAR(t[4][PerfBlock::errorTime], 1 * hour, 1e-9);
    // The stop reported while zone 4 was in error does not end the error: the hour up to 13:00 is
    // error time and none of it is stopped time.
    EXPECT_NEAR(t[4][PerfBlock::stopped], 0, 1e-12);
    EXPECT_NEAR(t[255][PerfBlock::operating], 1 * hour, 1e-9);
    // The plant entry is the sum over the zones: 2 h from zone 3 and 1 h from zone 255.
    EXPECT_NEAR(t[0][PerfBlock::operating], 3 * hour, 1e-9);
    EXPECT_TRUE(s.total().seen[4]);
    const auto table = performancetable(s.total(), s.range(), false);
    ASSERT_TRUE(table);
    // Plant, zones 3, 4 and 255; zone 4 has no transport, so its transport columns stay empty
    // while its state columns are filled.
    ASSERT_EQ(table->rows.size(), 4u);
    EXPECT_EQ(table->rows[2][0].text, QStringLiteral("4"));
    EXPECT_TRUE(table->rows[2][1].text.isEmpty());
    EXPECT_EQ(table->rows[2][5].text, QStringLiteral("01:00:00"));
    EXPECT_EQ(table->rows[1][11].text, QStringLiteral("08:00:00"));
}

TEST_F(Perf, DamagedEventIsPassedOverAndCounted) {
    const double d1 = at(2025, 2, 3);
    history.add(leg(1, d1 + 12 * hour, d1 + 12 * hour + minute));
    // The last argument damages the 10:00 event. Had it been used, the operating time would be 1 h
    // instead of 2 h.
    events(
        eventMonthOf(d1),
        {ev(3, 11, 5, d1 + 9 * hour), ev(3, 11, 0, d1 + 10 * hour), ev(3, 11, 0, d1 + 11 * hour)},
        true);
    const PerformanceStat& s = run(february());
    // The damaged change to 0 at 10:00 is lost; the one at 11:00 ends the operating state.
    EXPECT_NEAR(s.total().times[3][PerfBlock::operating], 2 * hour, 1e-9);
}

// The two cases differ in which file is absent. Without event files the transport figures still
// stand and no error is reported; without the history file start() itself fails and readerror()
// tells why.
TEST_F(Perf, NoEventFileEndsPassTwoAtOnceAndMissingHistoryIsAReadError) {
    history.add(leg(1, at(2025, 2, 3, 12), at(2025, 2, 3, 12, 1)));
    const PerformanceStat& s = run(february());
    EXPECT_FALSE(s.running());
    EXPECT_FALSE(s.readerror());
    EXPECT_EQ(s.total().transports[0], 1);

    PerformanceStat missing(zvpath::join(dir.root(), QStringLiteral("none.zvw")), dir.dataDir());
    EXPECT_FALSE(missing.start(february()));
    EXPECT_TRUE(missing.readerror());
}

TEST_F(Perf, EmptyBlockLeavesTheGridAndUndefinedPercentagesShowADash) {
    // A block in which nothing was counted gives no table at all, so callers have to test the
    // result before using its rows.
    EXPECT_FALSE(performancetable(PerfBlock{}, february(), false));
    EXPECT_EQ(percenttext(5, 0), QStringLiteral("-"));
    EXPECT_EQ(percenttext(1, 3), QStringLiteral("33.33%"));
    // Hours are not wrapped at 24, so a day and a half shows as 36 hours.
    EXPECT_EQ(durationtext(1.5), QStringLiteral("36:00:00"));
    PerfBlock block;
    block.transports[0] = block.transports[3] = 1;
    block.seen[0] = block.seen[3] = true;
    PerfRange range = february();
    // A peak window of zero length leaves column 10 with nothing to divide by, which has to show
    // as a dash. checkrange() would refuse this range, so the table is called directly.
    range.peakEnd = range.peakStart;
    const auto table = performancetable(block, range, true);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows[1][10].text, QStringLiteral("-"));
}

TEST_F(Perf, CountEventsCoversEveryMonthOfTheRange) {
    const double nov = at(2024, 11, 30);
    // The four months from November hold 1, 2, 3 and 4 blank events, 10 in all. Their times are 0,
    // so the count goes by the month's file and not by the time in the event.
    for (int m = 0; m < 4; ++m)
        events(eventMonthOf(nov) + m, std::vector<event20>(static_cast<size_t>(m + 1)));
    const QString folder = zvpath::join(dir.dataDir(), QStringLiteral("Event-Data/"));
    EXPECT_EQ(countevents(folder, at(2024, 11, 1), at(2025, 2, 28)), 10u);
    // A range starting on the 30th still counts February.
    EXPECT_EQ(countevents(folder, nov, at(2025, 2, 28)), 10u);
    // An end before the start covers no month and gives 0.
    EXPECT_EQ(countevents(folder, at(2025, 1, 1), at(2024, 12, 1)), 0u);
}

} // namespace
