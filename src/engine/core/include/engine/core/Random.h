#pragma once

#include <cstdint>
#include <mutex>

namespace Engine {

/// The shared random generator every random choice of the game draws from. Only the runner
/// (--seed) and tests seed it; unseeded it starts from the system's entropy source. A seeded
/// sequence is the same on every machine and standard library.
class Random {
public:
    /// A uniform integer in [min, max); min itself when the range is empty (max <= min).
    static int Range(int min, int max);
    static void Seed(std::uint32_t seed);

    /// Many draws under one hold of the generator, for a burst of them (a particle effect's
    /// emission): the same draws, in the same order, as that many calls of Range. Other threads
    /// wait while it lives.
    class Batch {
    public:
        Batch();
        int Range(int min, int max);

    private:
        std::unique_lock<std::mutex> lock;
    };
};

}  // namespace Engine
