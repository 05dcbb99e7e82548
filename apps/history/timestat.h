#pragma once

#include "apps/history/statisticsresults.h"

#include <QString>
#include <QStringList>

#include <vector>

// The five views of the time statistics chart, in the order of the mode menu.
enum class TimeView { Hours, Weekdays, Weeks, Months, Days };

struct ChartPoint {
    QString label;
    double value = 0;
    QString mark; // the text drawn on a bar: its share of the view's transports
};

// Everything the chart shows for one view of one result: bars of counts, a line of average
// durations in seconds, the title and the axes. Built without a chart, so that it can be checked.
struct TimeChart {
    QStringList title; // two lines
    QString barsTitle;
    QString lineTitle;
    QString leftAxisTitle;  // the line's axis
    QString rightAxisTitle; // the bars' axis
    std::vector<ChartPoint> bars;
    std::vector<ChartPoint> line;
    bool marks = true;
    double leftMaximum = 0; // twice the largest average of the view
};

// The average duration as the title shows it: seconds rounded to one decimal.
double averageseconds(const StatisticsResults& results);
// The average as a time of day, "hh:mm:ss".
QString averagetimeofday(const StatisticsResults& results);

// A bar's share of all bars of its view, as its mark reads: "12.5 %", up to two decimals.
QString percentmark(double count, double total);

TimeChart drawchart(const StatisticsResults& results, TimeView view);
