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
        entry->Handler = std::move(handler);
        std::lock_guard lock(mutex);
        entry->Token = next++;
        entries.push_back(entry);
        return entry->Token;
    }

    /// Leaves; returns false for a token that is not (or no longer) subscribed.
    bool Unsubscribe(SubscriptionToken token) {
        std::lock_guard lock(mutex);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if ((*it)->Token == token) {
                entries.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        std::lock_guard lock(mutex);
        entries.clear();
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex);
        return entries.size();
    }

    void Raise(Args... args) const {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mutex);
            snapshot = entries;
        }
        for (const auto& entry : snapshot) {
            try {
                entry->Handler(args...);
            } catch (const std::exception& error) {
                Detail::ReportHandlerFailure(error.what());
            } catch (...) {
                Detail::ReportHandlerFailure("unknown exception");
            }
        }
    }

private:
    struct Entry {
        SubscriptionToken Token = 0;
        Event::Handler Handler;
    };

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
    SubscriptionToken next = 1;
};

}  // namespace Sdk::Ads
