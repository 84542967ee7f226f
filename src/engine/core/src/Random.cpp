#include "engine/core/Random.h"

#include <mutex>
#include <random>

namespace Engine {
namespace {

struct RandomState {
    std::mutex mutex;
    // std::mt19937 is fully specified by the standard, unlike the distributions; Range below does
    // its own reduction so a seed gives the same draws everywhere.
    std::mt19937 engine{std::random_device{}()};
};

RandomState& State() {
    static RandomState state;
    return state;
}

}  // namespace

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection sampling: drop the top values that would make the lower results more likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t draw;
    {
        std::lock_guard lock(State().mutex);
        do {
            draw = State().engine();
        } while (draw >= limit);
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw % span));
}

void Random::Seed(std::uint32_t seed) {
    std::lock_guard lock(State().mutex);
    State().engine.seed(seed);
}

}  // namespace Engine
