/*
 * Registers the authoring tool's settings under their content names so they can be read from scene
 * data; none is required, so an unset spawner or chest manager is accepted.
 */
#include "merge/ItemSpawnerEditorComponent.h"

#include "engine/content/Registry.h"
#include "merge/ItemSpawner.h"

void ItemSpawnerEditorComponent::Describe(Engine::ClassBuilder<ItemSpawnerEditorComponent>& c) {
    c.Field("itemSpawner", &ItemSpawnerEditorComponent::itemSpawner)
        .Field("mergeItemTypeId", &ItemSpawnerEditorComponent::mergeItemTypeId)
        .Field("level", &ItemSpawnerEditorComponent::level)
        .Field("lockNewItem", &ItemSpawnerEditorComponent::lockNewItem)
        .Field("chestManager", &ItemSpawnerEditorComponent::chestManager);
}
