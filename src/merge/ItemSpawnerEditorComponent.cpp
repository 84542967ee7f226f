#include "merge/ItemSpawnerEditorComponent.h"

#include "merge/ItemSpawner.h"

void ItemSpawnerEditorComponent::Describe(Engine::ClassBuilder<ItemSpawnerEditorComponent>& c) {
    c.Field("itemSpawner", &ItemSpawnerEditorComponent::itemSpawner)
        .Field("mergeItemTypeId", &ItemSpawnerEditorComponent::mergeItemTypeId)
        .Field("level", &ItemSpawnerEditorComponent::level)
        .Field("lockNewItem", &ItemSpawnerEditorComponent::lockNewItem)
        .Field("chestManager", &ItemSpawnerEditorComponent::chestManager);
}
