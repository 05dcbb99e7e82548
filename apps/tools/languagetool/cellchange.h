#pragma once

#include <QString>

#include <vector>

// One cell edit as the undo history keeps it. In the main table `row` is the text number, in
// the detail table the detail row.
struct CellChange {
    int row;
    int column;
    QString before;
    QString after;
};

// Everything one user action changed: one cell edit, or a whole import.
using CellChanges = std::vector<CellChange>;
