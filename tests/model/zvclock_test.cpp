#include "shared/model/zvclock.h"
#include "tests/support/zonesetting.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

std::int64_t utcMsecs(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc())
        .toMSecsSinceEpoch();
}

// The conversion every program used before: the zone is asked at each call.
ZvDateTime reference(std::int64_t utc) {
    return fromQDateTime(QDateTime::fromMSecsSinceEpoch(utc, Qt::LocalTime));
}

} // namespace

TEST(ZvClock, FixedTimeAndRelease) {
    const double before = zvclock::now();
    zvclock::setFixed(42066.5);
    EXPECT_EQ(zvclock::now(), 42066.5);
    zvclock::release();
    EXPECT_GE(zvclock::now(), before);
}

TEST(ZvClock, NowIsTheLocalTimeOfTheSystemClock) {
    for (int i = 0; i < 1000; ++i) {
        const ZvDateTime before = fromQDateTime(QDateTime::currentDateTime());
        const ZvDateTime now = zvclock::now();
        const ZvDateTime after = fromQDateTime(QDateTime::currentDateTime());
        ASSERT_LE(before, now) << i;
        ASSERT_LE(now, after) << i;
    }
}

TEST(ZvClock, KeptOffsetChangesWithTheZoneOffset) {
    struct Case {
        const char* zone;
        std::int64_t change; // first millisecond of the new offset, UTC
        DateTimeFields lastBefore;
        DateTimeFields firstAfter;
    };
    const Case cases[] = {
        {"Europe/Berlin",
         utcMsecs(2026, 3, 29, 1, 0),
         {2026, 3, 29, 1, 59, 59, 999},
         {2026, 3, 29, 3, 0, 0, 0}},
        {"Europe/Berlin",
         utcMsecs(2026, 10, 25, 1, 0),
         {2026, 10, 25, 2, 59, 59, 999},
         {2026, 10, 25, 2, 0, 0, 0}},
        // Off the whole and half hours: a minute past local midnight.
        {"America/St_Johns",
         utcMsecs(2010, 3, 14, 3, 31),
         {2010, 3, 14, 0, 0, 59, 999},
         {2010, 3, 14, 1, 1, 0, 0}},
        {"America/St_Johns",
         utcMsecs(2010, 11, 7, 2, 31),
         {2010, 11, 7, 0, 0, 59, 999},
         {2010, 11, 6, 23, 1, 0, 0}},
    };
    constexpr std::int64_t reach = 3 * 60'000;
    // About eight instants a minute, so most of them meet the offset kept for their minute.
    constexpr std::int64_t step = 7'919;
    for (const Case& c : cases) {
        const ZoneSetting zone(c.zone);
        if (QDateTime::fromMSecsSinceEpoch(c.change, Qt::LocalTime).offsetFromUtc() ==
            QDateTime::fromMSecsSinceEpoch(c.change - 1, Qt::LocalTime).offsetFromUtc())
            GTEST_SKIP() << "no zone data (tzdata) for " << c.zone;
        EXPECT_EQ(decodeDateTime(zvclock::localTimeAt(c.change - 1)), c.lastBefore) << c.zone;
        EXPECT_EQ(decodeDateTime(zvclock::localTimeAt(c.change)), c.firstAfter) << c.zone;
        // Forward as the clock runs, then backward as when it is set back.
        for (std::int64_t t = c.change - reach; t <= c.change + reach; t += step)
            ASSERT_EQ(zvclock::localTimeAt(t), reference(t)) << c.zone << " forward at " << t;
        for (std::int64_t t = c.change + reach; t >= c.change - reach; t -= step)
            ASSERT_EQ(zvclock::localTimeAt(t), reference(t)) << c.zone << " backward at " << t;
    }
}
