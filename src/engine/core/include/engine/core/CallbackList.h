#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Guard.h"

namespace Engine {

/// Identifies one listener of a callback list, for removal. 0 is never handed out.
using ListenerId = std::uint64_t;

/// The tie between a callback list and the subscriptions made on it: the list clears `list` when
/// it goes, so a subscription that outlives its list finds none and does nothing. Made at the
/// first subscription and shared with each; raising never looks at it.
struct SubscriptionLink {
    void* List = nullptr;
    void (*Remove)(void* list, ListenerId id) = nullptr;
};

/// A listener on a callback list that leaves the list when the subscription is destroyed or
/// reset (CallbackList::Subscribe, SceneEvent::Subscribe). Move-only. Leaving twice (a reset, then
/// the destruction; a moved-from subscription) is harmless, and so is a subscription that
/// outlives its list. Leaving while the list is being raised behaves as CallbackList::Remove does.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::shared_ptr<SubscriptionLink> link, ListenerId id) : link(std::move(link)), id(id) {}
    Subscription(Subscription&& other) noexcept : link(std::move(other.link)), id(std::exchange(other.id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            link = std::move(other.link);
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    /// Leaves the list now (nothing when already left, or when the list is gone).
    void Reset() {
        // Taken first: leaving may destroy a callback that holds this very subscription.
        const std::shared_ptr<SubscriptionLink> link = std::move(this->link);
        const ListenerId id = std::exchange(this->id, 0);
        if (link && link->List && id != 0) {
            link->Remove(link->List, id);
        }
    }
    /// Holds a listener that has not left through it (the list may have dropped it otherwise).
    bool Holds() const { return id != 0; }

private:
    std::shared_ptr<SubscriptionLink> link;
    ListenerId id = 0;
};

/// A typed list of code callbacks, raised synchronously in the order they were added.
///
/// Listeners may be added or removed while the list is being raised: a removed listener that has
/// not run yet is skipped, and a listener added during a raise first runs at the next raise (a
/// raise nested in a listener does not run it either). A listener that throws is logged as an error
/// and the others still run.
///
/// Raising allocates nothing: listeners run in place. So that a listener can remove itself (or
/// others) while it runs, a removal during a raise only marks the entry, and the callback is
/// destroyed once the outermost raise ends; listeners added during a raise wait in a side list, so
/// the entries being run never move. A callback is never destroyed while the list is walking its
/// entries, so one whose destruction leaves or joins the list (it held a subscription) is safe.
///
/// A list is tied to its place: it cannot be copied or moved, so subscriptions always find it.
template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    ~CallbackList() {
        // Subscriptions that outlive the list find it gone; those destroyed with the callbacks
        // below find it gone too.
        if (link) {
            link->List = nullptr;
        }
    }

    ListenerId Add(Callback callback) {
        const ListenerId id = nextId++;
        (raising > 0 ? added : entries).push_back(Entry{id, std::move(callback)});
        return id;
    }

    /// Adds the listener and returns the subscription that removes it again when it is destroyed.
    [[nodiscard]] Subscription Subscribe(Callback callback) {
        if (!link) {
            link = std::make_shared<SubscriptionLink>();
            link->List = this;
            link->Remove = [](void* list, ListenerId id) { static_cast<CallbackList*>(list)->Remove(id); };
        }
        return Subscription(link, Add(std::move(callback)));
    }

    /// Removes the listener with this id; unknown ids are ignored.
    void Remove(ListenerId id) {
        if (id == 0) {
            return;
        }
        for (auto& entry : entries) {
            if (entry.Id == id) {
                entry.Id = 0;
                ++removed;
                Compact();
                return;
            }
        }
        for (auto it = added.begin(); it != added.end(); ++it) {
            if (it->Id == id) {
                // Destroyed once the side list is whole again.
                const Callback dead = std::move(it->Callback);
                added.erase(it);
                return;
            }
        }
    }

    void Clear() {
        for (auto& entry : entries) {
            if (entry.Id != 0) {
                entry.Id = 0;
                ++removed;
            }
        }
        std::vector<Entry> dead;
        dead.swap(added);
        Compact();
    }

    /// Number of listeners now on the list.
    std::size_t Count() const { return entries.size() - removed + added.size(); }
    bool Empty() const { return Count() == 0; }

    void Raise(Args... args) {
        if (entries.empty()) {
            return;
        }
        ++raising;
        // No entry moves or is destroyed while raising > 0, so each runs where it lies.
        const std::size_t end = entries.size();
        for (std::size_t i = 0; i < end; ++i) {
            if (entries[i].Id == 0) {
                continue;
            }
            const Callback& callback = entries[i].Callback;
            GuardedCall("callback", [&] { callback(args...); });
        }
        --raising;
        Compact();
    }

private:
    struct Entry {
        ListenerId Id;
        CallbackList::Callback Callback;
    };

    // Outside any raise: drops removed entries and takes in the ones added during the raise.
    void Compact() {
        if (raising > 0) {
            return;
        }
        if (removed > 0) {
            // The removed callbacks are destroyed one at a time, in place, before any entry moves;
            // one that leaves or joins the list as it goes only marks or waits, as in a raise.
            ++raising;
            for (bool again = true; again;) {
                again = false;
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    if (entries[i].Id == 0 && entries[i].Callback) {
                        const Callback dead = std::move(entries[i].Callback);
                        entries[i].Callback = nullptr;
                        again = true;
                    }
                }
            }
            --raising;
            std::erase_if(entries, [](const Entry& entry) { return entry.Id == 0; });
            removed = 0;
        }
        if (!added.empty()) {
            for (auto& entry : added) {
                entries.push_back(std::move(entry));
            }
            added.clear();
        }
    }

    std::vector<Entry> entries;
    std::vector<Entry> added;
    ListenerId nextId = 1;
    std::size_t removed = 0;
    int raising = 0;
    std::shared_ptr<SubscriptionLink> link;
};

}  // namespace Engine
