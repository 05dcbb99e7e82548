/*
 * Checks the moves over the log by row, page, time step and jump to the newest telegram, and which
 * of them end online mode. PageNavigation moves a PageEngine, which reads the hour files through
 * the LinkLogReader; after each move a test compares the commands now on the page. The telegrams
 * are numbered through by command across two hour files, so the expected page can be read off
 * directly.
 */
#include "apps/monitor/pagenavigation.h"
#include "tests/monitor/monitorlogfiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using logtest::hour;
using monitortest::tg;

// Ten distinct telegrams in hour 14, one a minute from 14:01, and five in hour 15; a page of
// three rows.
class Navigation : public logtest::LogTest {
  protected:
    // Four rows are the heading and three telegrams. The files have to exist before the first
    // ShowPage, which puts the page at the start of the log.
    void SetUp() override {
        LogTest::SetUp();
        reader.init(dir.dataDir());
        engine.setRowCount(4);
        engine.setRefreshDelay(0);
        engine.zones().setAll(true);
        std::vector<canmsg20> early;
        for (uint8_t c = 1; c <= 10; ++c)
            early.push_back(tg(1, c));
        // The first telegram comes 60 seconds after the hour and the rest 60 seconds apart, so
        // command c arrives at 14:c. In the next file command 11 is at 15:01 and command 15 at
        // 15:05.
        monitortest::writeHour(dir, hour(14), early, 60, 60);
        std::vector<canmsg20> late;
        for (uint8_t c = 11; c <= 15; ++c)
            late.push_back(tg(1, c));
        monitortest::writeHour(dir, hour(15), late, 60, 60);
        navigation.setOnlineHandler([this](bool on) { switched.push_back(on); });
        engine.ShowPage({}, true);
    }

    // The commands of the page's rows.
    std::vector<int> page() const {
        // Row 0 is skipped as the heading. A row without a telegram counts as 0, which no telegram
        // here uses as its command.
        std::vector<int> commands;
        for (size_t i = 1; i < engine.rows().size(); ++i)
            commands.push_back(engine.rows()[i].state == PageRowState::Filled
                                   ? engine.rows()[i].record.command
                                   : 0);
        return commands;
    }

    // Each of these four is built on the ones before it, so the order must stay: the engine uses
    // reader and table, the navigation uses the engine.
    LinkLogReader reader;
    MsgTable table;
    PageEngine engine{&reader, table};
    PageNavigation navigation{engine};
    std::vector<bool> switched;
};

using Page = std::vector<int>;

TEST_F(Navigation, RowsAndPages) {
    EXPECT_EQ(page(), (Page{1, 2, 3}));
    navigation.rowDown();
    EXPECT_EQ(page(), (Page{2, 3, 4}));
    // A page move keeps one row in common: the last row, 4, becomes the first. With three rows a
    // page therefore moves by two, and pageUp goes back by the same amount.
    navigation.pageDown();
    EXPECT_EQ(page(), (Page{4, 5, 6}));
    navigation.rowUp();
    EXPECT_EQ(page(), (Page{3, 4, 5}));
    navigation.pageUp();
    EXPECT_EQ(page(), (Page{1, 2, 3}));
    // At the start of the log "-" finds nothing and the page stays.
    navigation.rowUp();
    EXPECT_EQ(page(), (Page{1, 2, 3}));
}

TEST_F(Navigation, PagingOnPastTheEndEmptiesRowsAndPlusThereChangesNothing) {
    navigation.gotoTime(hour(15) + 2 / logtest::minutesPerDay);
    EXPECT_EQ(page(), (Page{12, 13, 14}));
    navigation.pageDown();
    EXPECT_EQ(page(), (Page{14, 15, 0}));
    // While the last row is empty there is nothing further to fetch, so "+" must not push
    // telegrams off the top.
    navigation.rowDown();
    EXPECT_EQ(page(), (Page{14, 15, 0}));
    // The newest run is the last page's last row already.
    navigation.now();
    EXPECT_EQ(page(), (Page{13, 14, 15}));
    navigation.pageDown();
    EXPECT_EQ(page(), (Page{13, 14, 15}));
}

TEST_F(Navigation, PagesCrossTheHourFiles) {
    // 14:09:30 lies between commands 9 and 10, and the page starts with the earlier. Its third row
    // is read from the file of hour 15.
    navigation.gotoTime(hour(14) + 9.5 / logtest::minutesPerDay);
    EXPECT_EQ(page(), (Page{9, 10, 11}));
}

