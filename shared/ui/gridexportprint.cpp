#include "shared/ui/gridexportprint.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

constexpr double mmPerInch = 25.4;
// Two lines of a title cell, a little air around every cell.
constexpr int titleLines = 2;
constexpr double cellPadding = 1.5; // points

struct PageGeometry {
    double left;
    double right;
    double tableTop;
    double tableBottom;
    double footerTop;
    double pageBottom;
};

std::vector<double> columnlefts(const GridPrintOptions& options, int columns, double left,
                                double right) {
    std::vector<double> weights(static_cast<size_t>(columns), 1.0);
    for (int c = 0; c < columns; ++c) {
        if (c < static_cast<int>(options.columnWidths.size()))
            weights[static_cast<size_t>(c)] =
                std::max(1, options.columnWidths[static_cast<size_t>(c)]);
        else if (!options.columnWidths.empty())
            weights[static_cast<size_t>(c)] = std::max(1, options.columnWidths.back());
    }
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<double> lefts{left};
    for (double weight : weights)
        lefts.push_back(lefts.back() + weight / total * (right - left));
    return lefts;
}

void drawcheck(QPainter& painter, const QRectF& cell, bool checked) {
    const double side = std::min(cell.height(), cell.width()) * 0.6;
    const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
    painter.drawRect(box);
    if (!checked)
        return;
    const double inset = side * 0.2;
    painter.drawLine(QPointF(box.left() + inset, box.center().y()),
                     QPointF(box.center().x(), box.bottom() - inset));
    painter.drawLine(QPointF(box.center().x(), box.bottom() - inset),
                     QPointF(box.right() - inset, box.top() + inset));
}

} // namespace

int printgrid(QPagedPaintDevice& device, const GridTable& table, const GridPrintOptions& options) {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const double dotsPerMm = device.logicalDpiY() / mmPerInch;
    const double pointsToDots = device.logicalDpiY() / 72.0;
    const PageGeometry page{
        options.leftMargin * dotsPerMm,
        device.width() - options.rightMargin * dotsPerMm,
        options.headerHeight * dotsPerMm,
        device.height() - options.footerHeight * dotsPerMm,
        device.height() - options.footerHeight * dotsPerMm,
        static_cast<double>(device.height()),
    };

    QFont cellFont = painter.font();
    cellFont.setPointSize(options.cellFontSize);
    QFont titleCellFont = cellFont;
    titleCellFont.setBold(true);
    QFont titleFont = painter.font();
    titleFont.setPointSize(options.titleFontSize);
    QFont footerFont = painter.font();
    footerFont.setPointSize(options.footerFontSize);

    painter.setFont(cellFont);
    const double padding = cellPadding * pointsToDots;
    const double rowHeight = QFontMetricsF(painter.font()).height() + 2 * padding;
    const double titleRowHeight = titleLines * QFontMetricsF(painter.font()).height() + 2 * padding;
    const int columns = static_cast<int>(table.titles.size());
    const std::vector<double> lefts = columnlefts(options, columns, page.left, page.right);
    const int rowsPerPage = std::max(
        1, static_cast<int>((page.tableBottom - page.tableTop - titleRowHeight) / rowHeight));
    const int rowCount = static_cast<int>(table.rows.size());
    const int pages = std::max(1, (rowCount + rowsPerPage - 1) / rowsPerPage);

    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !device.newPage())
            return 0;
        painter.setFont(titleFont);
        const QRectF header(page.left, 0, page.right - page.left, page.tableTop);
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, options.title);
        painter.setFont(footerFont);
        painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, options.date);
        painter.drawText(QRectF(page.left, page.footerTop, page.right - page.left,
                                page.pageBottom - page.footerTop),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("%1/%2").arg(p + 1).arg(pages));

        double top = page.tableTop;
        painter.setFont(titleCellFont);
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(lefts[static_cast<size_t>(c)], top,
                              lefts[static_cast<size_t>(c) + 1] - lefts[static_cast<size_t>(c)],
                              titleRowHeight);
            painter.fillRect(cell, QColor(225, 225, 225));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(padding, padding, -padding, -padding),
                             Qt::AlignCenter | Qt::TextWordWrap, table.titles[c]);
        }
        top += titleRowHeight;
        painter.setFont(cellFont);
        const int first = p * rowsPerPage;
        const int last = std::min(rowCount, first + rowsPerPage);
        for (int r = first; r < last; ++r) {
            const auto& cells = table.rows[static_cast<size_t>(r)];
            for (int c = 0; c < columns; ++c) {
                const QRectF cell(lefts[static_cast<size_t>(c)], top,
                                  lefts[static_cast<size_t>(c) + 1] - lefts[static_cast<size_t>(c)],
                                  rowHeight);
                painter.drawRect(cell);
                if (c >= static_cast<int>(cells.size()))
                    continue;
                const GridCell& value = cells[static_cast<size_t>(c)];
                if (value.kind == GridCell::Kind::Check) {
                    drawcheck(painter, cell, value.checked);
                    continue;
                }
                const QRectF inner = cell.adjusted(padding, 0, -padding, 0);
                const QString text =
                    QFontMetricsF(cellFont).elidedText(value.text, Qt::ElideRight, inner.width());
                painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
            }
            top += rowHeight;
        }
    }
    painter.end();
    return pages;
}
