#pragma once

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

/// One row of the board's grid: the parent of its tiles.
class GridRow : public Engine::Component {
public:
    /// Where the row's tiles are created; lies within the row object.
    Engine::SceneObject* TileParent() const { return tileParent.Get(); }

    static void Describe(Engine::ClassBuilder<GridRow>& c);

private:
    Engine::Ref<Engine::SceneObject> tileParent;
};
