/*
 * Tests a calendar date stored as a count of 100-nanosecond ticks from the start of year 1, and
 * the spans added to it. Most checks go both ways: fields are turned into ticks and ticks back
 * into fields. The rest cover the limits at years 1 and 9999, where constructors, FromTicks and
 * arithmetic must throw rather than wrap, and the text form.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "Zelk/Helper/DateTime.h"

using Zelk::Helper::DateTime;
using Zelk::Helper::TimeSpan;

TEST(DateTime, DefaultIsTheFirstTickOfYearOne) {
    const DateTime d;
    EXPECT_EQ(d.Ticks(), 0);
    EXPECT_EQ(d.ToString(), "0001-01-01 00:00:00");
}

TEST(DateTime, FieldsReadBackAsBuilt) {
    struct Case {
        int Year, Month, Day, Hour, Minute, Second, Millisecond;
    };
    // The rows favour edges: the first and last years, a leap day in 2000, the last day of a leap
    // year, and dates around the missing leap days of 1900 and 2100.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0},          {1970, 1, 1, 0, 0, 0, 0},     {2000, 2, 29, 12, 30, 45, 500},
        {2021, 3, 5, 14, 7, 9, 0},      {1900, 2, 28, 23, 59, 59, 999}, {2400, 12, 31, 1, 2, 3, 4},
        {9999, 12, 31, 23, 59, 59, 999}, {2004, 12, 31, 0, 0, 0, 0},  {2100, 3, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DateTime d(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Millisecond);
        SCOPED_TRACE(d.ToString());
        EXPECT_EQ(d.Year(), c.Year);
        EXPECT_EQ(d.Month(), c.Month);
        EXPECT_EQ(d.Day(), c.Day);
        EXPECT_EQ(d.Hour(), c.Hour);
        EXPECT_EQ(d.Minute(), c.Minute);
        EXPECT_EQ(d.Second(), c.Second);
        EXPECT_EQ(d.Millisecond(), c.Millisecond);
        // Rebuilding from the ticks must give an equal value, so no field is lost in the count.
        EXPECT_EQ(DateTime::FromTicks(d.Ticks()), d);
    }
}

TEST(DateTime, TicksCountFromYearOneInHundredNanoseconds) {
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // 719,162 days lie between the two dates, and each has 864,000,000,000 ticks.
    EXPECT_EQ(DateTime::UnixEpochTicks, 621'355'968'000'000'000LL);
    EXPECT_EQ(DateTime(1, 1, 2).Ticks(), TimeSpan::TicksPerDay);
    EXPECT_EQ(DateTime(1, 1, 1, 0, 0, 1).Ticks(), 10'000'000);
    // One millisecond is 10,000 ticks, so the last millisecond begins 9,999 ticks before the
    // greatest value.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks() + 9'999, DateTime::MaxTicks);
}

TEST(DateTime, EveryDayOfFourHundredYearsRoundTrips) {
    // One full Gregorian cycle covers every leap rule; walking it day by day catches off-by-one
    // errors at the ends of months, leap days and century years.
    int year = 1600, month = 1, day = 1;
    std::int64_t expected = DateTime(1600, 1, 1).Ticks();
    // 400 years of 365 days plus 97 leap days make 146,097.
    for (int n = 0; n < 146'097; ++n) {
        const DateTime d = DateTime::FromTicks(expected);
        // ASSERT stops at the first wrong day; EXPECT could report every later day as well.
        ASSERT_EQ(d.Year(), year);
        ASSERT_EQ(d.Month(), month);
        ASSERT_EQ(d.Day(), day);
        ASSERT_EQ(DateTime(year, month, day).Ticks(), expected);
        expected += TimeSpan::TicksPerDay;
        // The test keeps its own calendar and relies on DaysInMonth for month ends, so that
        // function is checked against the tick conversion here too.
        if (++day > DateTime::DaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    // Ending on the year 2000 confirms that the walk covered exactly the whole cycle.
    EXPECT_EQ(year, 2000);
}

TEST(DateTime, LeapYearsFollowTheGregorianRules) {
    // 2000 is divisible by 400 and so a leap year; 1900 is divisible by 100 but not by 400 and is
    // not.
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_TRUE(DateTime::IsLeapYear(2024));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_FALSE(DateTime::IsLeapYear(2023));
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2021, 4), 30);
    EXPECT_EQ(DateTime::DaysInMonth(2021, 12), 31);
}

TEST(DateTime, RefusesImpossibleDates) {
    struct Case {
        int Year, Month, Day, Hour, Minute, Second, Millisecond;
        const char* Field;
    };
    // Each row has a single bad field, and the last column is the word expected in the error. Days
    // are judged by month and year: 29 February fails in 2021 and in 1900.
    const Case cases[] = {
        {0, 1, 1, 0, 0, 0, 0, "year"},       {10000, 1, 1, 0, 0, 0, 0, "year"},  {-5, 1, 1, 0, 0, 0, 0, "year"},
        {2021, 0, 1, 0, 0, 0, 0, "month"},   {2021, 13, 1, 0, 0, 0, 0, "month"}, {2021, 1, 0, 0, 0, 0, 0, "day"},
        {2021, 2, 30, 0, 0, 0, 0, "day"},    {2021, 2, 29, 0, 0, 0, 0, "day"},   {1900, 2, 29, 0, 0, 0, 0, "day"},
        {2021, 4, 31, 0, 0, 0, 0, "day"},    {2021, 1, 32, 0, 0, 0, 0, "day"},   {2021, 1, 1, 24, 0, 0, 0, "hour"},
        {2021, 1, 1, -1, 0, 0, 0, "hour"},   {2021, 1, 1, 0, 60, 0, 0, "minute"}, {2021, 1, 1, 0, 0, 60, 0, "second"},
        {2021, 1, 1, 0, 0, -1, 0, "second"}, {2021, 1, 1, 0, 0, 0, 1000, "millisecond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day) + " " +
                     std::to_string(c.Hour) + ":" + std::to_string(c.Minute) + ":" + std::to_string(c.Second));
        try {
            DateTime(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Millisecond);
            // Reached only if the constructor did not throw; an exception of another type would
            // escape the catch and fail the test as well.
            ADD_FAILURE() << "accepted an impossible date";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(c.Field), std::string::npos) << e.what();
        }
    }
}

TEST(DateTime, RefusesTickCountsOutsideTheYears) {
    EXPECT_THROW(DateTime::FromTicks(-1), std::out_of_range);
    // The greatest tick count itself is valid, as the next check shows; one more is refused.
    EXPECT_THROW(DateTime::FromTicks(DateTime::MaxTicks + 1), std::out_of_range);
    EXPECT_EQ(DateTime::FromTicks(DateTime::MaxTicks).Year(), 9999);
}

TEST(DateTime, ArithmeticWithSpans) {
    const DateTime start(2021, 12, 31, 23, 59, 59);
    // One second carries through every field, from 31 December 23:59:59 to midnight on 1 January.
    const DateTime next = start + TimeSpan::FromSeconds(1);
    EXPECT_EQ(next, DateTime(2022, 1, 1));
    EXPECT_EQ((next - start).Ticks(), TimeSpan::TicksPerSecond);
    // Spans are signed, so subtracting a later date gives a negative one.
    EXPECT_EQ((start - next).TotalSeconds(), -1.0);
    EXPECT_EQ(next - TimeSpan::FromSeconds(1), start);
    EXPECT_LT(start, next);
    EXPECT_DOUBLE_EQ(TimeSpan(15'000'000).TotalSeconds(), 1.5);
}

TEST(DateTime, ArithmeticRefusesToLeaveTheYears) {
    EXPECT_THROW(DateTime() - TimeSpan(1), std::out_of_range);
    EXPECT_THROW(DateTime::FromTicks(DateTime::MaxTicks) + TimeSpan(1), std::out_of_range);
    // The sum would not fit in 64 bits, so the range has to be tested without first doing the
    // addition.
    EXPECT_THROW(DateTime(2021, 1, 1) + TimeSpan(INT64_MAX), std::out_of_range);
    // INT64_MIN has no positive counterpart, so subtraction cannot be done by negating the span
    // and adding it.
    EXPECT_THROW(DateTime(2021, 1, 1) - TimeSpan(INT64_MIN), std::out_of_range);
    // Going from the last tick all the way back to zero is allowed, since both ends are valid.
    EXPECT_EQ(DateTime::FromTicks(DateTime::MaxTicks) - TimeSpan(DateTime::MaxTicks), DateTime());
}

TEST(DateTime, ToStringShowsAFractionOnlyWhenThereIsOne) {
    EXPECT_EQ(DateTime(2021, 3, 5, 14, 7, 9).ToString(), "2021-03-05 14:07:09");
    // Five ticks are 500 nanoseconds, shown with seven decimals because one tick is the seventh
    // decimal place of a second.
    EXPECT_EQ((DateTime(2021, 3, 5, 14, 7, 9) + TimeSpan(5)).ToString(), "2021-03-05 14:07:09.0000005");
    EXPECT_EQ((DateTime(2021, 3, 5) + TimeSpan(5)).SubsecondTicks(), 5);
}
