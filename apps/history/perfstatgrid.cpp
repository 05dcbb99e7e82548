/*
 * Turns one result block into a table of ready-made texts. performancetable() writes the plant's
 * row from entry 0 and then one row per zone seen, formatting its cells with durationtext() and
 * percenttext(). Titles, widths and cells are matched by column index alone, so a column must be
 * moved in all three places together.
 */
#include "apps/history/perfstatgrid.h"

#include "apps/history/datetimetext.h"
#include "shared/services/language.h"

#include <cmath>
#include <vector>

namespace {

// A 0 marks a percentage column, whose title is a plain "%" and no language text.
constexpr std::array<int, perfColumnCount> titleTexts = {111, 243, 0,   956, 0,   957, 964,
                                                         958, 959, 960, 961, 962, 963};

} // namespace

QStringList perftitles() {
    QStringList titles;
    for (int text : titleTexts)
        titles << (text != 0 ? langtext(text) : QStringLiteral("%"));
    return titles;
}

const std::array<int, perfColumnCount>& perfwidths() {
    static constexpr std::array<int, perfColumnCount> widths = {50, 75, 55, 75, 55, 75, 75,
                                                                75, 75, 75, 75, 75, 75};
    return widths;
}

QString durationtext(double days) {
    // Rounding to whole seconds before splitting lets the carry run through: 59.6 seconds become
    // 00:01:00, not 00:00:60.
    const int64_t total = std::llround(days * 86400.0);
    const int64_t seconds = total < 0 ? -total : total;
    const auto two = [](int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
    return (total < 0 ? QStringLiteral("-") : QString()) + two(seconds / 3600) + u':' +
           two(seconds / 60 % 60) + u':' + two(seconds % 60);
}

QString percenttext(double value, double base) {
    if (base == 0 || !std::isfinite(value / base))
        return QStringLiteral("-");
    return QString::number(value * 100 / base, 'f', 2) + u'%';
}

std::optional<GridTable> performancetable(const PerfBlock& block, const PerfRange& range,
                                          bool peak) {
    if (block.transports[0] == 0)
        return std::nullopt;
    const double days = range.end - range.start;
    // The peak base is the window's length times the days: 5 hours over 30 days make 6.25 days.
    const double period = peak ? (range.peakEnd - range.peakStart) * days : days;
    std::vector<int> zones;
    for (int z = 1; z <= 255; ++z)
        if (block.seen[static_cast<size_t>(z)])
            zones.push_back(z);
    // Entry 0 holds the summed times of the zones, so its base grows with their number: 4 zones
    // over 30 days make 120 days.
    const double plantPeriod = period * static_cast<double>(zones.size());

    GridTable table;
    table.titles = perftitles();
    const auto row = [&](int z, double rowPeriod) {
        const size_t i = static_cast<size_t>(z);
        const auto& t = block.times[i];
        const double n = block.transports[i];
        QStringList cells(perfColumnCount);
        cells[0] = z == 0 ? langtext(965) : QString::number(z);
        // A zone seen only through its state events has no transports; these cells stay empty and
        // the averages never divide by 0.
        if (n > 0) {
            cells[1] = QString::number(block.transports[i]);
            cells[2] = percenttext(n, block.transports[0]);
            cells[3] = QString::number(block.errors[i]);
            cells[4] = percenttext(block.errors[i], n);
            cells[6] = durationtext(t[PerfBlock::doorToDoor]);
            cells[7] = durationtext(t[PerfBlock::doorToDoor] - t[PerfBlock::tube]);
            cells[8] = datetimetext(t[PerfBlock::doorToDoor] / n);
            cells[9] = datetimetext((t[PerfBlock::doorToDoor] - t[PerfBlock::tube]) / n);
        }
        cells[5] = durationtext(t[PerfBlock::errorTime]);
        cells[10] = percenttext(t[PerfBlock::operating], rowPeriod);
        cells[11] = durationtext(t[PerfBlock::stopped]);
        // The share left after stopped and service time: 3 days stopped out of 30, with no
        // service, give 90.00%.
        cells[12] =
            percenttext(rowPeriod - t[PerfBlock::stopped] - t[PerfBlock::service], rowPeriod);
        std::vector<GridCell> out;
        for (const QString& text : cells)
            out.push_back(GridCell::textcell(text));
        table.rows.push_back(std::move(out));
    };
    row(0, plantPeriod);
    for (int z : zones)
        row(z, period);
    return table;
}
