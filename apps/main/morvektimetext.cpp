/*
 * Decodes the value into calendar fields; the date follows the system locale, the time a fixed
 * 24-hour pattern.
 */
#include "apps/main/morvektimetext.h"

#include <QLocale>

QString morvektimetext(ZvDateTime value) {
    const DateTimeFields f = decodeDateTime(value);
    return QLocale::system().toString(QDate(f.year, f.month, f.day), QLocale::ShortFormat) + u' ' +
           QTime(f.hour, f.minute, f.second).toString(QStringLiteral("HH:mm:ss"));
}
