/*
 * Converts between calendar fields and one count of 100-nanosecond ticks, and does range-checked
 * arithmetic on that count. The public constructor validates the fields and sums whole days and
 * time of day. CivilDate reverses the day part, while the time accessors use division and
 * remainder. Both directions share the cumulative month tables. The private tick constructor
 * checks nothing, so FromTicks and the operators test the range before they call it.
 */
#include "Zelk/Helper/DateTime.h"

#include <cstdio>
#include <stdexcept>

namespace Zelk::Helper {

namespace {

// Entry m holds the days before month m + 1 and entry 12 the whole year, so table[m] - table[m -
// 1] is the length of month m: 59 - 31 = 28 for February.
constexpr int DaysBeforeMonthCommon[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int DaysBeforeMonthLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

// A full cycle has 97 leap days (400 * 365 + 97). The 100-year figure counts 24, leaving out the
// extra day that a year divisible by 400 brings, and the 4-year figure counts 1.
constexpr std::int64_t DaysPer400Years = 146'097;
constexpr std::int64_t DaysPer100Years = 36'524;
constexpr std::int64_t DaysPer4Years = 1'461;
constexpr std::int64_t DaysPerYear = 365;

void RequireRange(const char* field, std::int64_t value, std::int64_t min, std::int64_t max) {
    if (value < min || value > max) {
        throw std::out_of_range("DateTime: " + std::string(field) + " " + std::to_string(value) +
                                " is outside " + std::to_string(min) + " to " + std::to_string(max));
    }
}

std::int64_t DaysBeforeYear(int year) {
    const std::int64_t y = year - 1;
    // Adds one leap day for each earlier year divisible by 4, less the centuries, plus every
    // fourth century. For 1970, y is 1969 and the sum is 718685 + 492 - 19 + 4 = 719162, the day
    // count in UnixEpochTicks.
    return y * DaysPerYear + y / 4 - y / 100 + y / 400;
}

}  // namespace

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    RequireRange("year", year, MinYear, MaxYear);
    RequireRange("month", month, 1, 12);
    const int* table = IsLeapYear(year) ? DaysBeforeMonthLeap : DaysBeforeMonthCommon;
    return table[month] - table[month - 1];
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // Also rejects a bad year or month, which keeps the table lookup below within bounds.
    const int daysInMonth = DaysInMonth(year, month);
    if (day < 1 || day > daysInMonth) {
        throw std::out_of_range("DateTime: day " + std::to_string(day) + " does not exist in month " +
                                std::to_string(month) + " of year " + std::to_string(year) + " (1 to " +
                                std::to_string(daysInMonth) + ")");
    }
    RequireRange("hour", hour, 0, 23);
    RequireRange("minute", minute, 0, 59);
    RequireRange("second", second, 0, 59);
    RequireRange("millisecond", millisecond, 0, 999);
    const int* table = IsLeapYear(year) ? DaysBeforeMonthLeap : DaysBeforeMonthCommon;
    const std::int64_t days = DaysBeforeYear(year) + table[month - 1] + (day - 1);
    // The tick constants are 64-bit, so each product is too; a single hour in ticks already
    // exceeds a 32-bit int.
    ticks = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
            second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::FromTicks(std::int64_t ticks) {
    RequireRange("tick count", ticks, 0, MaxTicks);
    return DateTime(ticks, 0);
}

// Peels off cycles of 400, 100, 4 and 1 years, leaving n as the zero-based day of the year. For 31
// December 2000 the day number is 730484: y400 is 4 with 146096 left, y100 comes to 4 and is cut
// to 3 with 36524 left, y4 is 24 with 1460 left, and y1 is cut from 4 to 3 with 365 left. That
// gives year 2000 and, from the leap table, month 12 and day 365 - 335 + 1 = 31.
DateTime::Civil DateTime::CivilDate() const {
    std::int64_t n = ticks / TimeSpan::TicksPerDay;
    const std::int64_t y400 = n / DaysPer400Years;
    n -= y400 * DaysPer400Years;
    std::int64_t y100 = n / DaysPer100Years;
    if (y100 == 4) {
        y100 = 3;  // the last day of a 400-year cycle
    }
    n -= y100 * DaysPer100Years;
    const std::int64_t y4 = n / DaysPer4Years;
    n -= y4 * DaysPer4Years;
    std::int64_t y1 = n / DaysPerYear;
    if (y1 == 4) {
        y1 = 3;  // the last day of a leap year
    }
    n -= y1 * DaysPerYear;
    const int year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int* table = IsLeapYear(year) ? DaysBeforeMonthLeap : DaysBeforeMonthCommon;
    int month = 1;
    // Ends by month 12 at the latest, since n is below the year's length in table[12].
    while (n >= table[month]) {
        ++month;
    }
    return Civil{year, month, static_cast<int>(n - table[month - 1]) + 1};
}

int DateTime::Year() const { return CivilDate().Year; }
int DateTime::Month() const { return CivilDate().Month; }
int DateTime::Day() const { return CivilDate().Day; }
int DateTime::Hour() const { return static_cast<int>(ticks / TimeSpan::TicksPerHour % 24); }
int DateTime::Minute() const { return static_cast<int>(ticks / TimeSpan::TicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(ticks / TimeSpan::TicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(ticks / TimeSpan::TicksPerMillisecond % 1000); }
int DateTime::SubsecondTicks() const { return static_cast<int>(ticks % TimeSpan::TicksPerSecond); }

DateTime DateTime::operator+(TimeSpan span) const {
    // Checked before adding so that a huge span cannot overflow the tick count.
    if ((span.Ticks() > 0 && span.Ticks() > MaxTicks - ticks) || (span.Ticks() < 0 && span.Ticks() < -ticks)) {
        throw std::out_of_range("DateTime: adding " + std::to_string(span.Ticks()) + " ticks to " + ToString() +
                                " leaves years 1 to 9999");
    }
    return DateTime(ticks + span.Ticks(), 0);
}

DateTime DateTime::operator-(TimeSpan span) const {
    // The most negative value has no positive counterpart in 64 bits, so negating it below would
    // overflow.
    if (span.Ticks() == INT64_MIN) {
        throw std::out_of_range("DateTime: subtracting the most negative span leaves years 1 to 9999");
    }
    return *this + TimeSpan(-span.Ticks());
}

std::string DateTime::ToString() const {
    const Civil c = CivilDate();
    char text[48];
    const int fraction = SubsecondTicks();
    if (fraction == 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.Year, c.Month, c.Day, Hour(), Minute(),
                      Second());
    } else {
        // The fraction counts ticks, so it is padded to seven digits: 5 milliseconds are 50000
        // ticks and print as .0050000.
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%07d", c.Year, c.Month, c.Day, Hour(),
                      Minute(), Second(), fraction);
    }
    return text;
}

}  // namespace Zelk::Helper
