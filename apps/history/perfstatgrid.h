#pragma once

#include "apps/history/perfstat.h"
#include "shared/ui/gridexporttable.h"

#include <QString>

#include <array>
#include <optional>

inline constexpr int perfColumnCount = 13;

// Titles and widths of the grid's columns.
QStringList perftitles();
const std::array<int, perfColumnCount>& perfwidths();

// Hours, minutes and seconds joined by ":", the hours counting on past 24 (1.5 days: 36:00:00).
QString durationtext(double days);
// value × 100 / base with two decimals and "%"; "-" when base is 0, so that no row divides by
// nothing.
QString percenttext(double value, double base);

// The grid of one block: the plant in the first row, then each zone seen in ascending order.
// Nothing when the block holds no transport (the window keeps what it showed).
std::optional<GridTable> performancetable(const PerfBlock& block, const PerfRange& range,
                                          bool peak);
