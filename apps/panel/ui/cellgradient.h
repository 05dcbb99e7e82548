#pragma once

#include <QStyledItemDelegate>

class QTableWidgetItem;
struct Gradient;

// The panel's cells are filled with a gradient from a first to a second colour, left to right
// across each cell on its own. An item's background brush cannot do that (its gradient does not
// know which cell it fills), so the two colours ride in the item and the delegate paints them
// over the cell's own rectangle before the text and icon.
class CellGradientDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

void setCellGradient(QTableWidgetItem& item, const Gradient& gradient);
