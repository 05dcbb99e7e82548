#pragma once

#include "apps/history/exportscan.h"
#include "apps/history/transportrow.h"

#include <QFile>
#include <QString>
#include <QStringList>

// The CSV export of the filtered history, one step at a time: the file starts with the UTF-8 byte
// order mark and the title line, then one line per exported transport, fields separated by ";"
// and quoted where they hold the separator, a quote or a line break, every line ended by CR LF.
// Each line goes to the file as it is made, so a cancelled export keeps the lines written so far.
class CsvExport {
  public:
    explicit CsvExport(const HistFilter& filter, ExportScanOptions options = {});

    // Opens path from scratch and writes the mark and the titles. False, with the reason in
    // error(), when the file cannot be opened or written; nothing further is done then.
    bool start(const QString& historyPath, const QString& path, const ExportParams& params,
               const RowContext& context, const QStringList& titles);
    // One step: true when the file is complete and closed, or the export failed (see failed()).
    bool step();
    void abort() { m_scan.abort(); }

    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    int progress() const { return m_scan.progress(); }
    uint64_t rows() const { return m_rows; }
    const ExportScan& scan() const { return m_scan; }

  private:
    bool writeline(const QString* fields, qsizetype count);
    void fail();

    ExportScan m_scan;
    RowContext m_context;
    QFile m_file;
    QString m_text;
    QByteArray m_line;
    QString m_error;
    uint64_t m_rows = 0;
};
