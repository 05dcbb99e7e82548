/*
 * Pins down the day-count number behind ZvDateTime: whole days from 30 December 1899, with the
 * time of day in the fraction. Tables of known values go through decodeDateTime and encodeDateTime
 * in both directions, loops check that a round trip loses no millisecond, and hourNumber is held
 * to the hour that decoding shows. Encoding returns an optional, which stays empty for fields that
 * form no real date or time.
 */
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
        // Runs from second 58.000 to 59.999 of minute 59, so each pass ends one millisecond before
        // the next hour; for hour 23 that is the last millisecond of 2026.
        for (int ms = 0; ms < 2000; ++ms) {
            const DateTimeFields fields{2026, 12, 31, hour, 59, 58 + ms / 1000, ms % 1000};
            EXPECT_EQ(decodeDateTime(encodeDateTime(fields).value()), fields);
        }
    }
}

TEST(ZvDateTime, HourNumberCountsCalendarHoursAfterRoundingToMilliseconds) {
    const double fifteen = encodeDateTime({2015, 3, 3, 15, 0, 0, 0}).value();
    const int64_t fifteenNumber = 42066 * 24 + 15;
    struct Case {
        const char* what;
        double value;
        int64_t number;
    };
    // Below zero the day part counts backwards while the fraction still counts forwards: -1.25 is
    // day -1 at 06:00, so -1 x 24 + 6 = -18. With -0.25 the day is 0 and the hour 6, the same hour
    // that 0.25 names.
    const Case cases[] = {
        {"epoch", 0.0, 0},
        {"15:00", fifteen, fifteenNumber},
        {"14:59:59.999", encodeDateTime({2015, 3, 3, 14, 59, 59, 999}).value(), fifteenNumber - 1},
        {"0.4 ms before 15:00 rounds up", fifteen - 0.4 / msecsPerDay, fifteenNumber},
        {"0.6 ms before 15:00 rounds down", fifteen - 0.6 / msecsPerDay, fifteenNumber - 1},
        {"29 Dec 1899 06:00", -1.25, -18},
        {"29 Dec 1899 00:00", -1.0, -24},
        {"29 Dec 1899 23:59:59.999", encodeDateTime({1899, 12, 29, 23, 59, 59, 999}).value(), -1},
        {"30 Dec 1899 06:00 written below zero", -0.25, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hourNumber(c.value), c.number) << c.what;
        const DateTimeFields f = decodeDateTime(c.value);
        EXPECT_EQ(hourNumber(encodeDateTime({f.year, f.month, f.day, f.hour, 0, 0, 0}).value()),
                  c.number)
            << c.what << ": the start of the decoded hour has the same number";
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
