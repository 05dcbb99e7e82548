/*
 * Turns single field values into printable text, with a fallback where a value can't be read
 * normally.
 */
#include "apps/setuped/printvalues.h"

#include "shared/services/language.h"
#include "shared/services/zv20fkts.h"

namespace printvalues {

QString letter(int value) { return QString(QChar(u'A' + value)); }

QString destination(int32_t field) {
    bool damaged = false;
    const auto raw = static_cast<uint32_t>(field);
    const int32_t number = TZV20Fkts::bcdtoint(raw, damaged);
    if (damaged)
        return QStringLiteral("%1").arg(raw, 6, 16, QLatin1Char('0')).toUpper();
    return QString::number(number);
}

QString labelled(const QString& label) {
    // The trimmed text serves the colon test and the colon case; a label without a colon keeps its
    // outer blanks.
    const QString bare = label.trimmed();
    return bare.endsWith(u':') ? bare + u' ' : label + QStringLiteral(": ");
}

QString checkbox(const QString& label, bool marked) {
    return labelled(label) + (marked ? QStringLiteral("[X]") : QStringLiteral("[  ]"));
}

QString listtext(const TLanguage& language, int value, int low, int high, int first,
                 const QString& fallback) {
    if (value < low || value > high)
        return fallback;
    // The offset counts from value 0, not from `low`: with `first` 500 and `low` 1, value 1 reads
    // text 501.
    return language.gettext(first + value);
}

} // namespace printvalues
