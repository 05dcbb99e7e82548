#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>

// Every time the plant stores is a double: days since 30 December 1899 in the PC's local time,
// with the time of day as the fraction. Programs convert only here, and every conversion rounds
// to whole milliseconds so that a stamp of 14:59:59.999 can never drift into the next hour.
using ZvDateTime = double;

struct DateTimeFields {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;

    friend bool operator==(const DateTimeFields&, const DateTimeFields&) = default;
};

constexpr std::int64_t msecsPerDay = 86'400'000;

DateTimeFields decodeDateTime(ZvDateTime value);

// Number of the calendar hour a time falls in, counted from the first hour of the epoch day (the
// hours of 29 December 1899 are -24 to -1). Rounded to whole milliseconds like decodeDateTime, so
// two times share year, month, day and hour exactly when their numbers are equal.
std::int64_t hourNumber(ZvDateTime value);

// Nothing when the fields do not form a valid date and time of day.
std::optional<ZvDateTime> encodeDateTime(const DateTimeFields& fields);

// The stored value of a local wall-clock time given as milliseconds since 1 January 1970, 00:00 of
// that same wall clock. Equal to what the date and time fields encode; the clock takes this way
// since it needs no calendar.
ZvDateTime fromLocalMsecsSinceEpoch(std::int64_t msecs);

QDateTime toQDateTime(ZvDateTime value);
ZvDateTime fromQDateTime(const QDateTime& value);
