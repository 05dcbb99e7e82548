#pragma once

#include "apps/history/exportscan.h"
#include "apps/history/transportrow.h"
#include "shared/ui/gridexporttable.h"

#include <QString>
#include <QStringList>

// The spreadsheet export of the filtered history: the list is built step by step in memory, then
// saved as one ".xlsx" file with row 0 empty, the titles in row 1 and a transport in each row
// below. A sheet holds 65,536 rows, so the list stops after 65,534 transports.
class XlsxExport {
  public:
    static constexpr int maxTransports = 65'534;

    explicit XlsxExport(const HistFilter& filter, ExportScanOptions options = {});

    void start(const QString& historyPath, const ExportParams& params, const RowContext& context);
    // One step: true when the list is complete.
    bool step();
    void abort() { m_scan.abort(); }
    // More transports passed than the sheet holds; the list has the first maxTransports.
    bool truncated() const { return m_truncated; }
    int progress() const { return m_scan.progress(); }
    const GridTable& list() const { return m_list; }
    const ExportScan& scan() const { return m_scan; }

    // Writes the list with the titles; false with the reason in error when the file could not
    // be written, leaving a file that was there as it was. The list is cleared either way.
    bool save(const QString& path, const QStringList& titles, QString* error = nullptr);
    void discard();

  private:
    ExportScan m_scan;
    RowContext m_context;
    GridTable m_list;
    bool m_truncated = false;
};
