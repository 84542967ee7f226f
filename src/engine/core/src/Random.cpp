#include "engine/core/Random.h"

#include <cstdint>
#include <limits>
#include <mutex>
#include <random>

namespace Engine {
namespace {

struct RandomState {
    std::mutex Mutex;
    // std::mt19937 is fully specified by the standard, unlike the distributions; Range below does
    // its own reduction so a seed gives the same draws everywhere.
    std::mt19937 Engine{std::random_device{}()};
};

RandomState& State() {
    static RandomState state;
    return state;
}

// A draw with the generator held by the caller.
int DrawLocked(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Two ints are less than 2^32 apart, so the reduction fits 32 bits (a 64-bit division costs
    // several times as much, and a burst of particles draws dozens of times a frame).
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Rejection sampling: drop the top 2^32 % span values, which would make the lower results
    // more likely. (0 - span) % span is 2^32 % span in 32-bit arithmetic.
    const std::uint32_t dropped = (0u - span) % span;
    const std::uint32_t highest = std::numeric_limits<std::uint32_t>::max() - dropped;
    std::uint32_t draw;
    do {
        draw = static_cast<std::uint32_t>(State().Engine());
    } while (draw > highest);
    return static_cast<int>(static_cast<std::int64_t>(min) + draw % span);
}

}  // namespace

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    std::lock_guard lock(State().Mutex);
    return DrawLocked(min, max);
}

Random::Batch::Batch() : lock(State().Mutex) {}

int Random::Batch::Range(int min, int max) { return DrawLocked(min, max); }

void Random::Seed(std::uint32_t seed) {
    std::lock_guard lock(State().Mutex);
    State().Engine.seed(seed);
}

}  // namespace Engine
