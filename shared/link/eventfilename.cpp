/*
 * Converts between times, month numbers and file names. eventFileMonth reverses eventFileName for
 * four-digit years and rejects names of another form.
 */
#include "shared/link/eventfilename.h"

#include "shared/model/zvclock.h"

#include <algorithm>

namespace {

constexpr QStringView prefix = u"ZV20Events";
constexpr QStringView extension = u".zvw";
constexpr qsizetype stampLength = 6;        // yyyymm
constexpr ZvDateTime futureTolerance = 2.0; // days

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

EventMonth eventMonthOf(ZvDateTime time) {
    const DateTimeFields f = decodeDateTime(time);
    return f.year * 12 + f.month - 1;
}

QString eventFileName(EventMonth month) {
    // March 2015 is 2015 * 12 + 2 = 24182, which splits back into 2015 and 2 + 1 = 3.
    return QString::asprintf("ZV20Events%d%02d.zvw", month / 12, month % 12 + 1);
}

// NaN fails both comparisons, so eventdbname replaces it with now.
bool eventTimeNamesItsFile(ZvDateTime t) { return t >= 0 && t <= zvclock::now() + futureTolerance; }

QString eventdbname(ZvDateTime t) {
    return eventFileName(eventMonthOf(eventTimeNamesItsFile(t) ? t : zvclock::now()));
}

std::optional<EventMonth> eventFileMonth(const QString& name) {
    if (name.size() != prefix.size() + stampLength + extension.size() || !name.startsWith(prefix) ||
        !name.endsWith(extension))
        return std::nullopt;
    const QStringView stamp = QStringView(name).mid(prefix.size(), stampLength);
    // toInt alone would accept a sign, as in "+201".
    if (!allDigits(stamp))
        return std::nullopt;
    const int year = stamp.first(4).toInt();
    const int month = stamp.sliced(4).toInt();
    if (month < 1 || month > 12)
        return std::nullopt;
    return year * 12 + month - 1;
}
