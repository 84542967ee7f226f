#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Sdk::Ads {

/// Names one subscription of an event, for leaving it. 0 is never handed out.
using SubscriptionToken = std::uint64_t;

namespace Detail {
/// A handler that threw: noted in the call log and on standard error; the other handlers still run.
void ReportHandlerFailure(const char* what);
}  // namespace Detail

/// A list of handlers that any thread may join, leave or raise.
///
/// A raise runs over a snapshot of the handlers taken when it starts, in subscription order, and
/// holds no lock while a handler runs, so a handler may subscribe or leave (itself or another)
/// without blocking. The snapshot stands: a handler that leaves while a raise is under way (on
/// any thread) still gets that raise, and one that joins first runs at the next raise.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionToken Subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>();
        entry->handler = std::move(handler);
        std::lock_guard lock(mutex_);
        entry->token = next_++;
        entries_.push_back(entry);
        return entry->token;
    }

    /// Leaves; returns false for a token that is not (or no longer) subscribed.
    bool Unsubscribe(SubscriptionToken token) {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->token == token) {
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

    void Raise(Args... args) const {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
        }
        for (const auto& entry : snapshot) {
            try {
                entry->handler(args...);
            } catch (const std::exception& error) {
                Detail::ReportHandlerFailure(error.what());
            } catch (...) {
                Detail::ReportHandlerFailure("unknown exception");
            }
        }
    }

private:
    struct Entry {
        SubscriptionToken token = 0;
        Handler handler;
    };

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    SubscriptionToken next_ = 1;
};

}  // namespace Sdk::Ads
