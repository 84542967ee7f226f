/*
 * Keeps a process-wide list of things the back button can close and, on each press, closes at most
 * one of them. BackButton forwards to one Registry: Join adds an entry and returns a Subscription
 * tied to it by id, and Press ranks the entries, asks each in turn whether it is open and closes
 * the first that says yes. The callbacks run arbitrary code that may join or leave, so Press holds
 * ids, not pointers, across them.
 */
#include "engine/ui/BackButton.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Guard.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Engine {

namespace {

struct Entry {
    ListenerId Id = 0;
    int Order = 0;
    Ref<Component> Owner;
    std::function<bool()> IsOpen;
    std::function<void()> Close;
};

class Registry {
public:
    Registry() {
        link = std::make_shared<SubscriptionLink>();
        link->List = this;
        link->Remove = [](void* list, ListenerId id) { static_cast<Registry*>(list)->Remove(id); };
    }
    // Subscriptions share ownership of the link and can outlive the registry; the null List marks
    // that there is nothing left to remove from.
    ~Registry() { link->List = nullptr; }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    Subscription Join(const Component& owner, int order, std::function<bool()> isOpen, std::function<void()> close) {
        // Ids only grow and start at 1, so a larger id means a later join, which the tie-break in
        // Press relies on.
        const ListenerId id = nextId++;
        entries.push_back(
            Entry{id, order, Ref<Component>(const_cast<Component*>(&owner)), std::move(isOpen), std::move(close)});
        return Subscription(link, id);
    }

    void Remove(ListenerId id) {
        std::erase_if(entries, [id](const Entry& entry) { return entry.Id == id; });
    }

    bool Press() {
        // Innermost first: by order, and among equals the latest to join. Taken as ids, so an
        // entry that leaves or joins while another is asked or closed changes nothing here.
        std::vector<std::pair<int, ListenerId>> ranked;
        ranked.reserve(entries.size());
        for (const Entry& entry : entries) {
            ranked.emplace_back(entry.Order, entry.Id);
        }
        // Lower order goes first. With ids 1, 2, 3 joined at orders 5, 0, 0 the ranking is 3, 2,
        // 1.
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        for (const auto& [order, id] : ranked) {
            const Entry* entry = Find(id);
            // An entry may have left since the ranking was taken, or its owner may be gone while
            // the entry is still listed; both are passed over.
            if (!entry || !entry->Owner.Get() || !entry->IsOpen) {
                continue;
            }
            const Component& owner = *entry->Owner.Get();
            bool open = false;
            // Called through a copy, because the callback may remove its own entry and so destroy
            // the stored function while it runs.
            const std::function<bool()> isOpen = entry->IsOpen;
            GuardedCall([&] { return Where(owner, "is open"); }, [&] { open = isOpen(); });
            if (!open) {
                continue;
            }
            // Looked up again: the vector may have shifted or reallocated during isOpen, leaving
            // the earlier pointer dangling.
            if (const Entry* still = Find(id); still && still->Close) {
                const std::function<void()> close = still->Close;
                GuardedCall([&] { return Where(owner, "closing"); }, [&] { close(); });
            }
            // The press counts as used once an entry reported open, even if that entry has since
            // left or has no Close.
            return true;
        }
        return false;
    }

    // Entries whose owner is gone are not counted, though they stay in the list until removed by
    // id.
    std::size_t Count() const {
        return static_cast<std::size_t>(
            std::count_if(entries.begin(), entries.end(), [](const Entry& entry) { return entry.Owner.Get(); }));
    }

private:
    const Entry* Find(ListenerId id) const {
        for (const Entry& entry : entries) {
            if (entry.Id == id) {
                return &entry;
            }
        }
        return nullptr;
    }

    static std::string Where(const Component& owner, const char* what) {
        return "the back button: " + owner.ClassName() + " on '" + owner.Owner().Path() + "' " + what;
    }

    std::vector<Entry> entries;
    ListenerId nextId = 1;
    std::shared_ptr<SubscriptionLink> link;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

Subscription BackButton::Join(const Component& owner, int order, std::function<bool()> isOpen,
                              std::function<void()> close) {
    return TheRegistry().Join(owner, order, std::move(isOpen), std::move(close));
}

bool BackButton::Press() { return TheRegistry().Press(); }

std::size_t BackButton::JoinedCount() { return TheRegistry().Count(); }

}  // namespace Engine
