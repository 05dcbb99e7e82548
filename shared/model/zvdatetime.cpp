#include "shared/model/zvdatetime.h"

#include <cmath>
#include <cstdlib>

namespace {

// Julian day number of 30 December 1899, as a constant so that conversions work in static
// initialisers of other files too.
constexpr qint64 epochJulianDay = 2415019;
constexpr std::int64_t unixEpochDay = 25569; // 1 January 1970
constexpr std::int64_t msecsPerHour = 3'600'000;

struct DayAndTime {
    std::int64_t days;    // since the epoch
    std::int64_t msOfDay; // into that day
};

// Before the epoch the day counts down while the fraction still counts forward into that day:
// -1.25 is 29 December 1899, 06:00.
DayAndTime split(ZvDateTime value) {
    const auto total = static_cast<std::int64_t>(std::llround(std::fabs(value) * msecsPerDay));
    return {value < 0 ? -(total / msecsPerDay) : total / msecsPerDay, total % msecsPerDay};
}

// The mirror of split: before the epoch the time of day is taken away from the day.
ZvDateTime compose(std::int64_t days, std::int64_t msOfDay) {
    const double time = static_cast<double>(msOfDay) / msecsPerDay;
    return days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
}

} // namespace

std::int64_t hourNumber(ZvDateTime value) {
    const auto [days, msOfDay] = split(value);
    return days * 24 + msOfDay / msecsPerHour;
}

DateTimeFields decodeDateTime(ZvDateTime value) {
    const auto [days, msOfDay] = split(value);
    const QDate date = QDate::fromJulianDay(epochJulianDay + days);
    DateTimeFields fields;
    fields.year = date.year();
    fields.month = date.month();
    fields.day = date.day();
    fields.hour = static_cast<int>(msOfDay / msecsPerHour);
    fields.minute = static_cast<int>(msOfDay / 60'000 % 60);
    fields.second = static_cast<int>(msOfDay / 1000 % 60);
    fields.msec = static_cast<int>(msOfDay % 1000);
    return fields;
}

std::optional<ZvDateTime> encodeDateTime(const DateTimeFields& f) {
    const QDate date(f.year, f.month, f.day);
    if (!date.isValid() || f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 ||
        f.second < 0 || f.second > 59 || f.msec < 0 || f.msec > 999)
        return std::nullopt;
    return compose(date.toJulianDay() - epochJulianDay,
                   ((f.hour * 60 + f.minute) * 60 + f.second) * 1000 + f.msec);
}

ZvDateTime fromLocalMsecsSinceEpoch(std::int64_t msecs) {
    std::int64_t days = msecs / msecsPerDay;
    std::int64_t msOfDay = msecs % msecsPerDay;
    if (msOfDay < 0) {
        msOfDay += msecsPerDay;
        --days;
    }
    return compose(unixEpochDay + days, msOfDay);
}

QDateTime toQDateTime(ZvDateTime value) {
    const DateTimeFields f = decodeDateTime(value);
    return QDateTime(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second, f.msec));
}

ZvDateTime fromQDateTime(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return encodeDateTime({date.year(), date.month(), date.day(), time.hour(), time.minute(),
                           time.second(), time.msec()})
        .value_or(0.0);
}
