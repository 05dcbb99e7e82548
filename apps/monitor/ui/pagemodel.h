#pragma once

#include "apps/monitor/pagecolumns.h"
#include "apps/monitor/pageengine.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

// The page grid's view of the page engine: one model row per page row from row 1, the 22 columns
// of pageColumns(). Cells are formatted when first asked for and kept until the page changes.
class PageModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit PageModel(const PageEngine& engine, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The engine's rows changed (a page was filled or the row count set).
    void refresh();
    // The formatted cells of a page row (1 for the first data row).
    const std::array<GridCell, pageColumnCount>& cells(int pageRow) const;

  private:
    const PageEngine& m_engine;
    mutable std::vector<std::optional<std::array<GridCell, pageColumnCount>>> m_cache;
};
