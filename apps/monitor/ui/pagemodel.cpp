/*
 * Presents the engine's rows to a Qt view, leaving out engine row 0, so model row r is page row r
 * + 1. data() fetches its cell through cells(), which formats a row on first use and caches it.
 * The owner has to call refresh() after the engine changes, since the cache does not notice new
 * contents in the same number of rows.
 */
#include "apps/monitor/ui/pagemodel.h"

#include "shared/services/ui/colorconvert.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>

PageModel::PageModel(const PageEngine& engine, QObject* parent)
    : QAbstractTableModel(parent), m_engine(engine) {}

int PageModel::rowCount(const QModelIndex& parent) const {
    // With 30 engine rows the model has 29; max keeps an empty engine from giving -1. A valid
    // parent has no children in a flat table.
    return parent.isValid() ? 0 : std::max(m_engine.rowCount() - 1, 0);
}

int PageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : pageColumnCount;
}

void PageModel::refresh() {
    beginResetModel();
    m_cache.assign(static_cast<size_t>(std::max(m_engine.rowCount(), 0)), std::nullopt);
    endResetModel();
}

// The returned reference points into the cache and holds until the cache is next reassigned. A
// page row outside the engine's rows throws through at().
const std::array<GridCell, pageColumnCount>& PageModel::cells(int pageRow) const {
    if (m_cache.size() != m_engine.rows().size())
        m_cache.assign(m_engine.rows().size(), std::nullopt);
    auto& cached = m_cache.at(static_cast<size_t>(pageRow));
    if (!cached)
        cached = pageRowCells(m_engine.rows().at(static_cast<size_t>(pageRow)));
    return *cached;
}

QVariant PageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() + 1 >= m_engine.rowCount())
        return {};
    const GridCell& cell = cells(index.row() + 1).at(static_cast<size_t>(index.column()));
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::BackgroundRole:
        return cell.faceBackground ? QApplication::palette().brush(QPalette::Button)
                                   : QBrush(toQColor(cell.background));
    case Qt::ForegroundRole:
        return QBrush(toQColor(cell.font));
    default:
        return {};
    }
}

QVariant PageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= pageColumnCount)
        return {};
    return QString::fromUtf16(pageColumns()[static_cast<size_t>(section)].header);
}
