/*
 * Lays a second table view over a grid's left edge and keeps the two in step. Signals carry column
 * widths both ways and the vertical scroll position from the grid to the copy, while the event
 * filter has the copy placed again when the grid is resized or shown. Hidden columns, hidden rows
 * and the row height are taken over only by follow, so it has to be called after they change.
 */
#include "apps/history/ui/frozencolumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

// The grid is the parent of this object and of the copy and deletes both. Its model must be set
// beforehand, as it is taken once here and follow dereferences it.
FrozenColumns::FrozenColumns(QTableView& grid, int count)
    : QObject(&grid), m_grid(grid), m_view(new QTableView(&grid)), m_count(count) {
    m_view->setObjectName(grid.objectName() + QStringLiteral("Frozen"));
    m_view->setModel(grid.model());
    m_view->setFont(grid.font());
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setEditTriggers(grid.editTriggers());
    m_view->setSelectionMode(grid.selectionMode());
    m_view->setContextMenuPolicy(grid.contextMenuPolicy());
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A larger minimum would widen narrow columns in the copy and put them out of line with the
    // grid.
    m_view->horizontalHeader()->setMinimumSectionSize(1);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    // The grid slides under the copy pixel by pixel, so no column jumps out of view at once.
    m_grid.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid.viewport()->stackUnder(m_view);

    // The two connections do not chase each other, because a header reports no resize when the
    // width stays the same. A width of 0 comes from a column being hidden and is not passed on.
    connect(m_grid.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (column < m_count && width > 0) {
                    m_view->setColumnWidth(column, width);
                    place();
                }
            });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (column < m_count && width > 0)
                    m_grid.setColumnWidth(column, width);
            });
    connect(m_grid.verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(),
            &QScrollBar::setValue);
    m_grid.installEventFilter(this);
    follow();
}

void FrozenColumns::follow() {
    const QAbstractItemModel* model = m_grid.model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const bool frozen = column < m_count && !m_grid.isColumnHidden(column);
        m_view->setColumnHidden(column, !frozen);
        if (frozen)
            m_view->setColumnWidth(column, m_grid.columnWidth(column));
    }
    m_view->verticalHeader()->setDefaultSectionSize(m_grid.verticalHeader()->defaultSectionSize());
    for (int row = 0; row < model->rowCount(); ++row)
        m_view->setRowHidden(row, m_grid.isRowHidden(row));
    place();
}

// With three columns of 40, 100 and a hidden 60, a frame of 1 and no row header, the copy starts
// at 1 and is 140 wide. Its height is header plus viewport, so it ends above the horizontal scroll
// bar. With no column left to show it is hidden.
void FrozenColumns::place() {
    int width = 0;
    for (int column = 0; column < m_count; ++column)
        if (!m_grid.isColumnHidden(column))
            width += m_grid.columnWidth(column);
    const int frame = m_grid.frameWidth();
    const int left =
        frame + (m_grid.verticalHeader()->isVisible() ? m_grid.verticalHeader()->width() : 0);
    m_view->horizontalHeader()->setFixedHeight(m_grid.horizontalHeader()->height());
    m_view->setGeometry(left, frame, width,
                        m_grid.viewport()->height() + m_grid.horizontalHeader()->height());
    m_view->setVisible(width > 0);
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QObject::eventFilter(watched, event);
}
