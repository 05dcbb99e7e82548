/*
 * Writes a grid as an xlsx workbook through libxlsxwriter. The data goes to a ".part" file beside
 * the target, which takes the target's name only once the workbook has closed without error, so a
 * failed export leaves an existing file untouched. The order is open, the writes, then close; the
 * first error is kept on the way and close reports it.
 */
#include "shared/ui/xlsxfile.h"

#include <QFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

XlsxFile::XlsxFile(const QString& path)
    : m_path(path), m_partPath(path + QStringLiteral(".part")) {}

XlsxFile::~XlsxFile() {
    // Still set only when close was not called. workbook_close frees the library's memory but also
    // writes the file, so the removal has to come after it.
    if (m_workbook) {
        workbook_close(m_workbook);
        QFile::remove(m_partPath);
    }
}

void XlsxFile::fail(int code, const char* step) {
    // Keeps the first error, as later ones may only follow from it.
    if (code == LXW_NO_ERROR || !m_error.isEmpty())
        return;
    m_error = QStringLiteral("%1: %2").arg(
        QLatin1StringView(step), QLatin1StringView(lxw_strerror(static_cast<lxw_error>(code))));
}

bool XlsxFile::open(const QString& sheetName) {
    // libxlsxwriter creates the file in workbook_close, so a path that cannot be written shows up
    // in close, not here.
    m_workbook = workbook_new(QFile::encodeName(m_partPath).constData());
    if (!m_workbook) {
        m_error = QStringLiteral("The workbook could not be started.");
        return false;
    }
    m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    m_bold = workbook_add_format(m_workbook);
    // The workbook stays set on this failure, so that close or the destructor can free it.
    if (!m_sheet || !m_bold) {
        m_error = QStringLiteral("The sheet could not be added.");
        return false;
    }
    format_set_bold(m_bold);
    return true;
}

void XlsxFile::writetext(int row, int column, const QString& text, bool title) {
    // No sheet means open failed or close has run; the write is then dropped without a new error.
    if (!m_sheet)
        return;
    // Row and column count from 0 and must not be negative, since the library's types are
    // unsigned. It expects the text as UTF-8.
    fail(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row),
                                static_cast<lxw_col_t>(column), text.toUtf8().constData(),
                                title ? m_bold : nullptr),
         "text cell");
}

void XlsxFile::writenumber(int row, int column, double value) {
    if (!m_sheet)
        return;
    fail(worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row),
                                static_cast<lxw_col_t>(column), value, nullptr),
         "number cell");
}

void XlsxFile::writeboolean(int row, int column, bool value) {
    if (!m_sheet)
        return;
    fail(worksheet_write_boolean(m_sheet, static_cast<lxw_row_t>(row),
                                 static_cast<lxw_col_t>(column), value ? 1 : 0, nullptr),
         "check cell");
}

void XlsxFile::freezerows(int rows) {
    if (m_sheet)
        worksheet_freeze_panes(m_sheet, static_cast<lxw_row_t>(rows), 0);
}

bool XlsxFile::close(QString* error) {
    if (m_workbook) {
        // The workbook is freed even when this fails, so the pointers are cleared at once; the
        // destructor would otherwise close it twice.
        fail(workbook_close(m_workbook), "file");
        m_workbook = nullptr;
        m_sheet = nullptr;
    } else if (m_error.isEmpty()) {
        m_error = QStringLiteral("The workbook was not started.");
    }
    if (m_error.isEmpty()) {
        std::error_code failed;
        // Replaces an existing target, which QFile::rename refuses to do; the error code form
        // reports a failure without throwing.
        std::filesystem::rename(QFile::encodeName(m_partPath).toStdString(),
                                QFile::encodeName(m_path).toStdString(), failed);
        if (failed)
            m_error = QStringLiteral("file: %1").arg(QString::fromStdString(failed.message()));
    }
    if (m_error.isEmpty())
        return true;
    // Reached after a failed rename too, so no part file is left behind. The caller may pass a
    // null error.
    QFile::remove(m_partPath);
    if (error)
        *error = m_error;
    return false;
}

bool writexlsxfile(const QString& path, const GridTable& table, const QString& sheetName,
                   QString* error) {
    XlsxFile file(path);
    // If open fails the filling is skipped, but close below still runs and hands over the message.
    if (file.open(sheetName)) {
        for (int column = 0; column < table.titles.size(); ++column)
            file.writetext(0, column, table.titles[column], true);
        file.freezerows(1);
        int row = 1;
        for (const auto& cells : table.rows) {
            for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
                const GridCell& cell = cells[static_cast<size_t>(column)];
                switch (cell.kind) {
                case GridCell::Kind::Text:
                    // An empty text writes nothing, so the cell stays truly empty in the sheet.
                    if (!cell.text.isEmpty())
                        file.writetext(row, column, cell.text);
                    break;
                case GridCell::Kind::Number:
                    file.writenumber(row, column, cell.text.toDouble());
                    break;
                case GridCell::Kind::Check:
                    file.writeboolean(row, column, cell.checked);
                    break;
                }
            }
            // Counts empty rows as well, so row r of the table lands on sheet row r + 1.
            ++row;
        }
    }
    return file.close(error);
}
