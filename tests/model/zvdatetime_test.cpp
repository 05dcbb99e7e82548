#include "shared/model/zvclock.h"
#include "shared/model/zvdatetime.h"

#include <gtest/gtest.h>

TEST(ZvDateTime, KnownValues) {
    struct Case {
        double value;
        DateTimeFields fields;
    };
    const Case cases[] = {
        {0.0, {1899, 12, 30, 0, 0, 0, 0}},      {1.5, {1899, 12, 31, 12, 0, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},    {42066.0, {2015, 3, 3, 0, 0, 0, 0}},
        {42066.625, {2015, 3, 3, 15, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeDateTime(c.value), c.fields) << c.value;
        EXPECT_DOUBLE_EQ(encodeDateTime(c.fields).value(), c.value) << c.value;
    }
}

TEST(ZvDateTime, LastMillisecondOfAnHourStaysInThatHour) {
    const DateTimeFields fields{2015, 3, 3, 14, 59, 59, 999};
    const double stamp = encodeDateTime(fields).value();
    EXPECT_EQ(decodeDateTime(stamp), fields);
    EXPECT_EQ(decodeDateTime(stamp).hour, 14);
    EXPECT_LT(stamp, encodeDateTime({2015, 3, 3, 15, 0, 0, 0}).value());
}

TEST(ZvDateTime, RoundTripsEveryMillisecondAroundMidnightAndHourBoundaries) {
    for (const int hour : {0, 14, 23}) {
        for (int ms = 0; ms < 2000; ++ms) {
            const DateTimeFields fields{2026, 12, 31, hour, 59, 58 + ms / 1000, ms % 1000};
            EXPECT_EQ(decodeDateTime(encodeDateTime(fields).value()), fields);
        }
    }
}

TEST(ZvDateTime, InvalidFieldsAreRefused) {
    const DateTimeFields cases[] = {
        {2015, 2, 29, 0, 0, 0, 0}, {2015, 13, 1, 0, 0, 0, 0}, {2015, 1, 1, 24, 0, 0, 0},
        {2015, 1, 1, 0, 60, 0, 0}, {2015, 1, 1, 0, 0, 60, 0}, {2015, 1, 1, 0, 0, 0, 1000},
        {2015, 1, 1, -1, 0, 0, 0},
    };
    for (const DateTimeFields& f : cases)
        EXPECT_FALSE(encodeDateTime(f).has_value()) << f.year << "-" << f.month << "-" << f.day;
}

TEST(ZvDateTime, QDateTimeRoundTrip) {
    const QDateTime moment(QDate(2016, 2, 29), QTime(23, 59, 59, 999));
    EXPECT_EQ(toQDateTime(fromQDateTime(moment)), moment);
}

TEST(ZvClock, FixedTimeAndRelease) {
    const double before = zvclock::now();
    zvclock::setFixed(42066.5);
    EXPECT_EQ(zvclock::now(), 42066.5);
    zvclock::release();
    EXPECT_GE(zvclock::now(), before);
}
