/*
 * Turns a grid table into CSV bytes and writes them to disk. Titles and cells pass through the
 * same quoting rule, rows are joined with the delimiter, and the finished bytes go to the file in
 * a single write.
 */
#include "shared/ui/csvexport.h"

#include <QSaveFile>

#include <algorithm>

namespace csvexport {

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

QString cellfield(const GridCell& cell, QChar delimiter) {
    if (cell.kind == GridCell::Kind::Check)
        return cell.checked ? QStringLiteral("1") : QStringLiteral("0");
    return csvfield(cell.text, delimiter);
}

bool needsquotes(QStringView text, QChar delimiter) {
    return std::ranges::any_of(text, [delimiter](QChar c) {
        return c == delimiter || c == u'"' || c == u'\t' || c == u'\r' || c == u'\n';
    });
}

} // namespace

QString csvfield(QStringView text, QChar delimiter) {
    if (!needsquotes(text, delimiter))
        return text.toString();
    QString field = text.toString();
    // Inner quotes are doubled before the outer ones are added, otherwise the outer pair would be
    // doubled too: a"b becomes "a""b".
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

void appendcsvfield(QString& line, QStringView text, QChar delimiter) {
    if (needsquotes(text, delimiter))
        line += csvfield(text, delimiter);
    else
        line += text;
}

QByteArray csvbytes(const GridTable& table, QChar delimiter) {
    QString text;
    QStringList fields;
    for (const QString& title : table.titles)
        fields << csvfield(title, delimiter);
    // The title line is written even for a table without rows.
    text += fields.join(delimiter) + QStringLiteral("\r\n");
    for (const auto& row : table.rows) {
        fields.clear();
        for (const GridCell& cell : row)
            fields << cellfield(cell, delimiter);
        text += fields.join(delimiter) + QStringLiteral("\r\n");
    }
    return QByteArray(utf8Bom) + text.toUtf8();
}

bool writecsvfile(const QString& path, const GridTable& table, QChar delimiter, QString* error) {
    QSaveFile file(path);
    // The order matters: commit is reached only after a successful open and write, and only commit
    // puts the new content in place of the old file.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(csvbytes(table, delimiter)) >= 0 && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

} // namespace csvexport
