#pragma once

#include <cstdint>
#include <string>

namespace Zelk::Helper {

/// A length of time in 100-nanosecond ticks, signed (a span to a moment in the future is negative).
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks(ticks) {}

    /// Whole seconds; fractions go in FromTicks.
    static constexpr TimeSpan FromSeconds(std::int64_t seconds) { return TimeSpan(seconds * TicksPerSecond); }

    constexpr std::int64_t Ticks() const { return ticks; }
    /// Ticks divided by ten million, with fractions.
    constexpr double TotalSeconds() const { return static_cast<double>(ticks) / static_cast<double>(TicksPerSecond); }

    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks + b.ticks); }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks - b.ticks); }

private:
    std::int64_t ticks = 0;
};

/// A calendar date and time of day in the proleptic Gregorian calendar, counted in 100-nanosecond
/// ticks since 1 January of year 1, 00:00:00, for years 1 to 9999. It carries no time zone and no
/// date kind: whoever makes one decides whether it is local or universal time.
///
/// Every way of making one checks its fields, so an impossible date (a month of 13, 30 February,
/// 29 February of a common year, an hour of 24) never exists as a value: the constructors and the
/// arithmetic throw std::out_of_range naming the field and its allowed range.
class DateTime {
public:
    static constexpr int MinYear = 1;
    static constexpr int MaxYear = 9999;
    /// The last tick of 31 December 9999.
    static constexpr std::int64_t MaxTicks = 3'652'059LL * TimeSpan::TicksPerDay - 1;
    /// 1 January 1970 00:00:00, the start of the Unix clock.
    static constexpr std::int64_t UnixEpochTicks = 719'162LL * TimeSpan::TicksPerDay;

    /// 1 January of year 1, 00:00:00.
    constexpr DateTime() = default;
    /// Throws std::out_of_range unless every field lies in its range and the day exists in that
    /// month of that year (milliseconds 0 to 999).
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    /// Throws std::out_of_range for a tick count outside 0 to MaxTicks.
    static DateTime FromTicks(std::int64_t ticks);

    static bool IsLeapYear(int year);
    /// Throws std::out_of_range for a year or month outside its range.
    static int DaysInMonth(int year, int month);

    constexpr std::int64_t Ticks() const { return ticks; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    /// Ticks past the last whole second (0 to 9 999 999).
    int SubsecondTicks() const;

    /// Throws std::out_of_range when the result leaves years 1 to 9999.
    DateTime operator+(TimeSpan span) const;
    DateTime operator-(TimeSpan span) const;
    TimeSpan operator-(DateTime other) const { return TimeSpan(ticks - other.ticks); }

    friend constexpr auto operator<=>(DateTime, DateTime) = default;

    /// "yyyy-mm-dd hh:mm:ss" with the fraction of a second after a point when there is one; for
    /// logs and test messages, not a stored format.
    std::string ToString() const;

private:
    struct Civil {
        int Year;
        int Month;
        int Day;
    };
    constexpr explicit DateTime(std::int64_t ticks, int) : ticks(ticks) {}
    Civil CivilDate() const;

    std::int64_t ticks = 0;
};

}  // namespace Zelk::Helper
