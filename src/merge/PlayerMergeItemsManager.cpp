/*
 * Keeps the list of merge items in play by listening to the spawner and to each listed item's
 * destruction, and answers counts and removals by type and level from that list. On a first play
 * it also puts locked starting items on the board. The list's references can go empty when an item
 * dies, so counting and removing test each entry before using it. Both rely on Matches, so they
 * agree on which items qualify.
 */
#include "merge/PlayerMergeItemsManager.h"

#include <string>

#include "board/GridManager.h"
#include "board/GridTile.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"

void PlayerMergeItemsManager::Describe(Engine::ClassBuilder<PlayerMergeItemsManager>& c) {
    c.Field("itemSpawner", &PlayerMergeItemsManager::itemSpawner)
        .Required()
        .Field("gridManager", &PlayerMergeItemsManager::gridManager)
        .Required()
        .Field("totalFirstPlayLockedItems", &PlayerMergeItemsManager::totalFirstPlayLockedItems);
}

const std::vector<MergeItemTypeId>& PlayerMergeItemsManager::AllMergeItemTypes() const {
    return MergeItemDataAccessor::MergeItemTypes();
}

void PlayerMergeItemsManager::OnCreated() {
    activeMergeItems.clear();
    // Subscribed before the starting items are placed, so their spawns are listed through
    // OnMergeItemSpawned as well.
    spawnSubscription = itemSpawner->mergeItemSpawnedAction.Subscribe(
        Engine::WeakCallback(this, &PlayerMergeItemsManager::OnMergeItemSpawned));
    if (FirstPlay()) {
        AddFirstPlayLockedItems();
    }
}

void PlayerMergeItemsManager::AddFirstPlayLockedItems() {
    const auto& types = AllMergeItemTypes();
    // An empty catalogue matters only when items are wanted; going on would index into an empty
    // list.
    if (totalFirstPlayLockedItems > 0 && types.empty()) {
        Engine::Log::Error("PlayerMergeItemsManager: no item types in the catalogue; the " +
                           std::to_string(totalFirstPlayLockedItems) + " starting items are not placed");
        return;
    }
    ItemSpawner& spawner = *itemSpawner;
    std::int32_t placed = 0;
    for (std::int32_t i = 0; i < totalFirstPlayLockedItems; ++i) {
        const MergeItemTypeId& type = types[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(types.size())))];
        // The upper bound is excluded, as the type index above also needs, so starting items get
        // level 0 or 1.
        const int level = Engine::Random::Range(0, 2);
        MergeItem* item = nullptr;
        if (!spawner.TrySpawnMergeItemToRandomPosition(item, type, level, Engine::Vector3{}, true)) {
            // A full board takes no more: fill what fits, say so once, and stop asking, so a
            // count far beyond the tiles never loops.
            if (gridManager->IsBoardFull()) {
                Engine::Log::Warning("PlayerMergeItemsManager on '" + Owner().Path() + "': totalFirstPlayLockedItems is " +
                                     std::to_string(totalFirstPlayLockedItems) + " but the board took " +
                                     std::to_string(placed) + "; the rest are not placed");
                return;
            }
            // A failure on a board that still has room uses up this attempt without a retry, so
            // fewer items than asked may be placed.
            continue;
        }
        ++placed;
        // The item and its tile are locked together. While locked, the item is listed as active
        // but Matches passes over it.
        item->Lock(true);
        gridManager->GetGridTile(item->BoardPosition())->Lock(true);
    }
}

void PlayerMergeItemsManager::OnMergeItemSpawned(MergeItem* item) { AddActiveItem(item); }

void PlayerMergeItemsManager::AddActiveItem(MergeItem* item) {
    if (!item) {
        return;
    }
    activeMergeItems.emplace_back(item);
    item->destroyedAction.Add(Engine::WeakCallback(this, &PlayerMergeItemsManager::OnMergeItemDestroyed));
}

void PlayerMergeItemsManager::OnMergeItemDestroyed(BoardItem* boardItem) {
    for (auto it = activeMergeItems.begin(); it != activeMergeItems.end(); ++it) {
        // Compared by address through the common base class. An item that RemoveItemFromActive
        // already took out is not found, and the call changes nothing.
        if (static_cast<const BoardItem*>(it->Get()) == boardItem) {
            activeMergeItems.erase(it);
            return;
        }
    }
}

bool PlayerMergeItemsManager::Matches(const MergeItem& item, const MergeItemTypeId& typeId, std::int32_t level) {
    // Types are compared by their id text. An item already destroyed but still listed does not
    // count.
    return !item.IsLocked() && item.Level() == level && item.TypeId().ItemId() == typeId.ItemId() &&
           !item.IsDestroyed();
}

std::int32_t PlayerMergeItemsManager::GetTotalMatchingItems(const MergeItemTypeId& typeId, std::int32_t level) const {
    std::int32_t count = 0;
    for (const auto& entry : activeMergeItems) {
        if (const MergeItem* item = entry.Get(); item && Matches(*item, typeId, level)) {
            ++count;
        }
    }
    return count;
}

void PlayerMergeItemsManager::RemoveItemFromActive(const MergeItemTypeId& typeId, std::int32_t level,
                                                   std::int32_t removeQuantity) {
    std::int32_t removed = 0;
    while (removed < removeQuantity) {
        // Searches from the start for each removal, because erasing an entry, or a listener
        // reacting to Destroy, can invalidate an iterator kept from the last round.
        auto it = activeMergeItems.begin();
        while (it != activeMergeItems.end() && !(it->Get() && Matches(**it, typeId, level))) {
            ++it;
        }
        if (it == activeMergeItems.end()) {
            // Nothing is rolled back: asked for 3 with 2 matching, both are destroyed and the
            // warning reports 2. A quantity of zero or less never enters the loop.
            Engine::Log::Warning("PlayerMergeItemsManager.RemoveItemFromActive: asked to remove " +
                                 std::to_string(removeQuantity) + " unlocked items of type '" + typeId.ItemId() +
                                 "' at level " + std::to_string(level) + " but only " + std::to_string(removed) +
                                 " were on the board");
            return;
        }
        MergeItem* item = it->Get();
        // Erased before Destroy, so the destroyed callback finds no entry to remove; the pointer
        // is read first because the entry goes with the erase.
        activeMergeItems.erase(it);
        item->Destroy();
        ++removed;
    }
}
