#pragma once

#include "apps/panel/paneloptions.h"

#include <QString>
#include <QStringList>

#include <vector>

// One row of the dialog's alert device grid as typed.
struct AlertRow {
    QString zone;
    QString address;
    bool bit0 = false;
    bool bit7 = false;
};

// The destination cells as the dialog takes them: each non-empty cell read as a hexadecimal
// station id; cells that are no number are dropped, and so is everything past the list's room.
std::vector<int32_t> parseDestinations(const QStringList& cells);
// The alert rows as the dialog takes them: rows with both cells filled whose zone and address
// are decimal numbers 0 to 254; the rest are dropped.
std::vector<AlertDevice> parseAlertRows(const std::vector<AlertRow>& rows);

// The order in which the dialog's sort puts rows: keys read as decimal numbers (-1 when empty or
// no number), smallest first, by the dialog's selection sort that swaps rows (so rows of equal
// keys need not keep their order). Element i is the row that ends up at position i.
std::vector<int> sortOrder(const QStringList& keys);
