#include "engine/core/Object.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace Engine {
namespace {

std::atomic<std::int64_t> nextInstanceId{1};

// Guards the free list and the growth of the table. Held for a few instructions while an object
// is made or freed, almost always by the main thread alone, so a spin costs less than a mutex.
class SpinLock {
public:
    void lock() {
        while (locked.exchange(true, std::memory_order_acquire)) {
            while (locked.load(std::memory_order_relaxed)) {
            }
        }
    }
    void unlock() { locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked{false};
};

SpinLock tableLock;
// Free slots form a list through Slot::NextFree; NoSlot ends it.
constexpr std::uint32_t NoSlot = 0xFFFFFFFFu;
std::uint32_t freeHead = NoSlot;
std::uint32_t usedSlots = 0;  // slots handed out at least once

}  // namespace

std::uint32_t LifeTable::Acquire() {
    std::lock_guard lock(tableLock);
    if (freeHead != NoSlot) {
        const std::uint32_t slot = freeHead;
        Slot& entry = Chunks[slot >> ChunkBits].load(std::memory_order_relaxed)[slot & (ChunkSize - 1)];
        freeHead = entry.NextFree;
        return slot;
    }
    if (usedSlots == MaxChunks * ChunkSize) {
        throw std::length_error("LifeTable: more objects alive at once than the table holds");
    }
    const std::uint32_t slot = usedSlots++;
    const std::uint32_t chunk = slot >> ChunkBits;
    if (Chunks[chunk].load(std::memory_order_relaxed) == nullptr) {
        // Never freed: references read the table until the process ends.
        Chunks[chunk].store(new Slot[ChunkSize], std::memory_order_release);
    }
    return slot;
}

void LifeTable::Release(std::uint32_t slot) {
    Slot& entry = Chunks[slot >> ChunkBits].load(std::memory_order_relaxed)[slot & (ChunkSize - 1)];
    const std::uint32_t next = entry.Generation.load(std::memory_order_relaxed) + 1;
    entry.Generation.store(next, std::memory_order_release);
    if (next == RetiredGeneration) {
        return;  // retired: one more reuse would bring back a generation old references hold
    }
    std::lock_guard lock(tableLock);
    entry.NextFree = freeHead;
    freeHead = slot;
}

Object::Object() : instanceId(nextInstanceId++), lifeSlot(LifeTable::Acquire()) {}

Object::~Object() {
    if (renewedFromSlot != NoSlot) {
        LifeTable::Release(renewedFromSlot);
    }
    LifeTable::Release(lifeSlot);
}

std::int64_t Object::ReserveInstanceIds(std::int64_t count) { return nextInstanceId.fetch_add(count); }

void Object::MoveToFreshSlot() {
    if (renewedFromSlot != NoSlot) {
        return;
    }
    const std::uint32_t fresh = LifeTable::Acquire();
    renewedFromSlot = lifeSlot;
    lifeSlot = fresh;
}

void Object::ReleaseOldSlot() {
    if (renewedFromSlot == NoSlot) {
        return;
    }
    LifeTable::Release(std::exchange(renewedFromSlot, NoSlot));
}

}  // namespace Engine
