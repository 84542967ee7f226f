/*
 * Builds the item rows by cloning one template object as many times as gridManager reports rows.
 * The count is read once, at creation, so the list does not follow a later change of it.
 */
#include "board/ItemRowManager.h"

#include <string>

#include "board/GridManager.h"
#include "engine/content/Registry.h"
#include "engine/content/Templates.h"

void ItemRowManager::Describe(Engine::ClassBuilder<ItemRowManager>& c) {
    c.Field("gridManager", &ItemRowManager::gridManager)
        .Required()
        .Field("itemRowParent", &ItemRowManager::itemRowParent)
        .Field("itemRowOriginal", &ItemRowManager::itemRowOriginal)
        .Required();
}

void ItemRowManager::OnCreated() {
    const Engine::SceneObject& original = *itemRowOriginal;
    const std::int32_t rows = gridManager->TotalRows();
    itemRows.assign(static_cast<std::size_t>(rows), {});
    for (std::int32_t i = 0; i < rows; ++i) {
        Engine::SceneObject& row = Engine::Instantiate(original, itemRowParent.Get());
        row.SetName("Row(" + std::to_string(i) + ")");
        row.SetLocalPosition({0.0f, 0.0f, 0.0f});
        // Shown explicitly, so that the row's visibility does not depend on whether the template
        // itself is hidden.
        row.SetShown(true);
        itemRows[static_cast<std::size_t>(i)].Reset(&row);
    }
}
