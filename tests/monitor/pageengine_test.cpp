/*
 * Writes telegrams into hour files of a scratch data folder, asks a page engine for a page forward
 * or backward from an anchor, and compares the resulting rows, counts and anchors. The fixture
 * shares one reader, decoding table, stepped clock and notice list with the engine, so delays and
 * timeouts come from the clock's steps and not from waiting. The log has to be written before a
 * page is asked for. The records handed back by the writer supply the times and anchors that the
 * checks compare with.
 */
#include "apps/monitor/pageengine.h"
#include "tests/monitor/monitorlogfiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

using logtest::hour;
using monitortest::tg;

// The engine is declared last because its initializer takes the reader, the table and the clock,
// which must exist before it and outlive it.
class Engine : public logtest::LogTest {
  protected:
    void SetUp() override {
        LogTest::SetUp();
        reader.init(dir.dataDir());
        // Row 0 carries no telegram, so six rows leave five for data and the expected pages hold
        // five strings.
        engine.setRowCount(6);
        // Without a delay, requests can follow each other at once; the throttle test sets its own.
        engine.setRefreshDelay(0);
        engine.setNoticeHandler([this](const QString& text) { notices.append(text); });
        engine.setAllCheckedHandler([this] { ++allChecked; });
        engine.zones().setChecked(1, true);
        msgentry hidden = defaultMsgEntry();
        // Command 99 is in the table but not displayed, so the engine has to skip it even in a
        // checked zone.
        hidden.CMD = 99;
        hidden.Display = 0;
        table.setEntry(0, hidden);
    }

    // The returned records carry the times and positions they have in the file, which is what
    // anchors are built from.
    std::vector<canmsg20> write(ZvDateTime h, std::vector<canmsg20> records) {
        return monitortest::writeHour(dir, h, std::move(records));
    }

    // The data rows as "zone/command x count", "-" for an emptied row.
    std::vector<std::string> page() const {
        std::vector<std::string> rows;
        // Emptied and blank rows stay apart: "-" is a row a page was drawn over without a telegram
        // for it, "" one that no page has filled yet.
        for (size_t i = 1; i < engine.rows().size(); ++i) {
            const PageRow& row = engine.rows()[i];
            if (row.state == PageRowState::Emptied)
                rows.push_back("-");
            else if (row.state == PageRowState::Blank)
                rows.push_back("");
            else
                rows.push_back(std::to_string(row.record.zone) + "/" +
                               std::to_string(row.record.command) + " x" +
                               std::to_string(row.count));
        }
        return rows;
    }

    QStringList notices;
    int allChecked = 0;
    LinkLogReader reader;
    MsgTable table;
    monitortest::StepClock clock;
    PageEngine engine{&reader, table, clock.clock()};
};

using Rows = std::vector<std::string>;

TEST_F(Engine, RunOfEqualTelegramsIsOneRowWithItsCountAndNewestRecord) {
    const canmsg20 a = tg(1, 20, {1});
    // Records 0, 1, 3 and 5 are the same telegram of the checked zone, so the run counts 4 and its
    // newest record is written[5], which gives the row its time and its anchor.
    const auto written =
        write(hour(14), {a, a, tg(2, 20, {1}), a, tg(1, 99), a, tg(1, 21), tg(1, 22)});
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Shown);
    // Neither the telegram of unchecked zone 2 nor the hidden one splits the run.
    EXPECT_EQ(page(), (Rows{"1/20 x4", "1/21 x1", "1/22 x1", "-", "-"}));
    EXPECT_EQ(double{engine.rows()[1].record.time}, double{written[5].time});
    EXPECT_EQ(engine.firstRowAnchor(), anchorOf(written[5]));
    EXPECT_EQ(engine.secondRowAnchor(), anchorOf(written[6]));
    // Past the end the anchors repeat the last run shown.
    EXPECT_EQ(engine.lastRowAnchor(), anchorOf(written[7]));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(Engine, RunGoesOnAcrossTheHourFile) {
    const canmsg20 a = tg(1, 20, {1});
    write(hour(14), {tg(1, 5), a, a});
    // Two telegrams end hour 14 and one begins hour 15: the count is 3 and the time shown comes
    // from the later file.
    const auto later = write(hour(15), {a, tg(1, 6)});
    engine.ShowPage({}, true);
    EXPECT_EQ(page(), (Rows{"1/5 x1", "1/20 x3", "1/6 x1", "-", "-"}));
    EXPECT_EQ(double{engine.rows()[2].record.time}, double{later[0].time});
}

