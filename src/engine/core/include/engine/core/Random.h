#pragma once

#include <cstdint>

namespace Engine {

/// The shared random generator every random choice of the game draws from. Only the runner
/// (--seed) and tests seed it; unseeded it starts from the system's entropy source. A seeded
/// sequence is the same on every machine and standard library.
class Random {
public:
    /// A uniform integer in [min, max); min itself when the range is empty (max <= min).
    static int Range(int min, int max);
    static void Seed(std::uint32_t seed);
};

}  // namespace Engine
