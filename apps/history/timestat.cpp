/*
 * Turns one statistics result into the texts and points of a chart without touching a chart
 * itself. drawchart picks the slot range of the view, reads count and duration sum of each bucket,
 * and adds the bars' percent marks last, since these need the total. The durations are held in
 * days and leave here as seconds or as a time of day.
 */
#include "apps/history/timestat.h"

#include "shared/services/language.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double secondsPerDay = 86400.0;

struct ViewLayout {
    int firstSlot; // slot of bucket 0 of the group
    int first;     // first bucket shown
    int last;      // last bucket shown
    bool marks;
};

ViewLayout layoutof(TimeView view) {
    using namespace statistics;
    switch (view) {
    case TimeView::Weekdays:
        return {weekdaySlot, 1, 7, true};
    case TimeView::Weeks:
        return {weekSlot, 1, 53, true};
    case TimeView::Months:
        return {monthSlot, 1, 12, true};
    case TimeView::Days:
        return {daySlot, 1, 366, false};
    case TimeView::Hours:
        break;
    }
    // Hours leaves the switch and lands here; its buckets count from 0, the others from 1.
    return {hourSlot, 0, 23, true};
}

QString labelof(TimeView view, int bucket) {
    switch (view) {
    case TimeView::Hours:
        return QStringLiteral("%1-%2").arg(bucket).arg(bucket + 1);
    case TimeView::Weekdays:
        // Buckets run from 1 to 7, so the texts are 235 to 241.
        return langtext(234 + bucket);
    case TimeView::Months:
        return langtext(254 + bucket);
    case TimeView::Weeks:
    case TimeView::Days:
        break;
    }
    return QString::number(bucket);
}

double averagedays(const StatisticsResults& results) {
    // Guards the division: without transports the average is 0 days.
    return results.totalcount == 0 ? 0.0 : results.totalduration / results.totalcount;
}

} // namespace

double averageseconds(const StatisticsResults& results) {
    // Adding 0.5 before the cut rounds to tenths: 12.36 s becomes 123.6, then 124.1, is cut to 124
    // and gives 12.4.
    return std::trunc(averagedays(results) * secondsPerDay * 10 + 0.5) * 0.1;
}

QString averagetimeofday(const StatisticsResults& results) {
    // The time of day of the average, rounded to whole seconds like the system's time texts.
    const auto seconds = static_cast<int64_t>(std::llround(averagedays(results) * secondsPerDay));
    // The double remainder keeps a negative average within the day: -1 s becomes 86399, shown as
    // 23:59:59. Whole days drop out, so 90000 s reads 01:00:00.
    const int64_t ofDay = ((seconds % 86400) + 86400) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(ofDay / 3600, 2, 10, QLatin1Char('0'))
        .arg(ofDay / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(ofDay % 60, 2, 10, QLatin1Char('0'));
}

QString percentmark(double count, double total) {
    const double share = total > 0 ? count / total * 100 : 0;
    // Format g drops trailing zeros: 1 of 3 reads 33.33 %, 1 of 2 reads 50 %.
    return QString::number(std::round(share * 100) / 100, 'g', 15) + QStringLiteral(" %");
}

TimeChart drawchart(const StatisticsResults& results, TimeView view) {
    TimeChart chart;
    chart.title << langtext(243) + QLatin1Char(' ') + QString::number(results.totalcount)
                << langtext(242) + QLatin1Char(' ') + averagetimeofday(results) +
                       QStringLiteral(" (") + QString::number(averageseconds(results), 'g', 15) +
                       QStringLiteral("s)");
    chart.barsTitle = langtext(243);
    chart.lineTitle = langtext(242);
    chart.leftAxisTitle = langtext(244);
    chart.rightAxisTitle = langtext(243);
    const ViewLayout layout = layoutof(view);
    chart.marks = layout.marks;
    double maximum = 0;
    for (int b = layout.first; b <= layout.last; ++b) {
        const auto slot = static_cast<size_t>(layout.firstSlot + b);
        const QString label = labelof(view, b);
        const int32_t count = results.counts[slot];
        chart.bars.push_back({label, static_cast<double>(count)});
        if (count != 0) {
            // sums holds days: 4 transports with 0.01 days together average 216 seconds.
            const double average = results.sums[slot] / count * secondsPerDay;
            chart.line.push_back({label, average});
            maximum = std::max(maximum, average);
        } else {
            // An empty bucket still gets a point, so that line and bars keep the same index for a
            // bucket.
            chart.line.push_back({QString(), 0.0});
        }
    }
    chart.leftMaximum = 2 * maximum;
    double total = 0;
    for (const ChartPoint& bar : chart.bars)
        total += bar.value;
    for (ChartPoint& bar : chart.bars)
        bar.mark = percentmark(bar.value, total);
    return chart;
}
