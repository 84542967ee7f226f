#pragma once

#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class GridManager;

/// Makes, when created, one item row per board row under itemRowParent: the parent under which
/// the items resting in that row are drawn. Rows are made in order, so each row's items draw over
/// those of the rows above it. Must be created before anything places items (the item registry).
class ItemRowManager : public Engine::Component {
public:
    /// Element i is the item row of board row i; empty until the component is created.
    const std::vector<Engine::Ref<Engine::SceneObject>>& ItemRows() const { return itemRows; }

    static void Describe(Engine::ClassBuilder<ItemRowManager>& c);

protected:
    void OnCreated() override;

private:
    Engine::Ref<GridManager> gridManager;
    Engine::Ref<Engine::SceneObject> itemRowParent;
    std::vector<Engine::Ref<Engine::SceneObject>> itemRows;
    Engine::Ref<Engine::SceneObject> itemRowOriginal;
};
