#pragma once

#include "apps/history/statisticsresults.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

struct GridTable;

// The cross table as a grid model over the delivered matrix: no cell is made before it is shown.
// Grid column i + 1 is the sender of index i and grid row j + 1 the receiver of index j, so column
// 1 holds the receivers' totals, row 1 the senders' and cell (1,1) all pairs; column 0 and row 0
// carry the key texts. The keys are sorted ascending (signed) through an order of indexes; the
// matrix itself is never moved.
class CrossTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit CrossTableModel(QObject* parent = nullptr);

    // Shows a new result; the key texts follow stationKeys (Z/S names, else hexadecimal).
    void setresult(StatisticsMatrix matrix, bool stationKeys);
    const StatisticsMatrix& matrix() const { return *m_matrix; }
    int keycount() const { return static_cast<int>(m_order.size()); }
    // Matrix index of the key shown at sorted position p (1 to key count); 0 for p = 0.
    int indexat(int position) const;

    // The text of grid cell (column, row), as the window and the printout show it.
    QString celltext(int column, int row) const;
    QString keytext(int32_t key) const;
    // The whole grid for the printout: row 0 as titles, the rest as rows.
    GridTable table() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::shared_ptr<const StatisticsMatrix> m_matrix;
    std::vector<int> m_order; // matrix indexes in sorted key order
    bool m_stationKeys = false;
};
