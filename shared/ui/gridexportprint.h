#pragma once

#include "shared/ui/gridexporttable.h"

#include <QString>

#include <vector>

class QPagedPaintDevice;

// How a grid goes onto paper: the title at the top left of every page, the date at its top
// right, the page number ("n/m") at the bottom centre, the title row of the grid repeated at
// the top of every page, every column as wide as its texts need (all shrunk together only when
// the page is too narrow for them).
struct GridPrintOptions {
    QString title;
    QString date;
    // Relative column widths, usually the grid's widths on screen, by which the page's room
    // beyond the texts' needs is shared out; missing ones count as the last one given (or 1).
    std::vector<int> columnWidths;
    int titleFontSize = 18;  // points
    int footerFontSize = 12; // points
    int cellFontSize = 7;    // points
    // Margins in millimetres; the caller sets the page size and orientation on the device.
    double leftMargin = 20;
    double rightMargin = 10;
    double headerHeight = 15;
    double footerHeight = 12;
};

// Draws the grid on the device page by page; returns the number of pages, 0 when the device
// could not be painted on (a PDF file that cannot be written). Every row goes on a page, cut
// to its cells, never lost at a page end.
int printgrid(QPagedPaintDevice& device, const GridTable& table, const GridPrintOptions& options);
