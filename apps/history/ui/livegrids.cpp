/*
 * Builds the two live grids as two-column tables and copies model rows into them, name on the left
 * and state on the right over a colour gradient. The make functions run first and give tables
 * without titles; settitles adds those separately, and the draw functions may then run as often as
 * the model changes. The tables keep no state of their own beyond their cells, so a draw rewrites
 * text, colour and visibility of the rows it covers.
 */
#include "apps/history/ui/livegrids.h"

#include "shared/services/language.h"
#include "shared/services/ui/colorconvert.h"

#include <QHeaderView>
#include <QLinearGradient>
#include <QTableWidget>

namespace livegridsui {

namespace {

// A height of 0 or less becomes 1 pixel, so a bad stored value still gives a valid fixed height.
QTableWidget* makegrid(QWidget* parent, int rows, int width0, int width1, int height) {
    auto* grid = new QTableWidget(rows, 2, parent);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(0);
    grid->verticalHeader()->setDefaultSectionSize(livegrids::shownRowHeight);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setColumnWidth(0, width0);
    grid->setColumnWidth(1, width1);
    grid->setFixedHeight(height > 0 ? height : 1);
    return grid;
}

void setrow(QTableWidget& grid, int r, const livegrids::GridRow& row) {
    QLinearGradient g(0, 0, 1, 0);
    // In ObjectMode the coordinates 0 to 1 span the painted area, so the gradient fits whatever
    // width the column has.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, toQColor(row.colour.start));
    g.setColorAt(1, toQColor(row.colour.end));
    const QString texts[] = {row.name, row.state};
    for (int column = 0; column < 2; ++column) {
        QTableWidgetItem* item = grid.item(r, column);
        // Cells start without an item; it is made at the first draw, then owned by the table and
        // reused.
        if (!item) {
            item = new QTableWidgetItem;
            grid.setItem(r, column, item);
        }
        item->setText(texts[column]);
        item->setBackground(QBrush(g));
    }
    grid.setRowHidden(r, !row.shown);
}

} // namespace

// Row 0 of the form's grids is the title row; here the header holds the titles and grid row r
// is form row r + 1.
QTableWidget* makezonegrid(QWidget* parent, int height) {
    // The row count is fixed here, and drawzones relies on it: zone z goes to widget row z - 1.
    // Rows stay hidden until a draw shows them.
    QTableWidget* grid = makegrid(parent, livegrids::zoneRows - 1, 55, 130, height);
    grid->setObjectName(QStringLiteral("AdvStringGrid2"));
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowHidden(r, true);
    return grid;
}

QTableWidget* makedevicegrid(QWidget* parent, int height) {
    QTableWidget* grid = makegrid(parent, 1, 70, 130, height);
    grid->setObjectName(QStringLiteral("AdvStringGrid3"));
    return grid;
}

void settitles(QTableWidget& zones, QTableWidget& devices) {
    zones.setHorizontalHeaderLabels({langtext(111), langtext(187)});
    devices.setHorizontalHeaderLabels({langtext(117), langtext(187)});
}

void drawzones(QTableWidget& grid, const livegrids::ZoneGrid& zones) {
    for (int z = 1; z < livegrids::zoneRows; ++z)
        setrow(grid, z - 1, zones.row(z));
}

void drawdevices(QTableWidget& grid, const livegrids::DeviceGrid& devices) {
    // With a rowcount() of 4 the table gets 3 rows, filled from device rows 1 to 3. Shrinking
    // deletes the items of the dropped rows.
    grid.setRowCount(devices.rowcount() - 1);
    for (int r = 1; r < devices.rowcount(); ++r)
        setrow(grid, r - 1, devices.row(r));
}

} // namespace livegridsui
