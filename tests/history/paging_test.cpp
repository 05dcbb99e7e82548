/*
 * Checks how HistoryPaging turns a shown page and a request into a search job, and then runs such
 * jobs through TransportSearch on a real file. A job starts at a position and reads forward to
 * fill the page from the top, or backward to fill it from the bottom. Each request is worked out
 * from the page last given to showpage, so setrows and showpage must come before it.
 */
#include "apps/history/historypaging.h"
#include "apps/history/transportsearch.h"
#include "platform/zvpath.h"
#include "tests/history/historyfixture.h"

#include <gtest/gtest.h>

namespace {

const std::atomic<bool> running{false};

// A page whose rows 1 to filled hold positions first, first + 1, ...
SearchPage pageOf(uint32_t first, int filled) {
    // Rows past filled keep their default and count as empty. pageOf(100, 4) puts positions 100 to
    // 103 in rows 1 to 4. The first position must be at least 1, since an offset of 0 marks an
    // empty row.
    SearchPage page;
    for (int row = 1; row <= filled; ++row) {
        page.records[static_cast<size_t>(row)].ownoffset = 108u * (first + row - 1);
        page.positions[static_cast<size_t>(row)] = first + static_cast<uint32_t>(row) - 1;
    }
    return page;
}

struct RequestCase {
    const char* name;
    PageRequest kind;
    int filled; // rows of the 10 that hold records, from row 1
    uint32_t start;
    bool forward;
};

class Requests : public testing::TestWithParam<RequestCase> {};

TEST_P(Requests, StartAndDirection) {
    const RequestCase& c = GetParam();
    HistoryPaging paging;
    paging.setrows(10);
    paging.showpage(pageOf(100, c.filled));
    const SearchJob job = paging.request(c.kind);
    EXPECT_EQ(job.start, c.start) << c.name;
    EXPECT_EQ(job.forward, c.forward) << c.name;
    EXPECT_EQ(job.rows, 10) << c.name;
    EXPECT_EQ(job.anchor, 0) << c.name;
}

// A full page here holds positions 100 to 109. Line up reads backward from row 9, position 108, so
// the page moves by one record. Page up and page down start at the edge row itself, which leaves
// one record in common between the old page and the new one.
const RequestCase requestCases[] = {
    {"line up from row n-1", PageRequest::LineUp, 10, 108, false},
    {"line up scans up for a filled row", PageRequest::LineUp, 4, 103, false},
    {"line up with one record asks from row 1", PageRequest::LineUp, 1, 100, false},
    {"line down from row 2", PageRequest::LineDown, 10, 101, true},
    {"line down with the last row empty reloads from row 1", PageRequest::LineDown, 9, 100, true},
    {"page up from row 1", PageRequest::PageUp, 10, 100, false},
    {"page down from row n", PageRequest::PageDown, 10, 109, true},
    {"page down with the last row empty reloads", PageRequest::PageDown, 9, 100, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Requests, testing::ValuesIn(requestCases));

TEST(HistoryPaging, SelectionMovesToTheLastFilledRow) {
    HistoryPaging paging;
    paging.setrows(10);
    paging.select(9);
    paging.showpage(pageOf(1, 4));
    EXPECT_EQ(paging.selected(), 4);
    // With no filled row at all, the selection falls back to row 1 and never to 0.
    paging.showpage(SearchPage{});
    EXPECT_EQ(paging.selected(), 1);
}

TEST(HistoryPaging, RowsAreBoundedWhateverTheWindowSays) {
    HistoryPaging paging;
    paging.setrows(4000);
    EXPECT_EQ(paging.rows(), maxPageRows);
    // Even a window with no room for rows keeps one, so that a page is never of size zero.
    paging.setrows(0);
    EXPECT_EQ(paging.rows(), 1);
}

TEST(HistoryPaging, UnforcedRefreshWaitsOneTickOfAStillPage) {
    HistoryPaging paging;
    paging.setrows(5);
    // Reads backward from the newest position, so record 500 lands in the last row, which is also
    // selected.
    const SearchJob forced = paging.forcedrefresh(500);
    EXPECT_EQ(forced.start, 500u);
    EXPECT_FALSE(forced.forward);
    EXPECT_EQ(paging.selected(), 5);
    paging.showpage(pageOf(496, 5));
    EXPECT_EQ(paging.firstrowposition(), 496u);
    EXPECT_FALSE(paging.unforcedrefresh(false));
    // The first call with true only notes that the page is still; the second one returns the job.
    // It reloads from row 1 forward, so the same records stay in place.
    EXPECT_FALSE(paging.unforcedrefresh(true));
    const std::optional<SearchJob> again = paging.unforcedrefresh(true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->start, 496u);
    EXPECT_TRUE(again->forward);
}

TEST(HistoryPaging, KeepRowAnchorsTheSelectedRowWithTheTanFilter) {
    HistoryPaging paging;
    paging.setrows(10);
    paging.showpage(pageOf(100, 10));
    paging.select(7);
    paging.tanfilter = 0x55;
    // Row 7 holds position 100 + 6 = 106. The anchor asks for that record to stay in row 7, where
    // the other requests leave the anchor at 0.
    const SearchJob job = paging.request(PageRequest::KeepRow, paging.position(7));
    EXPECT_EQ(job.anchor, 7);
    EXPECT_EQ(job.start, 106u);
    EXPECT_EQ(job.tan, 0x55u);
}

// The window's requests carried out by the search, over a whole and a filtered history.
class PagingThrough : public testing::TestWithParam<bool> {};

// Every step starts from the page that the step before it showed, so the order of the calls
// matters. The same walk must hold with the filter on, where neighbouring rows are not
// neighbouring records.
TEST_P(PagingThrough, DownUpAndBackAgain) {
    const bool filtered = GetParam();
    TestDataDir dir;
    HistoryBuilder history;
    for (uint32_t k = 1; k <= 60; ++k) {
        transport t = arrived(k);
        // Even TANs get an error and odd ones none, so the error filter keeps 30 of the 60.
        t.error = static_cast<int16_t>(k % 2 == 0 ? 1 : -1);
        history.add(t);
    }
    const QString path = history.write(zvpath::join(dir.dataDir(), QStringLiteral("h.zvw")));
    HistFilter filter(dir.dataDir());
    if (filtered) {
        histfilterrecord f{};
        f.active = 1;
        f.erroronly = 1;
        f.templ.ownoffset = 1000;
        filter.setrecord(f);
        filter.setchanged(true);
    }
    TransportSearch search(filter);
    search.openhistory(path);
    HistoryPaging paging;
    paging.setrows(5);
    // Feeds the result back through showpage, as the next request needs it.
    const auto show = [&](const SearchJob& job) {
        const SearchPage page = search.runjob(job, running);
        paging.showpage(page);
        return pageTans(page, 5);
    };
    // The k-th match is TAN k × step; the history holds m of them.
    const uint32_t step = filtered ? 2 : 1;
    const uint32_t m = 60 / step;
    const auto tans = [&](uint32_t from) {
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < 5; ++k)
            out.push_back((from + k) * step);
        return out;
    };
    // Unfiltered, m is 60 and the pages start at TAN 56, 52, 51, 52, 56 and 1. Filtered, m is 30
    // and they start at TAN 52, 44, 42, 44, 52 and 2.
    EXPECT_EQ(show(paging.forcedrefresh(search.historycount())), tans(m - 4));
    EXPECT_EQ(show(paging.request(PageRequest::PageUp)), tans(m - 8));
    EXPECT_EQ(show(paging.request(PageRequest::LineUp)), tans(m - 9));
    EXPECT_EQ(show(paging.request(PageRequest::LineDown)), tans(m - 8));
    EXPECT_EQ(show(paging.request(PageRequest::PageDown)), tans(m - 4));
    // With the filter on, position 1 is no match, so the search passes over it and the page begins
    // with TAN 2.
    EXPECT_EQ(show(paging.request(PageRequest::Jump, 1, true)), tans(1));
}

INSTANTIATE_TEST_SUITE_P(FilterOffAndOn, PagingThrough, testing::Bool());

} // namespace
