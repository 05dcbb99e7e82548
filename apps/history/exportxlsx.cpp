/*
 * Builds a list of transport texts in memory from the steps of a history scan and writes it to a
 * spreadsheet file in one go. start() empties the list and sets the scan up, step() adds rows
 * until the scan is complete, and save() writes the rows and drops them.
 */
#include "apps/history/exportxlsx.h"

#include "apps/history/exportrows.h"
#include "shared/ui/xlsxfile.h"

XlsxExport::XlsxExport(const HistFilter& filter, ExportScanOptions options)
    : m_scan(filter, options) {}

void XlsxExport::start(const QString& historyPath, const ExportParams& params,
                       const RowContext& context) {
    m_context = context;
    m_list = GridTable{};
    m_truncated = false;
    m_scan.start(historyPath, params);
}

bool XlsxExport::step() {
    return m_scan.step([this](const transport& r) {
        // Tested before the row is added, so the flag needs one transport too many: exactly 65,534
        // leave m_truncated false, the next one sets it.
        if (m_list.rows.size() >= maxTransports) {
            m_truncated = true;
            return false;
        }
        std::vector<GridCell> cells;
        cells.reserve(exportColumnCount);
        for (const QString& text : exporttexts(r, m_context))
            cells.push_back(GridCell::textcell(text));
        m_list.rows.push_back(std::move(cells));
        return true;
    });
}

bool XlsxExport::save(const QString& path, const QStringList& titles, QString* error) {
    XlsxFile file(path);
    if (file.open(QStringLiteral("Sheet1"))) {
        for (int column = 0; column < titles.size(); ++column)
            file.writetext(1, column, titles[column], true);
        file.freezerows(2);
        int row = 2;
        for (const auto& cells : m_list.rows) {
            for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
                const QString& text = cells[static_cast<size_t>(column)].text;
                // An empty text writes no cell, but the column still counts, so later texts stay
                // under their titles.
                if (!text.isEmpty())
                    file.writetext(row, column, text);
            }
            ++row;
        }
    }
    discard();
    return file.close(error);
}

void XlsxExport::discard() { m_list = GridTable{}; }
