#include "shared/ui/columnfit.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

void widencolumns(QTableView& grid) {
    QHeaderView* header = grid.horizontalHeader();
    // The table view hides the measure the item view offers to everyone.
    const QAbstractItemView& view = grid;
    for (int column = 0; column < header->count(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        const int needed =
            std::max(view.sizeHintForColumn(column), header->sectionSizeHint(column));
        if (needed > grid.columnWidth(column))
            grid.setColumnWidth(column, needed);
    }
}
