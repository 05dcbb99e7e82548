/*
 * Writes stored date-times as text, choosing between date, time and both by the value's whole and
 * fractional part.
 */
#include "apps/history/datetimetext.h"

#include <QLocale>

#include <cmath>

namespace {

const QString timeFormat = QStringLiteral("HH:mm:ss");

} // namespace

QString clocktext(ZvDateTime value) {
    const DateTimeFields f = decodeDateTime(value);
    return QTime(f.hour, f.minute, f.second).toString(timeFormat);
}

QString datetimetext(ZvDateTime value) {
    const DateTimeFields f = decodeDateTime(value);
    const QDate date(f.year, f.month, f.day);
    const QString dateText = QLocale::system().toString(date, QLocale::ShortFormat);
    // Tested before the whole-number case, so 0 gives 00:00:00 and not a date; 0.5 gives 12:00:00.
    if (value >= 0 && value < 1)
        return clocktext(value);
    if (std::floor(value) == value)
        return dateText;
    return dateText + u' ' + clocktext(value);
}
