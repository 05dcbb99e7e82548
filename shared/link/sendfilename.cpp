/*
 * Builds and recognises the names of send files. The format string in the builder and the
 * constants used by the check spell out the same form separately, so a change to one needs the
 * same change in the other.
 */
#include "shared/link/sendfilename.h"

#include <algorithm>

namespace {

// Views of literals need no start-up code, so these names are usable before main() too.
constexpr QStringView prefix = u"ZV20SendCAN";
constexpr QStringView extension = u".CAN";
constexpr qsizetype dateLength = 8; // yyyymmdd
constexpr qsizetype counterLength = 4;

// ASCII digits only; QChar::isDigit() would also accept the digits of other scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isUpperHexDigit(QChar c) { return isDigit(c) || (c >= u'A' && c <= u'F'); }

} // namespace

QString sendFileName(ZvDateTime day, uint16_t counter) {
    const DateTimeFields f = decodeDateTime(day);
    return QString::asprintf("ZV20SendCAN%04d%02d%02d%04X.CAN", f.year, f.month, f.day,
                             unsigned{counter});
}

bool isSendFileName(const QString& name) {
    // 11 + 8 + 4 + 4 = 27 characters, tested first so that the slices below have their full
    // length.
    if (name.size() != prefix.size() + dateLength + counterLength + extension.size() ||
        !name.startsWith(prefix) || !name.endsWith(extension))
        return false;
    const QStringView date = QStringView(name).mid(prefix.size(), dateLength);
    const QStringView counter = QStringView(name).mid(prefix.size() + dateLength, counterLength);
    // Only the form is checked, not the calendar: month 99 passes, while a counter of "000a" fails
    // for its lower case.
    return std::all_of(date.begin(), date.end(), isDigit) &&
           std::all_of(counter.begin(), counter.end(), isUpperHexDigit);
}
