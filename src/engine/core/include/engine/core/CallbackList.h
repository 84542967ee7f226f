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
/// not run yet is skipped, and a listener added during a raise first runs at the next raise.
/// A listener that throws is logged as an error and the others still run.
template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    ListenerId Add(Callback callback) {
        const ListenerId id = nextId_++;
        entries_.push_back(Entry{id, std::move(callback)});
        return id;
    }

    /// Removes the listener with this id; unknown ids are ignored.
    void Remove(ListenerId id) {
        for (auto& entry : entries_) {
            if (entry.id == id) {
                entry.id = 0;
                entry.callback = nullptr;
                ++removed_;
                break;
            }
        }
        Compact();
    }

    void Clear() {
        for (auto& entry : entries_) {
            if (entry.id != 0) {
                entry.id = 0;
                ++removed_;
            }
        }
        Compact();
    }

    /// Number of listeners now on the list.
    std::size_t Count() const { return entries_.size() - removed_; }
    bool Empty() const { return Count() == 0; }

    void Raise(Args... args) {
        if (entries_.empty()) {
            return;
        }
        ++raising_;
        const std::size_t end = entries_.size();
        for (std::size_t i = 0; i < end; ++i) {
            if (entries_[i].id == 0) {
                continue;
            }
            // Copy, so a listener that removes itself does not destroy the function it runs in.
            Callback callback = entries_[i].callback;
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

    void Compact() {
        if (raising_ > 0 || removed_ == 0) {
            return;
        }
        std::erase_if(entries_, [](const Entry& entry) { return entry.id == 0; });
        removed_ = 0;
    }

    std::vector<Entry> entries_;
    ListenerId nextId_ = 1;
    std::size_t removed_ = 0;
    int raising_ = 0;
};

}  // namespace Engine
