/*
 * Turns a time into its hour's log file name and back, and lists a folder's log files. The way
 * back counts from the end of the string, so full paths work too. Stepping to the next file uses
 * both directions: name to time, then time to name.
 */
#include "shared/model/logfilename.h"

#include <QDir>

#include <algorithm>

namespace {

// Views of literals need no start-up code, so these names are usable before main() too.
constexpr QStringView prefix = u"ZV20CAN";
constexpr QStringView extension = u".CAN";
constexpr qsizetype stampLength = 10; // yyyymmddhh

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString canLogFileName(ZvDateTime time) {
    const DateTimeFields f = decodeDateTime(time);
    return QString::asprintf("ZV20CAN%d%02d%02d%02d.CAN", f.year, f.month, f.day, f.hour);
}

// The exact length, 7 + 10 + 4 = 21 characters, leaves no room for anything between the digits and
// the extension.
bool isCanLogFileName(const QString& name) {
    return name.size() == prefix.size() + stampLength + extension.size() &&
           name.startsWith(prefix) && name.endsWith(extension) &&
           allDigits(QStringView(name).mid(prefix.size(), stampLength));
}

// Neither prefix nor extension is compared here; only the length and the ten digits are checked
// before encoding.
std::optional<ZvDateTime> canLogFileHour(const QString& path) {
    if (path.size() < stampLength + extension.size())
        return std::nullopt;
    const QString stamp = path.mid(path.size() - extension.size() - stampLength, stampLength);
    if (!allDigits(stamp))
        return std::nullopt;
    DateTimeFields f;
    f.year = stamp.mid(0, 4).toInt();
    f.month = stamp.mid(4, 2).toInt();
    f.day = stamp.mid(6, 2).toInt();
    f.hour = stamp.mid(8, 2).toInt();
    return encodeDateTime(f);
}

// Adding a 24th of a day carries over midnight: 2015030323 leads to 2015030400.
std::optional<QString> nextCanLogFileName(const QString& name) {
    const std::optional<ZvDateTime> hour = canLogFileHour(name);
    if (!hour)
        return std::nullopt;
    // Names follow the local wall clock, like the time stamps they are built from.
    return canLogFileName(*hour + 1.0 / 24);
}

QStringList canLogFileNames(const QString& folder) {
    QStringList names;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        if (isCanLogFileName(name))
            names.append(name);
    // The folder was read unsorted; with fixed-width digits, plain string order is time order.
    std::sort(names.begin(), names.end());
    return names;
}
