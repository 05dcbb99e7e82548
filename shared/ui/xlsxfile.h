#pragma once

#include "shared/ui/gridexporttable.h"

#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One spreadsheet file with one sheet, written through libxlsxwriter. The workbook is built
// beside the target and moved over it only when it was written whole, so a failed export never
// destroys a file that was there. The first failure is kept and reported by close().
class XlsxFile {
  public:
    explicit XlsxFile(const QString& path);
    ~XlsxFile();
    XlsxFile(const XlsxFile&) = delete;
    XlsxFile& operator=(const XlsxFile&) = delete;

    // Starts the workbook with a sheet of that name.
    bool open(const QString& sheetName);
    // Rows and columns count from 0; a title cell is written bold.
    void writetext(int row, int column, const QString& text, bool title = false);
    void writenumber(int row, int column, double value);
    void writeboolean(int row, int column, bool value);
    // Keeps the rows above `rows` in view while the sheet scrolls.
    void freezerows(int rows);
    // Writes the file; false, with the reason in `error`, when anything failed on the way.
    bool close(QString* error = nullptr);

  private:
    void fail(int code, const char* step);

    QString m_path;
    QString m_partPath;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    QString m_error;
};

// The whole grid into one sheet: the titles bold in row 0, numbers as numbers, check boxes as
// TRUE and FALSE, all else as text.
bool writexlsxfile(const QString& path, const GridTable& table, const QString& sheetName,
                   QString* error = nullptr);
