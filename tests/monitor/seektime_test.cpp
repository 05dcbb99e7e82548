#include "apps/monitor/pageengine.h"
#include "tests/monitor/monitorlogfiles.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using logtest::hour;
using logtest::secondsPerDay;

class Seek : public logtest::LogTest {
  protected:
    void SetUp() override {
        LogTest::SetUp();
        reader.init(dir.dataDir());
    }

    // The command of the record found for a target, 0 when the search failed.
    int seek(ZvDateTime target) {
        canmsg20 record{};
        record.time = target;
        if (engine.SeekTime(record) != SeekOutcome::Found)
            return 0;
        return record.command;
    }

    static ZvDateTime at(int h, double seconds) { return hour(h) + seconds / secondsPerDay; }

    LinkLogReader reader;
    MsgTable table;
    PageEngine engine{&reader, table};
};

struct SeekCase {
    const char* what;
    ZvDateTime target;
    int command; // of the record found, 0: failed
};

TEST_F(Seek, FindsTheRecordAtOrBeforeTheTimeAndTheNearerOneAcrossAnHourEdge) {
    // Hour 14: every 30 s from 14:00:30 to 14:05:00, then 14:59:50 (commands 10 to 20).
    monitortest::writeSeconds(dir, hour(14), {30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 3590});
    // Hour 15: 15:00:02 and 15:59:58 (110, 111); hour 16: 16:00:09 (120); none for 17; hour 18:
    // 18:10:00 (130).
    monitortest::writeSeconds(dir, hour(15), {2, 3598}, 110);
    monitortest::writeSeconds(dir, hour(16), {9}, 120);
    monitortest::writeSeconds(dir, hour(18), {600}, 130);
    const SeekCase cases[] = {
        {"exactly a record's time", at(14, 120), 13},
        {"between two records: the earlier", at(14, 125), 13},
        {"just before the next: still the earlier", at(14, 149.9), 13},
        {"exactly the last record of the hour", at(14, 3590), 20},
        {"after the last of the hour, nearer to it", at(14, 3595), 20},
        {"after the last of the hour, nearer to the next hour's first", at(14, 3599), 110},
        {"before the first of the hour, nearer to it", at(15, 1), 110},
        {"before the first of the hour, nearer to the previous hour's last", at(16, 1), 111},
        {"exactly the first record of the hour", at(16, 9), 120},
        {"before the first record of the log", at(14, 5), 10},
        {"after the last record of the log", at(18, 2000), 130},
        {"an hour without a file", at(17, 100), 0},
        {"a day without any file", at(13, 100), 0},
    };
    for (const SeekCase& c : cases)
        EXPECT_EQ(seek(c.target), c.command) << c.what;
}

// Times that binary fractions hold exactly, so that equal distances compare equal: 12:00 is day
// 42066.5, and a tick of a 512th of a day is 168.75 s.
constexpr ZvDateTime noon = 42066.5;
constexpr ZvDateTime tick = 1.0 / 512;

void writeTimes(const TestDataDir& dir,
                std::initializer_list<std::pair<ZvDateTime, uint8_t>> times) {
    std::map<int64_t, std::vector<canmsg20>> files;
    for (const auto& [time, command] : times) {
        std::vector<canmsg20>& records = files[hourNumber(time)];
        canmsg20 m = monitortest::tg(1, command);
        m.position = makeCanPosition(static_cast<uint32_t>(records.size() * sizeof(canmsg20)), 0);
        m.time = time;
        records.push_back(m);
    }
    for (const auto& [number, records] : files)
        logtest::writeLog(dir, records.front().time, logtest::bytesOf(records));
}

TEST_F(Seek, TieBeforeTheFirstRecordKeepsTheOneInsideTheHour) {
    // 12:59:03.75 (hour 12) and 13:04:41.25 (hour 13); the target 13:01:52.5 lies in hour 13,
    // one tick from each.
    const ZvDateTime target = noon + 22 * tick;
    writeTimes(dir, {{noon + tick, 1}, {target - tick, 2}, {target + tick, 3}});
    ASSERT_EQ(hourNumber(target - tick) + 1, hourNumber(target));
    ASSERT_EQ(hourNumber(target + tick), hourNumber(target));
    EXPECT_EQ(seek(target), 3);
    EXPECT_EQ(seek(target - tick / 8), 2); // nearer to the previous hour's last
}

TEST_F(Seek, TieAfterTheLastRecordKeepsTheOneInsideTheHour) {
    // 12:56:15 ends hour 12, 13:01:52.5 begins hour 13; the target 12:59:03.75 lies in hour 12,
    // one tick from each.
    const ZvDateTime target = noon + 21 * tick;
    writeTimes(dir, {{target - tick, 1}, {target + tick, 2}});
    ASSERT_EQ(hourNumber(target - tick), hourNumber(target));
    ASSERT_EQ(hourNumber(target + tick), hourNumber(target) + 1);
    EXPECT_EQ(seek(target), 1);
    EXPECT_EQ(seek(target + tick / 8), 2); // nearer to the next hour's first
}

TEST_F(Seek, BisectionTakesLogarithmicStepsAndReportsThem) {
    std::vector<canmsg20> records;
    for (int i = 0; i < 1000; ++i)
        records.push_back(monitortest::tg(1, static_cast<uint8_t>(i % 200)));
    const auto written = monitortest::writeHour(dir, hour(14), records, 1, 2);
    canmsg20 record{};
    record.time = written[637].time + 1 / secondsPerDay; // between 637 and 638
    engine.resetReads();
    ASSERT_EQ(engine.SeekTime(record), SeekOutcome::Found);
    EXPECT_EQ(record.position, written[637].position);
    EXPECT_EQ(record.time, written[637].time);
    ASSERT_TRUE(engine.lastSeekSteps());
    // At most one probe per halving of the 1000 records, and one that meets the lower bound.
    EXPECT_LE(*engine.lastSeekSteps(), 11u);
    EXPECT_LE(engine.reads(), 2u + 11u);
    // A hit on a record's own time ends the search without a step count.
    record.time = written[500].time;
    ASSERT_EQ(engine.SeekTime(record), SeekOutcome::Found);
    EXPECT_EQ(record.position, written[500].position);
    EXPECT_FALSE(engine.lastSeekSteps());
}

TEST_F(Seek, EmptyHourFileFails) {
    logtest::writeLog(dir, hour(14), {});
    EXPECT_EQ(seek(at(14, 100)), 0);
}

} // namespace
