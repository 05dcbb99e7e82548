#pragma once

#include "shared/ui/gridexporttable.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

// The grids' CSV export: one line per row, CR LF after each, fields separated by the delimiter,
// UTF-8 with a byte order mark so that spreadsheet programs read names with accents as they
// were typed. A check box is "1" or "0".
namespace csvexport {

// The field as it goes into the line: quoted, with its quotes doubled, when it holds the
// delimiter, a quote, a TAB, a CR or an LF, so that no cell can split a row or a line.
QString csvfield(QStringView text, QChar delimiter);
// The same field appended to a line, without a copy when it needs no quotes: for exports that
// write a line at a time.
void appendcsvfield(QString& line, QStringView text, QChar delimiter);
QByteArray csvbytes(const GridTable& table, QChar delimiter);
// Replaces the file at path as a whole; false with the reason in `error` when it could not be
// written, leaving any file there as it was.
bool writecsvfile(const QString& path, const GridTable& table, QChar delimiter,
                  QString* error = nullptr);

} // namespace csvexport
