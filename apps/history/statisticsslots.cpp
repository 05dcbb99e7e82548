/*
 * Turns a time into five histogram slots, a group's first slot plus a calendar number for each, or
 * into nothing when the calendar cannot hold it.
 */
#include "apps/history/statisticsslots.h"

#include "apps/history/statisticsresults.h"

#include <QDate>

#include <cmath>

namespace {

// Far beyond any plant's history but well inside what the date conversion handles exactly.
constexpr double latestDate = 2958466.0;   // 1 January 10000
constexpr double earliestDate = -657434.0; // 1 January 100

} // namespace

std::optional<StatisticsSlots> statisticsslots(ZvDateTime time) {
    if (!std::isfinite(time) || time < earliestDate || time >= latestDate)
        return std::nullopt;
    const DateTimeFields f = decodeDateTime(time);
    const QDate date(f.year, f.month, f.day);
    if (!date.isValid())
        return std::nullopt;
    using namespace statistics;
    // weekNumber is the ISO week, which can belong to the neighbouring year: 1 January 2021 gives
    // week 53 but day 1.
    return StatisticsSlots{hourSlot + f.hour, weekdaySlot + date.dayOfWeek(),
                           weekSlot + date.weekNumber(), monthSlot + f.month,
                           daySlot + date.dayOfYear()};
}

std::optional<StatisticsSlots> StatisticsSlotCache::slotsof(ZvDateTime time) {
    if (!std::isfinite(time) || time < earliestDate || time >= latestDate)
        return std::nullopt;
    const int64_t hour = hourNumber(time);
    if (hour != m_hour) {
        // A time without slots is remembered as well, so m_slots answers for m_hour either way.
        m_hour = hour;
        m_slots = statisticsslots(time);
    }
    return m_slots;
}
