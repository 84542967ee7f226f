#pragma once

#include "board/BoardPosition.h"
#include "board/DragBoardItemInfo.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class BoardInputHandler;
class BoardItem;
class GridManager;
class ItemRowManager;

/// Makes a dragged item follow the pointer and, when the drag ends, places it: onto the free
/// tile under it, into a swap with the unlocked item under it, onto the item it merges with (the
/// merge handler makes the new item), or back to its own tile.
///
/// When created it adds its drag-step listener to DragItemAction and then its drag-end listener
/// to DragItemEndAction of boardInputHandler.
class DraggableItemHandler : public Engine::Component {
public:
    static void Describe(Engine::ClassBuilder<DraggableItemHandler>& c);

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    friend struct GameTestAccess;

    void OnDragItem(BoardItem* item, Engine::Vector3 pointerPosition);
    void OnDragItemEnd(DragBoardItemInfo& info);
    /// Sets the item's position to `target`, glides it to that tile and records it there.
    void PlaceItem(BoardItem& item, const BoardPosition& target);
    /// Places the item back on its own tile, or on the first free tile when another item has
    /// taken its tile during the drag.
    void ReturnItem(BoardItem& item);
    /// Another live item rests on the tile at the position.
    bool TakenByAnother(const BoardPosition& position, const BoardItem& item) const;

    Engine::Ref<BoardInputHandler> boardInputHandler;
    /// Glide speed of an item following the pointer (fraction of the distance per second).
    float dragMoveSpeed = 1.0f;
    /// Glide speed of an item travelling to a tile.
    float snapToSlotSpeed = 1.0f;
    Engine::Ref<GridManager> gridManager;
    Engine::Ref<ItemRowManager> itemRowManager;
    Engine::Ref<Engine::SceneObject> draggingParent;

    Engine::ListenerId dragListener = 0;
    Engine::ListenerId dragEndListener = 0;
};
