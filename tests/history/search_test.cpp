/*
 * Runs page searches over small history files and checks which transports land in which row. Tests
 * queue records, write the file and call run(), which reopens the history and executes one
 * SearchJob. The TransportSearch lives as long as the fixture, so the index of filter matches
 * built by one job is still there for the next, which several tests depend on. Other cases cover
 * chains of legs, damaged links and records, filter changes and stopping. Page rows count from 1,
 * and a row with ownoffset 0 is empty.
 */
#include "apps/history/transportsearch.h"
#include "platform/zvpath.h"
#include "tests/history/historyfixture.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Stop flag handed to the jobs; false lets them run to their end.
const std::atomic<bool> running{false};

class Search : public testing::Test {
  protected:
    QString path() const { return zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw")); }
    // count plain arrived transports with TANs 1, 2, ...
    void plain(int count) {
        for (int k = 1; k <= count; ++k)
            history.add(arrived(static_cast<uint32_t>(k)));
        history.write(path());
    }
    SearchPage run(const SearchJob& job) {
        // Reopened for each job, so that records written since the last one are seen.
        search.openhistory(path());
        return search.runjob(job, running);
    }
    // Sets the changed flag along with the record, so the next job rebuilds the index and opens at
    // the newest match, whatever its start says.
    void filterOn(const std::function<void(histfilterrecord&)>& set) {
        histfilterrecord f{};
        f.active = 1;
        set(f);
        filter.setrecord(f);
        filter.setchanged(true);
    }

    // Declaration order is construction order: filter is built from dir, and search from filter.
    TestDataDir dir;
    HistoryBuilder history;
    HistFilter filter{dir.dataDir()};
    TransportSearch search{filter, SearchOptions{.restartPause = std::chrono::milliseconds{1}}};
};

TEST_F(Search, CountLeavesOutTheRecordAtOffsetZero) {
    plain(999);
    // A backward page fills from the last row upwards: 999 in row 20 down to 999 - 19 = 980 in row
    // 1.
    const SearchPage page = run({.start = 999, .forward = false, .rows = 20});
    EXPECT_EQ(page.count, 999u);
    EXPECT_EQ(page.records[20].tan, 999u);
    EXPECT_EQ(page.positions[20], 999u);
    EXPECT_EQ(page.records[1].tan, 980u);
}

TEST_F(Search, TornTailCountsWholeRecordsOnly) {
    plain(10);
    // These 50 bytes are less than one record, so the count stays 10. The start of 100 lies past
    // the end and is taken as the last record.
    appendBytes(path(), QByteArray(50, '\7'));
    const SearchPage page = run({.start = 100, .forward = false, .rows = 5});
    EXPECT_EQ(page.count, 10u);
    EXPECT_EQ(pageTans(page, 5), (std::vector<uint32_t>{6, 7, 8, 9, 10}));
}

TEST_F(Search, ForwardNearTheEndLeavesRowsEmpty) {
    plain(100);
    // Records 96 to 100 fill five rows; row 6 onwards stays empty.
    const SearchPage page = run({.start = 96, .forward = true, .rows = 20});
    EXPECT_EQ(pageTans(page, 20), (std::vector<uint32_t>{96, 97, 98, 99, 100}));
    EXPECT_EQ(page.records[6].ownoffset, 0u);
}

TEST_F(Search, BackwardFromTheStartIsCompactedToRowOne) {
    plain(100);
    // Three records cannot fill ten rows from the bottom, so the page is moved up and the oldest
    // stands in row 1.
    const SearchPage page = run({.start = 3, .forward = false, .rows = 10});
    EXPECT_EQ(pageTans(page, 10), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(page.records[1].tan, 1u);
    EXPECT_EQ(page.positions[1], 1u);
}

TEST_F(Search, AnchorKeepsItsRecordInItsRow) {
    plain(100);
    // Row 7 holds record 50, the six rows above go back to 44, and the 13 rows below reach 63.
    const SearchPage page = run({.start = 50, .anchor = 7, .rows = 20});
    EXPECT_EQ(page.records[7].tan, 50u);
    EXPECT_EQ(page.records[1].tan, 44u);
    EXPECT_EQ(page.records[20].tan, 63u);
}

TEST_F(Search, AnchorNearTheEndIsRedoneFromTheNewestEnd) {
    plain(100);
    // Rows 8 to 12 need records up to 102, two more than exist, so the page is refilled from the
    // end as 89 to 100 and the anchor is given up. Starting at 96 just one row is missing; that is
    // tolerated and the anchor keeps its row.
    const SearchPage twoShort = run({.start = 97, .anchor = 7, .rows = 12});
    EXPECT_EQ(twoShort.records[12].tan, 100u);
    EXPECT_EQ(twoShort.records[1].tan, 89u);
    const SearchPage oneShort = run({.start = 96, .anchor = 7, .rows = 12});
    EXPECT_EQ(oneShort.records[7].tan, 96u);
    EXPECT_EQ(oneShort.records[11].tan, 100u);
    EXPECT_EQ(oneShort.records[12].ownoffset, 0u);
}

TEST_F(Search, ChainOfThreeArrivedLegsIsOneRowWithItsCount) {
    plain(2);
    const size_t a = history.records().size();
    for (int leg = 0; leg < 3; ++leg)
        history.add(arrived(0x77, 45000.5 + leg * 0.01)).flags = transportFlagClosed;
    // Only the last leg carries the arrival. The row for the chain shows that leg, and
    // transportChainArrived is set on the page record.
    history.records()[a + 2].flags |= transportFlagArrivalMail;
    history.chain({a, a + 1, a + 2});
    history.add(arrived(3));
    history.write(path());

    const SearchPage page = run({.start = 6, .forward = false, .rows = 10});
    EXPECT_EQ(pageTans(page, 10), (std::vector<uint32_t>{1, 2, 0x77, 3}));
    EXPECT_EQ(page.records[3].chaincount, 3);
    EXPECT_TRUE(page.records[3].flags & transportChainArrived);
    EXPECT_EQ(page.records[3].ownoffset, history.records()[a + 2].ownoffset);

    // Naming a TAN in the job lists the legs of that transport one by one; the others stay at one
    // row.
    const SearchPage all = run({.start = 6, .forward = false, .tan = 0x77, .rows = 10});
    EXPECT_EQ(pageTans(all, 10), (std::vector<uint32_t>{1, 2, 0x77, 0x77, 0x77, 3}));
}

// Two closed legs of one TAN that ended at the same time: the transport is one row, the newer
// leg, neither listed twice nor lost.
TEST_F(Search, ChainWithEqualEndTimesIsOneRowOfTheNewerLeg) {
    plain(2);
    const size_t a = history.records().size();
    for (int leg = 0; leg < 2; ++leg)
        history.add(arrived(0x78)).flags = transportFlagClosed;
    history.chain({a, a + 1});
    history.add(arrived(3));
    history.write(path());
    // Precondition of the case: both legs have the same default times, so the end time cannot tell
    // which is newer.
    ASSERT_EQ(double{history.records()[a].endtime}, double{history.records()[a + 1].endtime});

    const SearchPage page = run({.start = 5, .forward = false, .rows = 10});
    EXPECT_EQ(pageTans(page, 10), (std::vector<uint32_t>{1, 2, 0x78, 3}));
    EXPECT_EQ(page.records[3].ownoffset, history.records()[a + 1].ownoffset);
    EXPECT_EQ(page.records[3].chaincount, 2);
}

// A closed record whose next link names itself has a broken link: it shows.
TEST_F(Search, SelfLinkedRecordIsShown) {
    plain(2);
    transport& self = history.add(arrived(0x79));
    // A closed leg is normally left out in favour of the leg its next link names. Here that is the
    // record itself, and following the rule would lose the transport.
    self.flags = transportFlagClosed;
    self.nextlink = self.ownoffset;
    history.add(arrived(3));
    history.write(path());

    const SearchPage page = run({.start = 4, .forward = false, .rows = 10});
    EXPECT_EQ(pageTans(page, 10), (std::vector<uint32_t>{1, 2, 0x79, 3}));
    EXPECT_EQ(page.records[3].ownoffset, 3 * sizeof(transport));
}

TEST_F(Search, OpenLegIsShownAndAsksForRefresh) {
    plain(3);
    history.add(arrived(9)).flags = 0;
    history.write(path());
    const SearchPage page = run({.start = 4, .forward = false, .rows = 4});
    EXPECT_EQ(page.records[4].tan, 9u);
    // The page holds an open leg, so it can still change. The second job starts at record 3, which
    // keeps the open leg off the page and the flag false.
    EXPECT_TRUE(page.needsrefresh);
    const SearchPage closed = run({.start = 3, .forward = false, .rows = 3});
    EXPECT_FALSE(closed.needsrefresh);
}

TEST_F(Search, ChangedFilterScansTheLastNRecordsAndStartsAtTheNewestMatch) {
    plain(5000);
    // In a filter, templ.ownoffset holds how many of the last records to scan, not an offset. With
    // 1000 the scan runs from record 4000 to 5000, both included, hence 1001 matches.
    filterOn([](histfilterrecord& f) { f.templ.ownoffset = 1000; });
    const SearchPage page = run({.start = 1, .forward = false, .rows = 10});
    EXPECT_EQ(page.count, 1001u);
    EXPECT_EQ(search.index()[1], 4000u * sizeof(transport));
    EXPECT_EQ(page.records[10].tan, 5000u);
    EXPECT_FALSE(filter.changed());
}

TEST_F(Search, LastCountIsClampedAndRecordZeroNeverIndexed) {
    plain(50);
    // Far more than the 50 records there are: the scan must stop at record 1 and not take in the
    // one at offset 0.
    filterOn([](histfilterrecord& f) { f.templ.ownoffset = 0x7FFFFFFF; });
    const SearchPage page = run({.start = 1, .forward = true, .rows = 5});
    EXPECT_EQ(page.count, 50u);
    EXPECT_EQ(search.index()[1], sizeof(transport));
}

TEST_F(Search, FilterWithoutMatchGivesAnEmptyPage) {
    plain(100);
    filterOn([](histfilterrecord& f) {
        f.templ.ownoffset = 1000;
        // The plain transports have no match for this condition, so the index is built and stays
        // empty.
        f.erroronly = 1;
    });
    const SearchPage page = run({.start = 1, .forward = false, .rows = 10});
    EXPECT_EQ(page.count, 0u);
    EXPECT_TRUE(pageTans(page, 10).empty());
}

TEST_F(Search, PagesThroughFilteredMatchesBothWays) {
    plain(200);
    filterOn([](histfilterrecord& f) {
        f.templ.ownoffset = 1000;
        f.valueon = 1;
        f.templ.code = 5;
    });
    // Every tenth TAN matches, 20 in all. The codes are changed in memory after plain() wrote the
    // file, so it has to be written again.
    for (transport& t : history.records())
        t.code = t.tan % 10 == 0 ? 5 : 1;
    history.write(path());
    const SearchPage last = run({.start = 1, .forward = false, .rows = 5});
    EXPECT_EQ(pageTans(last, 5), (std::vector<uint32_t>{160, 170, 180, 190, 200}));
    // With a filter, start counts matches and not records: 2 is TAN 20, and 4 in the next job is
    // TAN 40.
    const SearchPage forward = run({.start = 2, .forward = true, .rows = 5});
    EXPECT_EQ(pageTans(forward, 5), (std::vector<uint32_t>{20, 30, 40, 50, 60}));
    const SearchPage backward = run({.start = 4, .forward = false, .rows = 5});
    EXPECT_EQ(pageTans(backward, 5), (std::vector<uint32_t>{10, 20, 30, 40}));
}

TEST_F(Search, UnchangedFilterOnlyIndexesWhatWasAppended) {
    for (int k = 1; k <= 100; ++k)
        history.add(arrived(static_cast<uint32_t>(k))).code = 5;
    history.write(path());
    filterOn([](histfilterrecord& f) {
        f.templ.ownoffset = 1000;
        f.valueon = 1;
        f.templ.code = 5;
    });
    run({.start = 1, .rows = 5});
    ASSERT_EQ(search.count(), 100u);
    // A record already indexed stops matching on file: an extension must not read it again.
    history.records()[0].code = 9;
    for (int k = 101; k <= 110; ++k)
        history.add(arrived(static_cast<uint32_t>(k))).code = 5;
    history.write(path());
    const SearchPage page = run({.start = 200, .forward = false, .rows = 5});
    // 110 shows that record 1, whose code is now 9, was not checked again; a rebuild would give
    // 109 and a different first entry.
    EXPECT_EQ(page.count, 110u);
    EXPECT_EQ(page.records[5].tan, 110u);
    EXPECT_EQ(search.index()[1], sizeof(transport));
}

TEST_F(Search, FilterChangedWithoutTheFlagStillRebuilds) {
    plain(100);
    filterOn([](histfilterrecord& f) { f.templ.ownoffset = 1000; });
    run({.start = 1, .rows = 5});
    // The record is changed without setchanged(), so the search has to notice the difference from
    // the filter its index was built with.
    histfilterrecord f = filter.snapshot();
    f.erroronly = 1;
    filter.setrecord(f);
    EXPECT_EQ(run({.start = 1, .rows = 5}).count, 0u);
}

TEST_F(Search, CycleAndOffGridLinksPageWithoutAHang) {
    plain(3);
    transport& cycleA = history.add(arrived(0x50));
    cycleA.flags = transportFlagClosed;
    transport& cycleB = history.add(arrived(0x50));
    cycleB.flags = transportFlagClosed;
    // Each names the other as previous and next.
    history.records()[3].prevlink = history.records()[4].ownoffset;
    history.records()[3].nextlink = history.records()[4].ownoffset;
    history.records()[4].prevlink = history.records()[3].ownoffset;
    history.records()[4].nextlink = history.records()[3].ownoffset;
    transport& offGrid = history.add(arrived(0x60));
    offGrid.flags = transportFlagClosed;
    // 55 lies inside a record instead of at its start, and the next link points far past the end
    // of the file; neither may be followed.
    offGrid.prevlink = 55;
    offGrid.nextlink = 0xFFFFFF00;
    history.write(path());
    appendBytes(path(), QByteArray(70, '\3'));

    const auto started = std::chrono::steady_clock::now();
    const SearchPage page = run({.start = 10, .forward = false, .rows = 10});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Three plain records, two in the cycle and one off the grid make 6; the 70 bytes at the end
    // are no whole record.
    EXPECT_EQ(page.count, 6u);
    EXPECT_EQ(pageTans(page, 10).back(), 0x60u);
    // The cycle shows once, its chain counted up to the link that turns back.
    EXPECT_EQ(page.records[4].tan, 0x50u);
    EXPECT_EQ(page.records[4].chaincount, 2);
    EXPECT_GT(search.cutchains(), 0u);
}

TEST_F(Search, ChainWalkStopsAtItsStepLimit) {
    std::vector<size_t> legs;
    for (int leg = 0; leg < 6; ++leg) {
        legs.push_back(history.records().size());
        history.add(arrived(0x70, 45000.5 + leg * 0.01)).flags = transportFlagClosed;
    }
    history.chain(legs);
    history.write(path());
    // A separate search with a limit of two steps in each direction; it shares the fixture's
    // filter.
    TransportSearch limited(filter, SearchOptions{.maxChainSteps = 2});
    limited.openhistory(path());
    const SearchPage page =
        limited.runjob({.start = 1, .forward = true, .tan = 0x70, .rows = 6}, running);
    // The first leg walks two steps forwards, the last two steps backwards.
    EXPECT_EQ(page.records[1].chaincount, 3);
    EXPECT_EQ(page.records[6].chaincount, 3);
    // The third leg has neighbours on both sides: two steps back, two forwards and itself make 5.
    EXPECT_EQ(page.records[3].chaincount, 5);
}

TEST_F(Search, DamagedRecordRestartsAFewTimesThenShowsWhatWasFound) {
    plain(20);
    // TAN 15 now states an offset that is not its place in the file. Going back from 20, the
    // search meets it on each try, gives up after a few restarts and still returns a complete page
    // with 16 to 20.
    history.records()[14].ownoffset = 12345;
    history.write(path());
    const auto started = std::chrono::steady_clock::now();
    const SearchPage page = run({.start = 20, .forward = false, .rows = 10});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_TRUE(page.complete);
    EXPECT_EQ(pageTans(page, 10), (std::vector<uint32_t>{16, 17, 18, 19, 20}));
}

TEST_F(Search, EmptyOrMissingHistoryGivesCountZero) {
    // The first job finds no file, the second a file without transports; both give 0.
    EXPECT_EQ(run({.start = 1, .rows = 10}).count, 0u);
    history.write(path());
    EXPECT_EQ(run({.start = 1, .rows = 10}).count, 0u);
}

TEST_F(Search, StopAbandonsTheJob) {
    plain(50);
    const std::atomic<bool> stop{true};
    search.openhistory(path());
    // The flag is set before the job begins. complete is false here, unlike on a short page that
    // was searched to its end.
    EXPECT_FALSE(search.runjob({.start = 50, .rows = 10}, stop).complete);
}

} // namespace
