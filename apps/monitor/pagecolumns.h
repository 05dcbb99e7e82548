#pragma once

#include "apps/monitor/gridcell.h"
#include "apps/monitor/pageengine.h"
#include "shared/model/zvdatetime.h"

#include <QLocale>
#include <QString>

#include <array>

// The 22 columns of the page grid and what a row of the page engine shows in them.
inline constexpr int pageColumnCount = 22;
inline constexpr int pageFirstDataColumn = 5; // D0; D9 is column 14

struct PageColumn {
    const char16_t* header;
    int width;
};

const std::array<PageColumn, pageColumnCount>& pageColumns();

// The cells of one row, colours resolved: a cell without a colour of its own shows the row's
// colour (white, red for a telegram with flag bit 7; the button face for an emptied row).
std::array<GridCell, pageColumnCount> pageRowCells(const PageRow& row);

// The receive time in the default locale's date and time: the time alone below 1.0, the date
// alone for a whole number.
QString logTimeText(ZvDateTime time);
// The date format of those times, which the date picker shows too: the locale's short date with
// a four-digit year.
QString logDateFormat(const QLocale& locale);
