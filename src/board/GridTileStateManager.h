#pragma once

#include <cstddef>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class BoardInputHandler;
class BoardItem;
class BoardPosition;
class DragBoardItemInfo;
class GridManager;
class GridTile;
class ItemSelectedHandler;
class ItemSpawner;
class MergeItem;

/// Keeps at most one tile highlighted: the selected item's, the just spawned item's, or the tile
/// of the item whose drag just ended; the first step of a drag clears it.
///
/// When created it adds its listeners, in this order, to itemSelectedHandler's
/// itemSelectedAction, boardInputHandler's DragItemAction and DragItemEndAction, and itemSpawner's
/// mergeItemSpawnedAction. The scene creates it after the drag-and-drop handler, so at drag end
/// the item already has its new position. A drag that ended in a merge keeps the highlight on the
/// merge result (the dragged item's position would name the tile it left).
class GridTileStateManager : public Engine::Component {
public:
    static void Describe(Engine::ClassBuilder<GridTileStateManager>& c);

    bool TileIsSelected() const { return tileIsSelected; }

protected:
    void OnCreated() override;

private:
    void Highlight(const BoardPosition& position);
    /// Every tile's highlight off but `lit`'s (none: all off).
    void ShowOnly(GridTile* lit);
    void OnItemSelected(MergeItem* item);
    void OnItemSpawned(MergeItem* item);
    void OnDragItem(BoardItem* item, Engine::Vector3 pointerPosition);
    void OnDragItemEnd(DragBoardItemInfo& info);

    Engine::Ref<GridManager> gridManager;
    Engine::Ref<ItemSelectedHandler> itemSelectedHandler;
    Engine::Ref<BoardInputHandler> boardInputHandler;
    Engine::Ref<ItemSpawner> itemSpawner;
    bool tileIsSelected = false;
    // After one pass over every tile, the highlights are known: only `litTile` can be on, so a
    // change touches the two tiles it concerns. A grid laid out anew (other tiles) is passed over
    // whole again.
    Engine::Ref<GridTile> litTile;
    Engine::Ref<GridTile> knownFirstTile;
    std::size_t knownTileCount = 0;

    Engine::Subscription selectedSubscription;
    Engine::Subscription dragSubscription;
    Engine::Subscription dragEndSubscription;
    Engine::Subscription spawnSubscription;
};