// A step adds its span to the time of the first row and goes to the telegram found there: from
// 14:05, one minute on is 14:06. It returns false and leaves the page alone when the target hour
// has no file.
TEST_F(Navigation, TimeStepsGoFromTheFirstRow) {
    navigation.gotoTime(hour(14) + 5 / logtest::minutesPerDay);
    EXPECT_EQ(page(), (Page{5, 6, 7}));
    EXPECT_TRUE(navigation.step(TimeStep::PlusMinute));
    EXPECT_EQ(page(), (Page{6, 7, 8}));
    // 13:56 has no log file: nothing moves.
    EXPECT_FALSE(navigation.step(TimeStep::MinusTenMinutes));
    EXPECT_EQ(page(), (Page{6, 7, 8}));
    EXPECT_TRUE(navigation.step(TimeStep::MinusMinute));
    EXPECT_EQ(page(), (Page{5, 6, 7}));
    // 14:15 lies after the hour's last telegram (14:10), nearer to it than to 15:01.
    EXPECT_TRUE(navigation.step(TimeStep::PlusTenMinutes));
    EXPECT_EQ(page(), (Page{10, 11, 12}));
    // An hour on from 14:02 lands exactly on the telegram of 15:02, not on the one before it.
    navigation.gotoTime(hour(14) + 2 / logtest::minutesPerDay);
    EXPECT_TRUE(navigation.step(TimeStep::PlusHour));
    EXPECT_EQ(page(), (Page{12, 13, 14}));
    EXPECT_TRUE(navigation.step(TimeStep::MinusHour));
    EXPECT_EQ(page(), (Page{2, 3, 4}));
    // The hour steps must equal 1.0 / 24 exactly, while the minute steps are allowed the few last
    // bits of rounding that EXPECT_DOUBLE_EQ accepts.
    EXPECT_EQ(timeStepDays(TimeStep::MinusHour), -1.0 / 24);
    EXPECT_EQ(timeStepDays(TimeStep::PlusHour), 1.0 / 24);
    EXPECT_DOUBLE_EQ(timeStepDays(TimeStep::PlusTenMinutes), 10.0 / logtest::minutesPerDay);
    EXPECT_DOUBLE_EQ(timeStepDays(TimeStep::MinusTenMinutes), -10.0 / logtest::minutesPerDay);
    EXPECT_DOUBLE_EQ(timeStepDays(TimeStep::MinusMinute), -1.0 / logtest::minutesPerDay);
    EXPECT_DOUBLE_EQ(timeStepDays(TimeStep::PlusMinute), 1.0 / logtest::minutesPerDay);
}

TEST_F(Navigation, EveryMoveButNowSwitchesOnlineModeOff) {
    struct Move {
        const char* what;
        std::function<void()> run;
        bool switchesOff;
    };
    const Move moves[] = {
        {"NOW", [this] { navigation.now(); }, false},
        {"+", [this] { navigation.rowDown(); }, true},
        {"PG+", [this] { navigation.pageDown(); }, true},
        {"PG -", [this] { navigation.pageUp(); }, true},
        {"-", [this] { navigation.rowUp(); }, true},
        {"goto", [this] { navigation.gotoTime(hour(14) + 3 / logtest::minutesPerDay); }, true},
        {"+1m", [this] { navigation.step(TimeStep::PlusMinute); }, true},
        {"-1h", [this] { navigation.step(TimeStep::MinusHour); }, true},
        {"goto without a log file", [this] { navigation.gotoTime(hour(3)); }, false},
    };
    for (const Move& move : moves) {
        navigation.now();
        navigation.rowDown(); // off the first row, so "-" finds something
        // Must follow the two moves above, since rowDown itself ends online mode. The list is
        // emptied after it, so that only calls caused by the tested move are counted.
        navigation.setOnline(true);
        switched.clear();
        move.run();
        EXPECT_EQ(navigation.online(), !move.switchesOff) << move.what;
        // The handler must be called exactly once, with false, or not at all.
        EXPECT_EQ(switched, move.switchesOff ? std::vector<bool>{false} : std::vector<bool>{})
            << move.what;
    }
}

// The page already starts with the first telegram, so "-" moves nothing, and a move that finds
// nothing does not end online mode.
TEST_F(Navigation, MinusAtTheStartLeavesOnlineModeOn) {
    navigation.setOnline(true);
    navigation.rowUp();
    EXPECT_TRUE(navigation.online());
}

TEST_F(Navigation, HalfSecondTicksSetTheRefreshFlagAndCheckEverySecond) {
    HalfSecondTicks ticks;
    std::vector<bool> checks;
    for (int i = 0; i < 4; ++i) {
        // Showing the page clears the refresh flag, so each round proves that the tick sets it
        // again. tick() returns true at every second call, that is once a second.
        engine.ShowPage({}, true);
        EXPECT_FALSE(engine.refreshFlag());
        checks.push_back(ticks.tick(engine));
        EXPECT_TRUE(engine.refreshFlag());
    }
    EXPECT_EQ(checks, (std::vector<bool>{false, true, false, true}));
}

} // namespace
