// Counts heap allocations for the allocation tests. Built into the test programs that count, not
// into every test program, because it takes over the process's allocation entry points.
//
// Under a sanitizer the sanitizer owns malloc, so the count comes from its allocation hook; in a
// plain build malloc, calloc and realloc are replaced by thin wrappers over the C library's own,
// which see every C++ allocation too (operator new allocates through malloc) and SDL's. Aligned
// allocations and free pass through untouched: they share the C library's heap.

#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<std::uint64_t> allocations{0};
std::atomic<int> counters{0};

inline void Note() {
    if (counters.load(std::memory_order_relaxed) > 0) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MB_COUNT_WITH_SANITIZER_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MB_COUNT_WITH_SANITIZER_HOOK 1
#endif
#endif

#ifdef MB_COUNT_WITH_SANITIZER_HOOK

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                        void (*free_hook)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, std::size_t) { Note(); }
void OnFree(const volatile void*) {}
const bool Installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
}  // namespace

#else

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* pointer, std::size_t size) noexcept;

void* malloc(std::size_t size) noexcept {
    Note();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    Note();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) noexcept {
    // Shrinking or freeing through realloc asks for nothing new; growing may.
    if (size != 0) {
        Note();
    }
    return __libc_realloc(pointer, size);
}
}

namespace {
const bool Installed = true;
}  // namespace

#endif

namespace TestSupport {

AllocationCounter::AllocationCounter() {
    counters.fetch_add(1);
    start = allocations.load();
}

AllocationCounter::~AllocationCounter() { counters.fetch_sub(1); }

std::uint64_t AllocationCounter::Count() const { return allocations.load() - start; }

void AllocationCounter::Restart() { start = allocations.load(); }

bool AllocationCounter::Available() { return Installed; }

}  // namespace TestSupport
