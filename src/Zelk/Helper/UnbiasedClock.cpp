/*
 * Pairs one wall-clock reading with one monotonic reading and derives later times from the
 * monotonic clock alone. The pair and the optional test sources live in one static state behind a
 * mutex. Now() calls the sources while it holds that mutex, so a source must not call back into
 * Now() or the test setters.
 */
#include "Zelk/Helper/UnbiasedClock.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace Zelk::Helper {
namespace {

struct ClockState {
    std::mutex Mutex;
    UnbiasedClock::TickSource Wall;
    UnbiasedClock::TickSource Monotonic;
    std::optional<std::int64_t> BaseWall;
    std::int64_t BaseMonotonic = 0;
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

std::int64_t UnbiasedClock::PlatformLocalTicks() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    const std::int64_t utcTicks = DateTime::UnixEpochTicks +
                                  static_cast<std::int64_t>(now.tv_sec) * TimeSpan::TicksPerSecond + now.tv_nsec / 100;
    // The offset is in seconds east of UTC and includes daylight saving time as it applies at this
    // moment.
    return utcTicks + static_cast<std::int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

std::int64_t UnbiasedClock::PlatformMonotonicTicks() {
    timespec now{};
#ifdef CLOCK_BOOTTIME
    clock_gettime(CLOCK_BOOTTIME, &now);
#else
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    return static_cast<std::int64_t>(now.tv_sec) * TimeSpan::TicksPerSecond + now.tv_nsec / 100;
}

DateTime UnbiasedClock::Now() {
    ClockState& state = State();
    std::lock_guard lock(state.Mutex);
    const std::int64_t monotonic = state.Monotonic ? state.Monotonic() : PlatformMonotonicTicks();
    if (!state.BaseWall) {
        state.BaseWall = state.Wall ? state.Wall() : PlatformLocalTicks();
        state.BaseMonotonic = monotonic;
    }
    // With a base of 12:00:00 taken at monotonic second 50, a reading at second 80 gives 12:00:30.
    // A later change of time zone or daylight saving does not show either.
    return DateTime::FromTicks(*state.BaseWall + (monotonic - state.BaseMonotonic));
}

void UnbiasedClock::SetSourcesForTests(TickSource localWallTicks, TickSource monotonicTicks) {
    ClockState& state = State();
    std::lock_guard lock(state.Mutex);
    state.Wall = std::move(localWallTicks);
    state.Monotonic = std::move(monotonicTicks);
    // Forces the next Now() to take both base readings again, so that readings of old and new
    // sources are never mixed.
    state.BaseWall.reset();
}

void UnbiasedClock::ResetForTests() { SetSourcesForTests(nullptr, nullptr); }

}  // namespace Zelk::Helper
