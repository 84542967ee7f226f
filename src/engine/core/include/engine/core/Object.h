#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Engine {

/// The table weak references look objects up in: one slot per live object, holding a generation
/// that moves on when the object is freed, so a reference that remembers the slot and the
/// generation it saw tells at once whether its object is still there. Slots are reused, which is
/// what spares every object a heap block of its own; a slot whose generation would wrap is
/// retired instead. Slots live in fixed chunks that never move, so a look-up needs no lock and may
/// race with objects made or freed on other threads.
class LifeTable {
public:
    struct Slot {
        std::atomic<std::uint32_t> Generation{1};
        std::uint32_t NextFree = 0;
        /// While the object is renewed in place: the generation it had before, else 0.
        std::atomic<std::uint32_t> RenewedFrom{0};
    };
    static constexpr unsigned ChunkBits = 12;
    static constexpr std::uint32_t ChunkSize = 1u << ChunkBits;
    static constexpr std::uint32_t MaxChunks = 1u << 14;

    /// A free slot for a new object.
    static std::uint32_t Acquire();
    /// The object of this slot is being freed: references to it expire.
    static void Release(std::uint32_t slot);

    static std::uint32_t Generation(std::uint32_t slot) {
        const Slot* chunk = Chunks[slot >> ChunkBits].load(std::memory_order_acquire);
        return chunk[slot & (ChunkSize - 1)].Generation.load(std::memory_order_acquire);
    }

    /// A renewal in place: the live object of the slot keeps it, its generation moves on
    /// (references to the old one expire), and until EndRenewal references of the old generation
    /// may follow (Followed). False, changing nothing, when the generation would reach the last
    /// one; the renewal then moves the object to a fresh slot instead.
    static bool RenewInPlace(std::uint32_t slot) {
        Slot& entry = At(slot);
        const std::uint32_t generation = entry.Generation.load(std::memory_order_relaxed);
        if (generation + 1 >= RetiredGeneration) {
            return false;
        }
        entry.RenewedFrom.store(generation, std::memory_order_relaxed);
        entry.Generation.store(generation + 1, std::memory_order_release);
        return true;
    }
    static void EndRenewal(std::uint32_t slot) { At(slot).RenewedFrom.store(0, std::memory_order_relaxed); }
    /// The generation a reference of `generation` to this slot follows to: the new one while the
    /// slot's object is being renewed from that generation, else `generation` unchanged.
    /// Generations start at 1, so a slot not being renewed (0) matches no reference.
    static std::uint32_t Followed(std::uint32_t slot, std::uint32_t generation) {
        const Slot& entry = At(slot);
        if (entry.RenewedFrom.load(std::memory_order_relaxed) == generation &&
            entry.Generation.load(std::memory_order_acquire) == generation + 1) {
            return generation + 1;
        }
        return generation;
    }

    /// A slot that reaches this generation is never handed out again.
    static constexpr std::uint32_t RetiredGeneration = 0xFFFFFFFFu;

private:
    static Slot& At(std::uint32_t slot) {
        return Chunks[slot >> ChunkBits].load(std::memory_order_acquire)[slot & (ChunkSize - 1)];
    }
    static inline std::atomic<Slot*> Chunks[MaxChunks] = {};
};

/// Common base of scene objects and components: an identity, and a slot in the life table that
/// weak references watch, so a reference to a destroyed object tests as none instead of dangling.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique for the run; never reused. A renewed identity (SceneObject::RenewIdentity) has a new one.
    std::int64_t InstanceId() const { return instanceId; }

    /// The object's slot in the life table.
    std::uint32_t LifeSlot() const { return lifeSlot; }

private:
    friend class SceneObject;

    /// Instance ids for `count` renewed objects, the first of them.
    static std::int64_t ReserveInstanceIds(std::int64_t count);
    void TakeInstanceId(std::int64_t id) { instanceId = id; }
    // The renewal's fallback, in two steps: the object takes a fresh slot while the old one stays
    // alive, so references taken before still reach it and can be taken again to the new
    // identity; then the old slot is released and they expire.
    void MoveToFreshSlot();
    void ReleaseOldSlot();

    static constexpr std::uint32_t NoSlot = 0xFFFFFFFFu;

    std::int64_t instanceId;
    std::uint32_t lifeSlot;
    std::uint32_t renewedFromSlot = NoSlot;  // in the padding after lifeSlot: no larger for it
};

/// A weak reference to a scene object or component. Tests as none (Get() == nullptr) once the
/// referenced object has been freed; copying is cheap and allocates nothing. Kept across frames
/// wherever the game holds on to something it does not own (an occupant, a dragged item, a target
/// of a scene event).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : pointer(other.pointer), slot(other.slot), generation(other.generation) {}

    void Reset(T* object = nullptr) {
        pointer = object;
        if (object) {
            slot = static_cast<const Object*>(object)->LifeSlot();
            generation = LifeTable::Generation(slot);
        } else {
            slot = 0;
            generation = 0;
        }
    }

    T* Get() const { return pointer && LifeTable::Generation(slot) == generation ? pointer : nullptr; }

    /// During SceneObject::RenewIdentity: a reference held inside the renewed tree to an object of
    /// it moves to that object's new identity. Any other reference stays as it is: one to an
    /// object outside still reaches it, one that has expired stays none.
    void FollowRenewal() {
        if (T* live = Get()) {
            Reset(live);  // an object moved to a fresh slot is reached through the old one until then
        } else if (pointer) {
            generation = LifeTable::Followed(slot, generation);
        }
    }
    /// Was given an object that has since been freed.
    bool Expired() const { return pointer && !Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    /// Same referenced object (both none counts as the same).
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <class U>
    friend class Ref;
    T* pointer = nullptr;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
};

/// A listener for a callback list that calls `method` on `object` while the object lives and does
/// nothing once it is freed, so a list may outlive the components that listen to it.
template <class T, class... Params>
auto WeakCallback(T* object, void (T::*method)(Params...)) {
    return [target = Ref<T>(object), method](Params... args) {
        if (T* live = target.Get()) {
            (live->*method)(std::forward<Params>(args)...);
        }
    };
}

}  // namespace Engine
