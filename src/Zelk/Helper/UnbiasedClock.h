#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "Zelk/Helper/DateTime.h"

namespace Zelk::Helper {

/// The local date and time corrected for changes of the device clock.
///
/// At its first use in a run the clock reads the wall clock once (local time) and a monotonic
/// clock that keeps counting while the device sleeps (CLOCK_BOOTTIME on Linux and Android). From
/// then on Now() is that first local time plus the monotonic time elapsed since, so a user who
/// sets the system clock forward or back while the game runs changes no span measured with it.
///
/// Across runs only the wall clock exists: the first reading of each run is the device's local
/// time as it then stands, so a span between a moment stored in one run and Now() in a later run
/// still follows whatever the user did to the clock in between.
class UnbiasedClock {
public:
    UnbiasedClock() = delete;

    /// The corrected local date and time (100-nanosecond ticks).
    static DateTime Now();

    /// Sources for tests: the wall clock as local ticks and the monotonic clock in ticks.
    using TickSource = std::function<std::int64_t()>;
    static void SetSourcesForTests(TickSource localWallTicks, TickSource monotonicTicks);
    /// Back to the platform's clocks, with a fresh first reading.
    static void ResetForTests();

    /// The platform's readings (local wall time as DateTime ticks; monotonic ticks).
    static std::int64_t PlatformLocalTicks();
    static std::int64_t PlatformMonotonicTicks();
};

}  // namespace Zelk::Helper
