#pragma once

#include <cstdint>

#include "data/MergeItemTypeId.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class ItemSpawner;

/// The settings of an authoring tool that places items on the board from the editor. It has no
/// behaviour in the game and nothing in the game reads it.
class ItemSpawnerEditorComponent : public Engine::Component {
public:
    const ::MergeItemTypeId& MergeItemTypeId() const { return mergeItemTypeId; }
    std::int32_t Level() const { return level; }
    ItemSpawner* Spawner() const { return itemSpawner.Get(); }
    bool LockNewItem() const { return lockNewItem; }
    /// The chest manager whose chests the tool may fill (any component until chests exist).
    Engine::Component* ChestManager() const { return chestManager.Get(); }

    static void Describe(Engine::ClassBuilder<ItemSpawnerEditorComponent>& c);

private:
    Engine::Ref<ItemSpawner> itemSpawner;
    ::MergeItemTypeId mergeItemTypeId;
    std::int32_t level = 0;
    bool lockNewItem = false;
    Engine::Ref<Engine::Component> chestManager;
};