TEST_F(Engine, TelegramsThatDifferOnlyWhereNotComparedAreOneRun) {
    canmsg20 a = tg(1, 20, {1, 2});
    canmsg20 b = a;
    // Kind, the second trailer byte and data past the length of 2 take no part in the comparison,
    // so a and b count as one run of 2.
    b.kind = 9;
    b.trailer[1] = 30;
    b.data[5] = 0x77; // beyond the length
    write(hour(14), {a, b, tg(1, 21, {1, 3})});
    engine.ShowPage({}, true);
    EXPECT_EQ(page(), (Rows{"1/20 x2", "1/21 x1", "-", "-", "-"}));
}

TEST_F(Engine, BackwardPageEndsWithTheAnchorsRun) {
    const auto w = write(hour(14), {tg(1, 1), tg(1, 2), tg(1, 3), tg(1, 4), tg(1, 4), tg(1, 5)});
    // Three data rows are filled from the bottom: command 5, the run of two 4s, then 3. Commands 1
    // and 2 no longer fit. The middle anchor is w[4] and not w[3], because a run's anchor is its
    // newest record in this direction too.
    engine.setRowCount(4);
    EXPECT_EQ(engine.ShowPage(anchorOf(w[5]), false), PageOutcome::Shown);
    EXPECT_EQ(page(), (Rows{"1/3 x1", "1/4 x2", "1/5 x1"}));
    EXPECT_EQ(engine.lastRowAnchor(), anchorOf(w[5]));
    EXPECT_EQ(engine.secondRowAnchor(), anchorOf(w[4]));
    EXPECT_EQ(engine.firstRowAnchor(), anchorOf(w[2]));
}

TEST_F(Engine, UnreadableAnchorStartsAtTheOldestOrNewestTelegram) {
    write(hour(14), {tg(1, 1), tg(1, 2)});
    write(hour(15), {tg(1, 3), tg(1, 4)});
    engine.setRowCount(3);
    // Hour 11 has no file, so the anchor cannot be read; the direction then decides which end of
    // the log the page starts from.
    const PageAnchor gone{0, hour(11)};
    engine.ShowPage(gone, true);
    EXPECT_EQ(page(), (Rows{"1/1 x1", "1/2 x1"}));
    engine.ShowPage(gone, false);
    EXPECT_EQ(page(), (Rows{"1/3 x1", "1/4 x1"}));
}

TEST_F(Engine, WithoutALogFileThePageSaysSoAndStays) {
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::NoLog);
    EXPECT_EQ(notices, QStringList{"No CAN-file found!"});
    EXPECT_EQ(page(), (Rows{"", "", "", "", ""}));
    // An engine without a reader behaves as one without a log: same outcome, and its own notice as
    // the second in the list.
    PageEngine unlinked(nullptr, table, clock.clock());
    unlinked.setRowCount(3);
    unlinked.setNoticeHandler([this](const QString& text) { notices.append(text); });
    EXPECT_EQ(unlinked.ShowPage({}, true), PageOutcome::NoLog);
    EXPECT_EQ(notices.size(), 2);
}

TEST_F(Engine, AllOneRunIsShownRatherThanNothing) {
    const canmsg20 a = tg(1, 20, {1});
    // No differing telegram ends this run, so the search reaches the end of the log with the run
    // still open. It must still be shown, with a count of 5 because zone 2 is left out: in the top
    // row going forward, in the bottom row going backward.
    const auto w = write(hour(14), {a, a, tg(2, 7), a, a, a});
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Shown);
    EXPECT_EQ(page(), (Rows{"1/20 x5", "-", "-", "-", "-"}));
    EXPECT_EQ(double{engine.rows()[1].record.time}, double{w[5].time});
    EXPECT_EQ(engine.ShowPage(anchorOf(w[5]), false), PageOutcome::Shown);
    EXPECT_EQ(page(), (Rows{"-", "-", "-", "-", "1/20 x5"}));
    EXPECT_EQ(engine.lastRowAnchor(), anchorOf(w[5]));
}

TEST_F(Engine, NothingBeyondTheLastRunLeavesThePage) {
    const auto w = write(hour(14), {tg(1, 1), tg(1, 2), tg(1, 3)});
    engine.ShowPage({}, true);
    const Rows before = page();
    // w[2] is the newest record, so nothing follows its run; the rows drawn before must remain
    // instead of being emptied.
    EXPECT_EQ(engine.ShowPage(anchorOf(w[2]), true), PageOutcome::NothingFound);
    EXPECT_EQ(page(), before);
}

TEST_F(Engine, NoZoneCheckedShowsAllZones) {
    write(hour(14), {tg(4, 1), tg(5, 2)});
    // This leaves no zone checked. The engine then turns on all zones itself and reports it once
    // through the handler, so that a window can follow.
    engine.zones().setChecked(1, false);
    engine.ShowPage({}, true);
    EXPECT_EQ(allChecked, 1);
    EXPECT_TRUE(engine.zones().all());
    EXPECT_EQ(page(), (Rows{"4/1 x1", "5/2 x1", "-", "-", "-"}));
}

