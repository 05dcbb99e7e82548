#pragma once

#include <QFontMetrics>

#include <algorithm>

// Column widths are given for the plant PCs' small dialog font, whose digits are 5 pixels wide;
// a larger font widens them in proportion, so that a date and time still fit their column.
inline int designWidth(const QFontMetrics& metrics, int width) {
    constexpr double designDigit = 5.0;
    const double scale = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('0')) / designDigit);
    return static_cast<int>(width * scale + 0.5);
}
