/*
 * Shows one page of transports as a table and repaints only what changed. setpage() compares the
 * incoming records with the stored entries and drops the prepared texts and colours of those that
 * differ; data() has them prepared again on demand through drawnrow(). Entries are counted from 1
 * and table rows from 0, so every step between the two shifts by one.
 */
#include "apps/history/ui/transportmodel.h"

#include "shared/services/language.h"
#include "shared/services/ui/colorconvert.h"

#include <QBrush>
#include <QLinearGradient>

#include <cstring>

namespace {

constexpr int markColumn = 4;
const QColor markStart(128, 0, 128);
const QColor markEnd(255, 0, 255);

// Coordinates from 0 to 1 refer to the painted object, so the colours run from its left to its
// right edge at any width.
QBrush gradient(const QColor& start, const QColor& end) {
    if (start == end)
        return QBrush(start);
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    return QBrush(g);
}

} // namespace

TransportModel::TransportModel(QObject* parent) : QAbstractTableModel(parent) {}

void TransportModel::setrows(int rows) {
    rows = std::clamp(rows, 1, maxPageRows);
    if (rows == m_rows)
        return;
    // A new row count changes the table's shape, which views must learn through a reset; the
    // entries themselves stay.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

const transport& TransportModel::record(int row) const {
    return m_entries[static_cast<size_t>(std::clamp(row, 0, maxPageRows))].record;
}

int TransportModel::setpage(const SearchPage& page, int selectedrow) {
    m_selected = std::clamp(selectedrow, 1, m_rows);
    // The comparison is by tan, so every filled row with the selected row's tan is highlighted,
    // not just the selected one.
    const uint32_t selectedTan = page.records[static_cast<size_t>(m_selected)].tan;
    const RowContext context = m_context ? m_context() : RowContext{};
    int changed = 0;
    for (int row = 1; row <= m_rows; ++row) {
        const transport& r = page.records[static_cast<size_t>(row)];
        Entry& e = m_entries[static_cast<size_t>(row)];
        const bool highlight = r.ownoffset != 0 && r.tan == selectedTan;
        RowContext judged = context;
        judged.highlight = highlight;
        const bool overdue = r.ownoffset != 0 && isoverdue(r, judged);
        // The records are compared byte by byte, so a change in a field that no column shows also
        // counts. Highlight and overdue are compared separately because they can change while the
        // record stays the same.
        if (std::memcmp(&e.record, &r, sizeof r) == 0 && e.highlight == highlight &&
            e.overdue == overdue)
            continue;
        e.record = r;
        e.highlight = highlight;
        e.overdue = overdue;
        e.drawn.reset();
        rowchanged(row);
        ++changed;
    }
    // The selection mark lives in column 4 of every row.
    Q_EMIT dataChanged(index(0, markColumn), index(m_rows - 1, markColumn));
    return changed;
}

// Judges the stored records again without a new page. Only rows whose state flips lose their
// prepared drawing and are reported; empty ones are passed over.
int TransportModel::refreshoverdue() {
    const RowContext context = m_context ? m_context() : RowContext{};
    int changed = 0;
    for (int row = 1; row <= m_rows; ++row) {
        Entry& e = m_entries[static_cast<size_t>(row)];
        if (e.record.ownoffset == 0 || isoverdue(e.record, context) == e.overdue)
            continue;
        e.overdue = !e.overdue;
        e.drawn.reset();
        rowchanged(row);
        ++changed;
    }
    return changed;
}

void TransportModel::rowchanged(int row) {
    Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, transportColumnCount - 1));
}

const TransportRow& TransportModel::drawnrow(int row) const {
    const Entry& e = m_entries[static_cast<size_t>(row)];
    // Preparing a row is put off until a view asks for it and then serves all its columns and
    // roles, until the entry is reset.
    if (!e.drawn) {
        RowContext context = m_context ? m_context() : RowContext{};
        context.highlight = e.highlight;
        e.drawn = filltransportrow(e.record, context);
    }
    return *e.drawn;
}

int TransportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TransportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : transportColumnCount;
}

QVariant TransportModel::data(const QModelIndex& index, int role) const {
    const int row = index.row() + 1;
    if (!index.isValid() || row > m_rows)
        return {};
    const int column = index.column();
    // Answered before the test for an empty record, so that column 4 shows the selection, or
    // white, even in a row without a transport.
    if (role == Qt::BackgroundRole && column == markColumn)
        return row == m_selected ? gradient(markStart, markEnd) : QBrush(Qt::white);
    if (m_entries[static_cast<size_t>(row)].record.ownoffset == 0)
        return {};
    const TransportRow& drawn = drawnrow(row);
    switch (role) {
    case Qt::DisplayRole:
        return drawn.texts[static_cast<size_t>(column)];
    case Qt::BackgroundRole: {
        const CellColours& c = drawn.colours[static_cast<size_t>(column)];
        return gradient(toQColor(c.start), toQColor(c.end));
    }
    default:
        return {};
    }
}

QVariant TransportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 3)
        return QStringLiteral("#");
    const int title = columntitle(section);
    // A title number of 0 means a column without a heading.
    return title == 0 ? QString() : langtext(title);
}
