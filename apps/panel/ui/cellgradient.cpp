#include "apps/panel/ui/cellgradient.h"

#include "apps/panel/rowtexts.h"
#include "shared/services/ui/colorconvert.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTableWidgetItem>

namespace {

constexpr int fromRole = Qt::UserRole;
constexpr int toRole = Qt::UserRole + 1;

} // namespace

void CellGradientDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QVariant from = index.data(fromRole);
    const QVariant to = index.data(toRole);
    if (from.isValid() && to.isValid()) {
        const QRectF cell = option.rect;
        QLinearGradient fill(cell.topLeft(), cell.topRight());
        fill.setColorAt(0, from.value<QColor>());
        fill.setColorAt(1, to.value<QColor>());
        painter->fillRect(cell, fill);
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void setCellGradient(QTableWidgetItem& item, const Gradient& gradient) {
    item.setData(fromRole, toQColor(gradient.from));
    item.setData(toRole, toQColor(gradient.to));
}
