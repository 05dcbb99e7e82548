/*
 * Writes the records that pass the scan to a text file, one encoded line per record. The caller
 * runs start and, if it succeeds, step until that returns true. The error text is the shared sign
 * of failure, set by fail and tested around each scan step.
 */
#include "apps/history/exportcsv.h"

#include "apps/history/exportrows.h"
#include "shared/ui/csvexport.h"

namespace {

constexpr QChar delimiter = u';';
constexpr char utf8Bom[] = "\xEF\xBB\xBF";

} // namespace

CsvExport::CsvExport(const HistFilter& filter, ExportScanOptions options)
    : m_scan(filter, options) {}

// The reason is fetched before close, which resets it. The file name in front keeps the error text
// non-empty, which failed() relies on.
void CsvExport::fail() {
    m_error = QStringLiteral("%1: %2").arg(m_file.fileName(), m_file.errorString());
    m_file.close();
}

bool CsvExport::writeline(const QString* fields, qsizetype count) {
    // One buffer for every line: a million lines would otherwise allocate a million times.
    m_text.resize(0);
    for (qsizetype i = 0; i < count; ++i) {
        if (i != 0)
            m_text += delimiter;
        csvexport::appendcsvfield(m_text, fields[i], delimiter);
    }
    m_text += QStringLiteral("\r\n");
    m_line = m_text.toUtf8();
    if (m_file.write(m_line) == m_line.size())
        return true;
    fail();
    return false;
}

bool CsvExport::start(const QString& historyPath, const QString& path, const ExportParams& params,
                      const RowContext& context, const QStringList& titles) {
    m_error.clear();
    m_rows = 0;
    m_context = context;
    // A file from an earlier run has to be closed before it gets a new name.
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail();
        return false;
    }
    if (m_file.write(utf8Bom, 3) != 3) {
        fail();
        return false;
    }
    if (!writeline(titles.constData(), titles.size()))
        return false;
    m_scan.start(historyPath, params);
    return true;
}

bool CsvExport::step() {
    if (failed() || !m_file.isOpen())
        return true;
    const bool complete = m_scan.step([this](const transport& r) {
        const TransportRow row = filltransportrow(r, m_context);
        if (!writeline(row.texts.data(), exportColumnCount))
            return false;
        ++m_rows;
        return true;
    });
    // Tested before complete, because a line that could not be written stops the scan, which then
    // reports itself complete.
    if (failed())
        return true;
    if (!complete)
        return false;
    if (!m_file.flush()) {
        fail();
        return true;
    }
    m_file.close();
    // Closing can still bring out a write error, so the error state is tested once more
    // afterwards.
    if (m_file.error() != QFileDevice::NoError)
        fail();
    return true;
}
