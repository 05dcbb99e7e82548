/*
 * Checks the display side of the statistics without a scan: finished results go in, and texts,
 * numbers and positions for the screen come out. Matrices built from key pairs go to the cross
 * table model, whose cells and print table are read back. Time results are filled slot by slot and
 * turned into chart data with bars, an average line and titles. The last test places chart marks
 * in a plain rectangle. Both fixtures load the program's texts first, since headings are compared
 * through langtext.
 */
#include "apps/history/crosstablemodel.h"
#include "apps/history/markplaces.h"
#include "apps/history/timestat.h"
#include "shared/ui/gridexporttable.h"
#include "tests/history/historyfixture.h"

#include <gtest/gtest.h>

namespace {

using namespace statistics;

// A matrix as the statistics thread leaves it, from pairs of keys met in this order.
StatisticsMatrix matrixof(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
    StatisticsMatrix m;
    // Finds a key's index from 1 upwards, or gives a new key the next one. Index 0 stays free for
    // the sums.
    auto index = [&m](int32_t key) {
        for (int k = 1; k <= m.keycount; ++k)
            if (m.key(k) == key)
                return k;
        m.cell(keyRow, ++m.keycount) = key;
        return m.keycount;
    };
    for (const auto& [from, to] : pairs) {
        // The source is looked up in its own statement before the target, which fixes the
        // numbering: a first pair 0x0105 to 0x0207 gets 1 and 2.
        const int k = index(from);
        const int j = index(to);
        ++m.cell(k, 0);
        ++m.cell(0, j);
        ++m.cell(k, j);
        ++m.cell(0, 0);
    }
    return m;
}

class CrossTableModelTest : public testing::Test {
  protected:
    void SetUp() override { loadProgramLanguage(); }
    // The column comes first here, whereas a Qt model index takes the row first: model.index(3, 2)
    // is cell(2, 3).
    QString cell(int column, int row) const { return model.celltext(column, row); }
    CrossTableModel model;
};

TEST_F(CrossTableModelTest, StationPairsShowWithTotalsInTheFirstColumnAndRow) {
    // Two rows and columns come on top of the keys, number 0 for headings and number 1 for totals,
    // so two keys give a 4 by 4 grid. With true, keys show as stations, high byte before low byte:
    // 0x0105 becomes Z1 S5.
    model.setresult(matrixof({{0x0105, 0x0207}, {0x0105, 0x0207}, {0x0207, 0x0105}}), true);
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(cell(0, 0), langtext(225));
    EXPECT_EQ(cell(1, 0), langtext(226));
    EXPECT_EQ(cell(0, 1), langtext(226));
    EXPECT_EQ(cell(2, 0), QStringLiteral("Z1 S5"));
    EXPECT_EQ(cell(3, 0), QStringLiteral("Z2 S7"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("Z1 S5"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("Z2 S7"));
    // Column Z1 S5, row Z2 S7: sent by Z1 S5 to Z2 S7.
    EXPECT_EQ(cell(2, 3), QStringLiteral("2"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("1"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("2"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("1"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("3"));
    EXPECT_EQ(model.data(model.index(3, 2), Qt::DisplayRole).toString(), QStringLiteral("2"));
}

TEST_F(CrossTableModelTest, KeysAreSortedAscendingWithTheirCounts) {
    // The keys are met as 300, 105, 207 but shown as 105, 207, 300, so the counts have to move
    // with them. Column 4 is then 300 and row 2 is 105, where the two equal pairs meet.
    model.setresult(matrixof({{0x300, 0x105}, {0x300, 0x105}, {0x207, 0x207}}), false);
    EXPECT_EQ(cell(2, 0), QStringLiteral("105"));
    EXPECT_EQ(cell(3, 0), QStringLiteral("207"));
    EXPECT_EQ(cell(4, 0), QStringLiteral("300"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("300"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("2")); // 0x300 -> 0x105
    EXPECT_EQ(cell(3, 3), QStringLiteral("1"));
    EXPECT_EQ(cell(4, 1), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("2"));
    EXPECT_EQ(cell(2, 4), QStringLiteral("0"));
}

TEST_F(CrossTableModelTest, DestinationKeysAreUpperCaseHexAndSortSigned) {
    // Sorting is signed while the text is unsigned, so -1 comes first although it reads as the
    // largest hex value.
    model.setresult(matrixof({{0xABCDEF, -1}, {0x10, 0x10}}), false);
    EXPECT_EQ(cell(2, 0), QStringLiteral("FFFFFFFF")); // -1 sorts first
    EXPECT_EQ(cell(3, 0), QStringLiteral("10"));
    EXPECT_EQ(cell(4, 0), QStringLiteral("ABCDEF"));
}

TEST_F(CrossTableModelTest, AnEmptyResultIsTwoByTwoWithATotalOfZero) {
    model.setresult(StatisticsMatrix{}, true);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(cell(1, 1), QStringLiteral("0"));
    const GridTable table = model.table();
    EXPECT_EQ(table.titles.size(), 2);
    // The grid's first row becomes the titles, so of two rows one is left, the totals.
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0][1].text, QStringLiteral("0"));
}

TEST_F(CrossTableModelTest, ThePrintTableHoldsTheSortedGrid) {
    model.setresult(matrixof({{0x207, 0x105}}), true);
    const GridTable table = model.table();
    EXPECT_EQ(table.titles, QStringList({langtext(225), langtext(226), QStringLiteral("Z1 S5"),
                                         QStringLiteral("Z2 S7")}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[1][0].text, QStringLiteral("Z1 S5"));
    EXPECT_EQ(table.rows[1][3].text, QStringLiteral("1"));
}

class TimeChartTest : public testing::Test {
  protected:
    void SetUp() override { loadProgramLanguage(); }
    // The seconds are the sum for the whole count, not per transport, and are stored in days. Slot
    // and total are raised together, because bucket averages and the title's average come from
    // different fields.
    void add(int slot, int count, double seconds) {
        r.counts[static_cast<size_t>(slot)] += count;
        r.sums[static_cast<size_t>(slot)] += seconds / 86400.0;
        r.totalcount += count;
        r.totalduration += seconds / 86400.0;
    }
    StatisticsResults r;
};

TEST_F(TimeChartTest, HoursShowBarsAndAveragesWithEmptyLabelsForEmptyHours) {
    add(hourSlot + 8, 3, 180); // 60 s each
    add(hourSlot + 9, 1, 100);
    const TimeChart c = drawchart(r, TimeView::Hours);
    ASSERT_EQ(c.bars.size(), 24u);
    ASSERT_EQ(c.line.size(), 24u);
    EXPECT_EQ(c.bars[8].label, QStringLiteral("8-9"));
    EXPECT_EQ(c.bars[8].value, 3);
    EXPECT_EQ(c.bars[0].label, QStringLiteral("0-1"));
    EXPECT_EQ(c.bars[0].value, 0);
    EXPECT_EQ(c.line[0].label, QString());
    EXPECT_EQ(c.line[0].value, 0);
    EXPECT_EQ(c.line[8].label, QStringLiteral("8-9"));
    EXPECT_NEAR(c.line[8].value, 60, 1e-6);
    EXPECT_NEAR(c.line[9].value, 100, 1e-6);
    // Twice the highest average, which is 100 here. The title's average is taken over transports,
    // not hours: 280 s / 4 = 70 s, while the mean of 60 and 100 would be 80.
    EXPECT_NEAR(c.leftMaximum, 200, 1e-6);
    EXPECT_TRUE(c.marks);
    EXPECT_EQ(c.title.value(0), langtext(243) + QStringLiteral(" 4"));
    EXPECT_EQ(c.title.value(1), langtext(242) + QStringLiteral(" 00:01:10 (70s)"));
}

TEST_F(TimeChartTest, EachViewHasItsBucketsLabelsAndMarks) {
    // Each call fills the last bucket of one view. No hour slot is filled, which is why the value
    // checks below leave out the hours view.
    add(weekdaySlot + 7, 1, 10);
    add(weekSlot + 53, 1, 10);
    add(monthSlot + 12, 1, 10);
    add(daySlot + 366, 1, 10);
    const struct {
        TimeView view;
        size_t buckets;
        QString firstLabel;
        QString lastLabel;
        bool marks;
    } cases[] = {
        {TimeView::Hours, 24, QStringLiteral("0-1"), QStringLiteral("23-24"), true},
        {TimeView::Weekdays, 7, langtext(235), langtext(241), true},
        {TimeView::Weeks, 53, QStringLiteral("1"), QStringLiteral("53"), true},
        {TimeView::Months, 12, langtext(255), langtext(266), true},
        {TimeView::Days, 366, QStringLiteral("1"), QStringLiteral("366"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.view));
        const TimeChart chart = drawchart(r, c.view);
        ASSERT_EQ(chart.bars.size(), c.buckets);
        EXPECT_EQ(chart.bars.front().label, c.firstLabel);
        EXPECT_EQ(chart.bars.back().label, c.lastLabel);
        EXPECT_EQ(chart.marks, c.marks);
        if (c.view != TimeView::Hours) {
            EXPECT_EQ(chart.bars.back().value, 1);
            EXPECT_NEAR(chart.line.back().value, 10, 1e-6);
            EXPECT_NEAR(chart.leftMaximum, 20, 1e-6);
        }
    }
}

TEST_F(TimeChartTest, BarMarksShowEachBarsShareOfTheViewInPercent) {
    add(hourSlot + 8, 1, 60);
    add(hourSlot + 9, 2, 60);
    add(hourSlot + 10, 5, 60);
    const TimeChart c = drawchart(r, TimeView::Hours);
    // Eight transports in the view give shares of 1/8, 2/8 and 5/8. At most two decimals are
    // shown, without trailing zeros, and an empty view gives 0 % instead of a division by zero.
    EXPECT_EQ(c.bars[8].mark, QStringLiteral("12.5 %"));
    EXPECT_EQ(c.bars[9].mark, QStringLiteral("25 %"));
    EXPECT_EQ(c.bars[10].mark, QStringLiteral("62.5 %"));
    EXPECT_EQ(c.bars[0].mark, QStringLiteral("0 %"));
    EXPECT_EQ(percentmark(1, 3), QStringLiteral("33.33 %"));
    EXPECT_EQ(percentmark(0, 0), QStringLiteral("0 %"));
}

TEST_F(TimeChartTest, SixtySecondsShowAsOneMinute) {
    r.totalcount = 1;
    // Multiplied by 86400 this is 59.99996 seconds. Cutting off the fraction would show 00:00:59,
    // so the average must be rounded first.
    r.totalduration = 0.000694444;
    EXPECT_NEAR(averageseconds(r), 60, 1e-9);
    EXPECT_EQ(averagetimeofday(r), QStringLiteral("00:01:00"));
    EXPECT_EQ(drawchart(r, TimeView::Hours).title.value(1),
              langtext(242) + QStringLiteral(" 00:01:00 (60s)"));
}

TEST_F(TimeChartTest, NoCountedTransportShowsZeros) {
    const TimeChart c = drawchart(r, TimeView::Months);
    EXPECT_EQ(c.title.value(0), langtext(243) + QStringLiteral(" 0"));
    EXPECT_EQ(c.title.value(1), langtext(242) + QStringLiteral(" 00:00:00 (0s)"));
    EXPECT_EQ(c.leftMaximum, 0);
    for (const ChartPoint& p : c.line) {
        EXPECT_EQ(p.value, 0);
        EXPECT_TRUE(p.label.isEmpty());
    }
}

// Marks 10 wide and 10 high in an area 100 by 100, with a gap of 2 pixels.
TEST(MarkPlaces, EachMarkTakesItsFirstFreePlaceInsideTheArea) {
    const QRectF area(0, 0, 100, 100);
    const auto at = [](double x, double y) { return QRectF(x, y, 10, 10); };
    // marks lists the places each mark may take, in order of preference; chosen gives the index
    // taken, or -1. In the gap case the first mark ends at x = 10: a place at 11 is 1 pixel away
    // and refused, one at 13 is 3 away and taken. A place from 95 to 105 crosses the edge at 100
    // and is refused too.
    const struct {
        const char* name;
        std::vector<std::vector<QRectF>> marks;
        std::vector<int> chosen;
    } cases[] = {
        {"apart", {{at(0, 0)}, {at(20, 0)}}, {0, 0}},
        {"overlapping second takes its next place", {{at(0, 0)}, {at(5, 5), at(0, 20)}}, {0, 1}},
        {"closer than the gap counts as touching", {{at(0, 0)}, {at(11, 0), at(13, 0)}}, {0, 1}},
        {"no free place leaves the mark out", {{at(0, 0)}, {at(5, 0)}, {at(30, 0)}}, {0, -1, 0}},
        {"a mark left out takes no room", {{at(0, 0)}, {at(5, 0)}, {at(16, 0)}}, {0, -1, 0}},
        {"outside the area is no place", {{at(95, 0), at(85, 0)}, {at(-5, 50)}}, {1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placemarks(c.marks, area, 2), c.chosen);
    }
}

} // namespace