TEST_F(Engine, SlowSearchSwitchesToAllZonesAndSaysTimeout) {
    std::vector<canmsg20> records;
    for (int i = 0; i < 40; ++i)
        records.push_back(tg(1, static_cast<uint8_t>(i)));
    write(hour(14), records);
    engine.zones().setChecked(1, false);
    engine.zones().setChecked(7, true); // no telegram of zone 7 in the log
    // Simulated seconds pass with the clock calls, so a search through telegrams of the wrong zone
    // soon exceeds its time limit.
    clock.perCall = std::chrono::seconds(1);
    canmsg20 cursor = records.front();
    cursor.position = 0;
    cursor.time = hour(14) + 1 / logtest::secondsPerDay;
    const uint32_t count = engine.ReadFilteredRecord(cursor, true);
    EXPECT_EQ(notices, QStringList{"Timeout"});
    EXPECT_EQ(allChecked, 1);
    EXPECT_TRUE(engine.zones().all());
    // Neighbouring telegrams have different commands, so the run found after the switch to all
    // zones is a single record.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(cursor.zone, 1);
    // 13 seconds after the start: the 13 records read before were of a zone not shown then.
    EXPECT_EQ(cursor.command, 13);
}

TEST_F(Engine, QuickSearchDoesNotTimeOut) {
    write(hour(14), {tg(1, 1), tg(7, 2), tg(1, 3)});
    engine.zones().setChecked(7, true);
    // At a tenth of a second per call, three records stay well below the limit, and the zone
    // choice must survive.
    clock.perCall = std::chrono::milliseconds(100);
    engine.ShowPage({}, true);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(engine.zones().all());
}

TEST_F(Engine, ThrottleDropsRequestsWithinTheDelayUnlessRefreshed) {
    write(hour(14), {tg(1, 1), tg(1, 2)});
    engine.setRefreshDelay(100);
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Shown); // the flag starts set
    EXPECT_FALSE(engine.refreshFlag());
    // At 99 ms the request is dropped, and 1 ms later one passes: a dropped request does not
    // restart the delay. The next one at the same instant is dropped again, until the flag lets
    // one through regardless of the time.
    clock.now += std::chrono::milliseconds(99);
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Throttled);
    clock.now += std::chrono::milliseconds(1);
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Shown);
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Throttled);
    engine.setRefreshFlag(); // the half-second tick
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Shown);
    engine.setRefreshDelay(0);
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Shown);
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Shown);
    // A delay above the maximum is cut down to it.
    engine.setRefreshDelay(1000);
    EXPECT_EQ(engine.refreshDelay(), PageEngine::maxRefreshDelay);
}

TEST_F(Engine, GridOfFewerThanTwoRowsWritesNothing) {
    write(hour(14), {tg(1, 1), tg(1, 2)});
    // With no data row to fill, the engine must return before it reads the log, hence the read
    // count of 0.
    for (int rows : {0, 1}) {
        engine.setRowCount(rows);
        EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::NoRows);
        EXPECT_EQ(engine.reads(), 0u);
    }
    engine.setRowCount(2);
    EXPECT_EQ(engine.ShowPage({}, true), PageOutcome::Shown);
    EXPECT_EQ(page(), (Rows{"1/1 x1"}));
}

TEST_F(Engine, HintRowGivesTheCommandOfItsRun) {
    write(hour(14), {tg(1, 20), tg(1, 0xCA), tg(1, 22)});
    // Row 2 holds the second run, command 0xCA, which is 202 in decimal. The hexadecimal part is
    // padded to two digits, as 7 shows.
    engine.setHintRow(2);
    engine.ShowPage({}, true);
    EXPECT_EQ(engine.hintText(), "CMD= d202 / 0xCA");
    EXPECT_EQ(commandHint(7), "CMD= d7 / 0x07");
}

TEST_F(Engine, DamagedRecordEndsASearchStepLikeTheEndOfTheLog) {
    auto records = write(hour(14), {tg(1, 1), tg(1, 2), tg(1, 3), tg(1, 4)});
    // The third record's stored position no longer matches its place in the file. The page ends
    // after two rows, and the intact fourth record is not reached.
    records[2].position = 0x40 + 0x20; // not where it lies
    logtest::writeLog(dir, hour(14), logtest::bytesOf(records));
    engine.ShowPage({}, true);
    EXPECT_EQ(page(), (Rows{"1/1 x1", "1/2 x1", "-", "-", "-"}));
}

} // namespace
