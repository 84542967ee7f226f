#include "Zelk/Helper/UnbiasedClock.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace Zelk::Helper {
namespace {

struct ClockState {
    std::mutex mutex;
    UnbiasedClock::TickSource wall;
    UnbiasedClock::TickSource monotonic;
    std::optional<std::int64_t> baseWall;
    std::int64_t baseMonotonic = 0;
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
    std::lock_guard lock(state.mutex);
    const std::int64_t monotonic = state.monotonic ? state.monotonic() : PlatformMonotonicTicks();
    if (!state.baseWall) {
        state.baseWall = state.wall ? state.wall() : PlatformLocalTicks();
        state.baseMonotonic = monotonic;
    }
    return DateTime::FromTicks(*state.baseWall + (monotonic - state.baseMonotonic));
}

void UnbiasedClock::SetSourcesForTests(TickSource localWallTicks, TickSource monotonicTicks) {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.wall = std::move(localWallTicks);
    state.monotonic = std::move(monotonicTicks);
    state.baseWall.reset();
}

void UnbiasedClock::ResetForTests() { SetSourcesForTests(nullptr, nullptr); }

}  // namespace Zelk::Helper
