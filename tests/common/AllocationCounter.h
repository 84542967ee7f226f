#pragma once

#include <cstdint>

namespace TestSupport {

/// Counts the heap allocations made on any thread while it is alive: every malloc, calloc and
/// realloc that asks for memory, and so every operator new and every allocation SDL makes. Only
/// the test programs that link mb_test_allocation_counter can use it. Counters nest: each sees
/// what was allocated during its own life.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    /// Allocations since this counter began (or since the last Restart).
    std::uint64_t Count() const;
    void Restart();

    /// False when the allocation hook could not be installed (a counter then always reads 0).
    static bool Available();

private:
    std::uint64_t start;
};

}  // namespace TestSupport
