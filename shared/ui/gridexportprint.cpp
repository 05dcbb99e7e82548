/*
 * Prints a table on a paged paint device, with a title and date above and a page number below on
 * every page. It first converts margins and sizes to device dots, then lowers the type size until
 * the columns fit the page or the smallest size is reached. From the final fonts come the column
 * edges, the row heights and the number of pages, and only then is anything drawn. Measuring and
 * drawing must use the same fonts and padding, or texts would no longer match their cells.
 */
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
// The cell type shrinks in these steps, to no less than this, when the grid is too wide.
constexpr double fontStep = 0.5;       // points
constexpr double smallestFontSize = 4; // points

// All values are device dots, measured from the top left of the page. The header band runs from 0
// to tableTop, and the footer starts where the table ends.
struct PageGeometry {
    double left;
    double right;
    double tableTop;
    double tableBottom;
    double footerTop;
    double pageBottom;
};

// The least width of each column: its title's longest word (titles wrap at blanks), its widest
// text and a check box, with the cell's air on both sides.
std::vector<double> columnneeds(const GridTable& table, const QFontMetricsF& cellMetrics,
                                const QFontMetricsF& titleMetrics, double padding) {
    // The titles fix the number of columns. A row may have fewer cells, and cells beyond the last
    // title are ignored.
    const int columns = static_cast<int>(table.titles.size());
    std::vector<double> needs(static_cast<size_t>(columns), 0.0);
    for (int c = 0; c < columns; ++c)
        for (const QString& word : table.titles[c].split(u' ', Qt::SkipEmptyParts))
            needs[static_cast<size_t>(c)] =
                std::max(needs[static_cast<size_t>(c)], titleMetrics.horizontalAdvance(word));
    for (const auto& cells : table.rows)
        for (int c = 0; c < std::min(columns, static_cast<int>(cells.size())); ++c) {
            const GridCell& cell = cells[static_cast<size_t>(c)];
            // A check box has no text to measure, so it counts as a square as wide as the type is
            // high.
            const double width = cell.kind == GridCell::Kind::Check
                                     ? cellMetrics.height()
                                     : cellMetrics.horizontalAdvance(cell.text);
            needs[static_cast<size_t>(c)] = std::max(needs[static_cast<size_t>(c)], width);
        }
    for (double& need : needs)
        need += 2 * padding + 1;
    return needs;
}

// Every column gets the width its texts need; what the page has left over is shared out like
// the grid's widths on screen. When the texts need more than the page, all columns shrink
// together.
std::vector<double> columnlefts(const GridPrintOptions& options, const std::vector<double>& needs,
                                double left, double right) {
    // Returns one edge more than there are columns: column c runs from lefts[c] to lefts[c + 1],
    // and the last edge is the right end of the table.
    const auto columns = needs.size();
    std::vector<double> weights(columns, 1.0);
    for (size_t c = 0; c < columns; ++c) {
        // Columns beyond the given widths take the last one, and with no widths at all the columns
        // share equally. The lower bound of 1 keeps the sum of the weights above zero.
        if (c < options.columnWidths.size())
            weights[c] = std::max(1, options.columnWidths[c]);
        else if (!options.columnWidths.empty())
            weights[c] = std::max(1, options.columnWidths.back());
    }
    const double room = right - left;
    const double needed = std::accumulate(needs.begin(), needs.end(), 0.0);
    const double weight = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<double> lefts{left};
    for (size_t c = 0; c < columns; ++c) {
        // Needs of 100 and 200 in a room of 400 leave 100 over; screen widths of 50 and 150 share
        // that as 25 and 75, giving 125 and 275. In a room of 150 the same needs are halved to 50
        // and 100.
        const double width = needed <= room ? needs[c] + (room - needed) * weights[c] / weight
                                            : needs[c] * room / needed;
        lefts.push_back(lefts.back() + width);
    }
    return lefts;
}

void drawcheck(QPainter& painter, const QRectF& cell, bool checked) {
    // Sized by the smaller side, so the box stays square and inside the cell, whether the cell is
    // narrow or low.
    const double side = std::min(cell.height(), cell.width()) * 0.6;
    const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
    painter.drawRect(box);
    if (!checked)
        return;
    // The tick has two strokes that meet at the bottom centre. In a box of 30 dots they keep 6
    // dots away from the edges.
    const double inset = side * 0.2;
    painter.drawLine(QPointF(box.left() + inset, box.center().y()),
                     QPointF(box.center().x(), box.bottom() - inset));
    painter.drawLine(QPointF(box.center().x(), box.bottom() - inset),
                     QPointF(box.right() - inset, box.top() + inset));
}

} // namespace

