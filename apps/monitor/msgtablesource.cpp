/*
 * Turns the text form of the decoding table into an MsgTable, line by line, and gives up at the
 * first line it cannot take. An accepted line starts from a default entry, receives its bytes,
 * colours and text, and goes to the next free index; skipped lines use up no index. The end entry
 * is written after the last one, so a source without entries gives a table that ends at index 0.
 */
#include "apps/monitor/msgtablesource.h"

#include "shared/services/inidocument.h"

#include <QStringList>

namespace {

constexpr int fieldCount = 13;
constexpr int byteFields = 10;

} // namespace

std::optional<MsgTable> parseMsgTableSource(const QString& source, QString* error) {
    const auto fail = [&](int line, const QString& reason) -> std::optional<MsgTable> {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(reason);
        return std::nullopt;
    };
    MsgTable table;
    int index = 0;
    const QStringList lines = source.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // Splitting at the line feed leaves the carriage return of a CRLF file, which would
        // otherwise count as part of the text.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // A semicolon inside the text makes a fourteenth field, so such a line is refused.
        const QStringList fields = line.split(u';');
        if (fields.size() != fieldCount)
            return fail(
                n + 1, QStringLiteral("%1 fields, %2 expected").arg(fields.size()).arg(fieldCount));
        // One entry stays free for the end entry.
        if (index >= MsgTable::size - 1)
            return fail(n + 1, QStringLiteral("more than %1 entries").arg(MsgTable::size - 1));
        msgentry entry = defaultMsgEntry();
        uint8_t* bytes[byteFields] = {&entry.CMD,      &entry.dat0,   &entry.Filter0, &entry.dat1,
                                      &entry.Filter1,  &entry.dat2,   &entry.Filter2, &entry.Prio,
                                      &entry.CCFilter, &entry.Display};
        for (int f = 0; f < byteFields; ++f) {
            int32_t value = 0;
            // The range is checked on the wide integer, because the cast below would turn 256 into
            // 0.
            if (!inivalue::toInteger(fields.at(f).trimmed(), value) || value < 0 || value > 255)
                return fail(n + 1, QStringLiteral("field %1 is no byte").arg(f + 1));
            *bytes[f] = static_cast<uint8_t>(value);
        }
        int32_t background = 0;
        int32_t font = 0;
        if (!inivalue::toInteger(fields.at(10).trimmed(), background) ||
            !inivalue::toInteger(fields.at(11).trimmed(), font))
            return fail(n + 1, QStringLiteral("a colour is no number"));
        entry.BC = static_cast<uint32_t>(background);
        entry.FC = static_cast<uint32_t>(font);
        if (fields.at(12).size() > msgTextLength)
            return fail(n + 1, QStringLiteral("the text is longer than %1").arg(msgTextLength));
        setEntryText(entry, fields.at(12));
        table.setEntry(index++, entry);
    }
    msgentry end = defaultMsgEntry();
    end.CMD = msgEndMark;
    end.Display = msgEndMark;
    table.setEntry(index, end);
    return table;
}
