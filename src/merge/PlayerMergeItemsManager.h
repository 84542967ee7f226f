#pragma once

#include <cstdint>
#include <vector>

#include "data/MergeItemTypeId.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class BoardItem;
class GridManager;
class ItemSpawner;
class MergeItem;

/// The list of the merge items on the board, in the order they were created: learns of new items
/// from the spawner and forgets each one when it is destroyed. Counts and removes unlocked items
/// by type and level, and places the locked starting items when created.
///
/// Needs the item row manager created before it (the starting items are placed at once).
class PlayerMergeItemsManager : public Engine::Component {
public:
    /// The number of listed unlocked items of this type and level.
    std::int32_t GetTotalMatchingItems(const MergeItemTypeId& typeId, std::int32_t level) const;
    /// Destroys the removeQuantity oldest matching items. With fewer there, removes those there
    /// are and logs a warning.
    void RemoveItemFromActive(const MergeItemTypeId& typeId, std::int32_t level, std::int32_t removeQuantity);

    /// The items on the board, oldest first.
    const std::vector<Engine::Ref<MergeItem>>& ActiveMergeItems() const { return activeMergeItems; }

    static void Describe(Engine::ClassBuilder<PlayerMergeItemsManager>& c);

protected:
    void OnCreated() override;

private:
    friend struct GameTestAccess;

    const std::vector<MergeItemTypeId>& AllMergeItemTypes() const;
    /// Always true: nothing is saved, so every start places the starting items.
    bool FirstPlay() const { return true; }
    void AddFirstPlayLockedItems();
    void OnMergeItemSpawned(MergeItem* item);
    void AddActiveItem(MergeItem* item);
    void OnMergeItemDestroyed(BoardItem* boardItem);
    static bool Matches(const MergeItem& item, const MergeItemTypeId& typeId, std::int32_t level);

    std::vector<Engine::Ref<MergeItem>> activeMergeItems;
    Engine::Ref<ItemSpawner> itemSpawner;
    Engine::Ref<GridManager> gridManager;
    std::int32_t totalFirstPlayLockedItems = 0;

    Engine::Subscription spawnSubscription;
};
