/*
 * Turns a counter table into tab-separated text and back. read() judges in stages: a file that
 * cannot be opened, decoded or recognised by its first line ends the call with an empty table,
 * whereas a bad line further down is merely counted and the other lines are still taken. The field
 * parsers share one ok flag, which they may set to false but never back to true, so parseLine()
 * can test it once after the last field.
 */
#include "apps/main/morvekcounterfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace morvekcounterfile {

namespace {

const QString resetFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
constexpr int fieldCount = 4;

// Empty text is a valid absent value and leaves ok alone; text that is no number in range clears
// ok, so the caller can tell the two apart.
std::optional<uint16_t> parseValue(const QString& text, bool& ok) {
    if (text.isEmpty())
        return std::nullopt;
    bool number = false;
    const uint32_t value = text.toUInt(&number);
    // toUInt() accepts a leading plus sign, so that is refused separately. 65535 passes, 65536
    // does not.
    if (!number || value > 0xFFFF || text.front() == u'+' || text.front() == u' ') {
        ok = false;
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<ZvDateTime> parseReset(const QString& text, bool& ok) {
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text, resetFormat);
    if (!time.isValid()) {
        ok = false;
        return std::nullopt;
    }
    return fromQDateTime(time);
}

// One counter line into the table; false when the line is not one.
bool parseLine(const QString& line, MorvekCounterTable& table) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() != fieldCount)
        return false;
    bool ok = true;
    const uint32_t index = fields[0].toUInt(&ok);
    // An empty index field already fails toUInt(), so front() is not reached on an empty string.
    if (!ok || index >= morvekCounterCount || fields[0].front() == u'+')
        return false;
    MorvekCounterRow row;
    row.a = parseValue(fields[1], ok);
    row.b = parseValue(fields[2], ok);
    row.reset = parseReset(fields[3], ok);
    if (!ok)
        return false;
    // Stored only after all fields have passed, so a damaged line changes nothing. Of two valid
    // lines with the same index the later one wins.
    table[index] = row;
    return true;
}

QString valueText(const std::optional<uint16_t>& value) {
    return value ? QString::number(*value) : QString();
}

} // namespace

ReadResult read(const QString& path) {
    ReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadStatus::Unreadable;
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = ReadStatus::Unreadable;
        result.error = file.errorString();
        return result;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    QStringList lines = text.split(u'\n');
    // hasError() has a meaning only after decode() has run. trimmed() drops the CR that splitting
    // at LF leaves on the line.
    if (lines.isEmpty() || utf8.hasError() ||
        lines.front().trimmed() != QLatin1String(formatLine)) {
        result.status = ReadStatus::Foreign;
        result.error = QStringLiteral("%1 is no counter file of this format.").arg(path);
        return result;
    }
    lines.removeFirst();
    result.status = ReadStatus::Read;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The CR LF after the last row yields an empty last piece, which is not damage.
        if (line.isEmpty())
            continue;
        if (!parseLine(line, result.table))
            ++result.damagedLines;
    }
    return result;
}

bool write(const QString& path, const MorvekCounterTable& table, QString* error) {
    QString text = QLatin1String(formatLine) + QStringLiteral("\r\n");
    for (int index = 0; index < morvekCounterCount; ++index) {
        const MorvekCounterRow& row = table[index];
        if (row.isEmpty())
            continue;
        const QString reset = row.reset ? toQDateTime(*row.reset).toString(resetFormat) : QString();
        // Row 7 with only b = 12 gives 7, TAB, TAB, 12, TAB: absent values keep their tabs, as
        // parseLine() wants exactly four fields.
        text += QStringLiteral("%1\t%2\t%3\t%4\r\n")
                    .arg(index)
                    .arg(valueText(row.a), valueText(row.b), reset);
    }
    QSaveFile file(path);
    // QSaveFile collects the text in a temporary file and commit() puts it in place, so a failure
    // in any of the three calls spares the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace morvekcounterfile