// Returns the number of pages printed, or 0 if painting can't start or a new page is refused. In
// the second case earlier pages may already have been sent to the device.
int printgrid(QPagedPaintDevice& device, const GridTable& table, const GridPrintOptions& options) {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // The vertical resolution is used for both directions. At 600 dpi a millimetre is about 23.6
    // dots and a point about 8.3.
    const double dotsPerMm = device.logicalDpiY() / mmPerInch;
    const double pointsToDots = device.logicalDpiY() / 72.0;
    // The values are matched to the fields by position, so their order must follow PageGeometry.
    const PageGeometry page{
        options.leftMargin * dotsPerMm,
        device.width() - options.rightMargin * dotsPerMm,
        options.headerHeight * dotsPerMm,
        device.height() - options.footerHeight * dotsPerMm,
        device.height() - options.footerHeight * dotsPerMm,
        static_cast<double>(device.height()),
    };

    QFont cellFont = painter.font();
    QFont titleCellFont = cellFont;
    titleCellFont.setBold(true);
    QFont titleFont = painter.font();
    titleFont.setPointSize(options.titleFontSize);
    QFont footerFont = painter.font();
    footerFont.setPointSize(options.footerFontSize);

    const double padding = cellPadding * pointsToDots;
    // A grid too wide for the page gets a smaller type before any text is cut: every title and
    // every cell stays whole down to the smallest size still read on paper.
    std::vector<double> needs;
    // From 9 points the sizes tried are 9, 8.5 and so on down to 4. The loop runs at least once,
    // so a starting size already below the limit is used as given. If the smallest size is still
    // too wide, columnlefts squeezes the columns.
    for (double size = options.cellFontSize;; size -= fontStep) {
        cellFont.setPointSizeF(size);
        titleCellFont.setPointSizeF(size);
        // The metrics are given the device, because the widths must be in its dots and not in
        // those of the screen.
        needs = columnneeds(table, QFontMetricsF(cellFont, &device),
                            QFontMetricsF(titleCellFont, &device), padding);
        if (std::accumulate(needs.begin(), needs.end(), 0.0) <= page.right - page.left ||
            size - fontStep < smallestFontSize)
            break;
    }
    painter.setFont(cellFont);
    const int columns = static_cast<int>(table.titles.size());
    const std::vector<double> lefts = columnlefts(options, needs, page.left, page.right);
    const QFontMetricsF cellMetrics(cellFont, &device);
    const QFontMetricsF titleMetrics(titleCellFont, &device);
    const double rowHeight = cellMetrics.height() + 2 * padding;
    // The title row is as high as the title that wraps into the most lines.
    double titleHeight = titleLines * titleMetrics.height();
    for (int c = 0; c < columns; ++c) {
        // The width is what the column leaves for text after the padding, the same as when the
        // title is drawn; the height is only generous room to wrap in.
        const QRectF room(
            0, 0, lefts[static_cast<size_t>(c) + 1] - lefts[static_cast<size_t>(c)] - 2 * padding,
            page.tableBottom);
        titleHeight = std::max(
            titleHeight,
            titleMetrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, table.titles[c])
                .height());
    }
    const double titleRowHeight = titleHeight + 2 * padding;
    // With 900 dots left under the title row and rows of 30, a page takes 30 rows. The minimum of
    // 1 avoids a division by zero below when the margins leave too little height.
    const int rowsPerPage = std::max(
        1, static_cast<int>((page.tableBottom - page.tableTop - titleRowHeight) / rowHeight));
    const int rowCount = static_cast<int>(table.rows.size());
    // Rounds up: 61 rows at 30 a page give (61 + 29) / 30 = 3 pages. An empty table still gets one
    // page with its titles.
    const int pages = std::max(1, (rowCount + rowsPerPage - 1) / rowsPerPage);

    for (int p = 0; p < pages; ++p) {
        // The first page exists once the painter has begun, so a new one is asked for only from
        // the second on.
        if (p > 0 && !device.newPage())
            return 0;
        painter.setFont(titleFont);
        const QRectF header(page.left, 0, page.right - page.left, page.tableTop);
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, options.title);
        painter.setFont(footerFont);
        // The title and the date share the header band, one at each side.
        painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, options.date);
        painter.drawText(QRectF(page.left, page.footerTop, page.right - page.left,
                                page.pageBottom - page.footerTop),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("%1/%2").arg(p + 1).arg(pages));

        // Each page starts again at the top of the table and repeats the title row.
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
        // The last page may be short: with 61 rows and 30 a page, the third one prints only row
        // 60, counted from 0.
        const int last = std::min(rowCount, first + rowsPerPage);
        for (int r = first; r < last; ++r) {
            const auto& cells = table.rows[static_cast<size_t>(r)];
            for (int c = 0; c < columns; ++c) {
                const QRectF cell(lefts[static_cast<size_t>(c)], top,
                                  lefts[static_cast<size_t>(c) + 1] - lefts[static_cast<size_t>(c)],
                                  rowHeight);
                painter.drawRect(cell);
                // The frame is already drawn, so a row with too few cells still shows empty boxes
                // up to the last column.
                if (c >= static_cast<int>(cells.size()))
                    continue;
                const GridCell& value = cells[static_cast<size_t>(c)];
                if (value.kind == GridCell::Kind::Check) {
                    drawcheck(painter, cell, value.checked);
                    continue;
                }
                // Padding is needed only at the sides: the row height already includes it above
                // and below, and the text is centred vertically.
                const QRectF inner = cell.adjusted(padding, 0, -padding, 0);
                const QString text =
                    QFontMetricsF(cellFont).elidedText(value.text, Qt::ElideRight, inner.width());
                painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
            }
            top += rowHeight;
        }
    }
    // Ends the painting before the page count is returned, so the output is finished by the time
    // the caller goes on.
    painter.end();
    return pages;
}
