/*
 * Presents a statistics matrix as a grid by translating grid positions into matrix indexes through
 * a sorted order list. A new result replaces matrix and order together inside a model reset; cell
 * texts, printout and view data then go through the same lookup. Index 0 of the matrix holds the
 * totals, so position 0 leads there without a special case.
 */
#include "apps/history/crosstablemodel.h"

#include "shared/services/language.h"
#include "shared/ui/gridexporttable.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <numeric>

CrossTableModel::CrossTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_matrix(std::make_shared<const StatisticsMatrix>()) {}

void CrossTableModel::setresult(StatisticsMatrix matrix, bool stationKeys) {
    beginResetModel();
    // Read before the matrix is moved away on the next line, and clamped so that no index past the
    // key limit gets into the order.
    const int count = std::clamp<int>(matrix.keycount, 0, statistics::maxKeys);
    m_matrix = std::make_shared<const StatisticsMatrix>(std::move(matrix));
    m_stationKeys = stationKeys;
    m_order.resize(static_cast<size_t>(count));
    // Indexes start at 1 because 0 is the totals; keys 30, 10, 20 at indexes 1 to 3 give the order
    // 2, 3, 1.
    std::iota(m_order.begin(), m_order.end(), 1);
    // Stable, so that of equal keys the one met first keeps the lower place.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](int a, int b) { return m_matrix->key(a) < m_matrix->key(b); });
    endResetModel();
}

int CrossTableModel::indexat(int position) const {
    if (position <= 0 || position > keycount())
        return 0;
    return m_order[static_cast<size_t>(position - 1)];
}

// Station keys carry the Z number above the low byte: 515 becomes "Z2 S3". Other keys go through
// uint32_t, so -1 prints as FFFFFFFF and not with a minus sign.
QString CrossTableModel::keytext(int32_t key) const {
    if (m_stationKeys)
        return QStringLiteral("Z%1 S%2").arg(key / 256).arg(key & 255);
    return QString::number(static_cast<uint32_t>(key), 16).toUpper();
}

// The corner and the totals headings are tested first, because position 0 has no key of its own to
// print.
QString CrossTableModel::celltext(int column, int row) const {
    if (column == 0 && row == 0)
        return langtext(225);
    if ((column == 1 && row == 0) || (column == 0 && row == 1))
        return langtext(226);
    if (row == 0)
        return keytext(m_matrix->key(indexat(column - 1)));
    if (column == 0)
        return keytext(m_matrix->key(indexat(row - 1)));
    return QString::number(m_matrix->cell(indexat(column - 1), indexat(row - 1)));
}

GridTable CrossTableModel::table() const {
    GridTable table;
    const int size = keycount() + 2;
    for (int column = 0; column < size; ++column)
        table.titles << celltext(column, 0);
    table.rows.reserve(static_cast<size_t>(size - 1));
    for (int row = 1; row < size; ++row) {
        std::vector<GridCell> cells;
        cells.reserve(static_cast<size_t>(size));
        cells.push_back(GridCell::textcell(celltext(0, row)));
        for (int column = 1; column < size; ++column)
            cells.push_back(
                GridCell::numbercell(m_matrix->cell(indexat(column - 1), indexat(row - 1))));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

int CrossTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : keycount() + 2;
}

int CrossTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : keycount() + 2;
}

QVariant CrossTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const bool fixed = index.row() < 2 || index.column() < 2;
    switch (role) {
    case Qt::DisplayRole:
        return celltext(index.column(), index.row());
    case Qt::TextAlignmentRole:
        return index.row() == 0 || index.column() == 0
                   ? QVariant(Qt::AlignCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (fixed)
            return QBrush(QColor(0xE8, 0xE8, 0xE8));
        return {};
    default:
        return {};
    }
}
