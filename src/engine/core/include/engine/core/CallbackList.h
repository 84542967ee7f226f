#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Guard.h"

namespace Engine {

/// Identifies one listener of a callback list, for removal. 0 is never handed out.
using ListenerId = std::uint64_t;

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
/// the entries being run never move.
template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    ListenerId Add(Callback callback) {
        const ListenerId id = nextId_++;
        (raising_ > 0 ? added_ : entries_).push_back(Entry{id, std::move(callback)});
        return id;
    }

    /// Removes the listener with this id; unknown ids are ignored.
    void Remove(ListenerId id) {
        if (id == 0) {
            return;
        }
        for (auto& entry : entries_) {
            if (entry.id == id) {
                entry.id = 0;
                ++removed_;
                Compact();
                return;
            }
        }
        for (auto it = added_.begin(); it != added_.end(); ++it) {
            if (it->id == id) {
                added_.erase(it);
                return;
            }
        }
    }

    void Clear() {
        for (auto& entry : entries_) {
            if (entry.id != 0) {
                entry.id = 0;
                ++removed_;
            }
        }
        added_.clear();
        Compact();
    }

    /// Number of listeners now on the list.
    std::size_t Count() const { return entries_.size() - removed_ + added_.size(); }
    bool Empty() const { return Count() == 0; }

    void Raise(Args... args) {
        if (entries_.empty()) {
            return;
        }
        ++raising_;
        // No entry moves or is destroyed while raising_ > 0, so each runs where it lies.
        const std::size_t end = entries_.size();
        for (std::size_t i = 0; i < end; ++i) {
            if (entries_[i].id == 0) {
                continue;
            }
            const Callback& callback = entries_[i].callback;
            GuardedCall("callback", [&] { callback(args...); });
        }
        --raising_;
        Compact();
    }

private:
    struct Entry {
        ListenerId id;
        Callback callback;
    };

    // Outside any raise: drops removed entries and takes in the ones added during the raise.
    void Compact() {
        if (raising_ > 0) {
            return;
        }
        if (removed_ > 0) {
            std::erase_if(entries_, [](const Entry& entry) { return entry.id == 0; });
            removed_ = 0;
        }
        if (!added_.empty()) {
            for (auto& entry : added_) {
                entries_.push_back(std::move(entry));
            }
            added_.clear();
        }
    }

    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    ListenerId nextId_ = 1;
    std::size_t removed_ = 0;
    int raising_ = 0;
};

}  // namespace Engine
