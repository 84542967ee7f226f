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

/// Makes a dragged item follow the pointer and, when the drag ends, decides the drop once
/// (DropOutcome: merge, swap, move onto a free tile, or return) and carries it out here: the
/// placements itself, a merge through the input handler's MergeDropAction (the merge handler).
/// The decision is left in the record for the drag-end listeners that come after this one.
///
/// When created it adds its drag-step listener to DragItemAction and then its drag-end listener
/// to DragItemEndAction of boardInputHandler.
class DraggableItemHandler : public Engine::Component {
public:
    static void Describe(Engine::ClassBuilder<DraggableItemHandler>& c);

protected:
    void OnCreated() override;

private:
    friend struct GameTestAccess;

    void OnDragItem(BoardItem* item, Engine::Vector3 pointerPosition);
    void OnDragItemEnd(DragBoardItemInfo& info);
    /// Carries out the decided drop of `info`.
    void CarryOut(DragBoardItemInfo& info);
    /// Sets the item's position to `target`, glides it to that tile and records it there.
    void PlaceItem(BoardItem& item, const BoardPosition& target);

    Engine::Ref<BoardInputHandler> boardInputHandler;
    /// Glide speed of an item following the pointer (fraction of the distance per second).
    float dragMoveSpeed = 1.0f;
    /// Glide speed of an item travelling to a tile.
    float snapToSlotSpeed = 1.0f;
    Engine::Ref<GridManager> gridManager;
    Engine::Ref<ItemRowManager> itemRowManager;
    Engine::Ref<Engine::SceneObject> draggingParent;

    Engine::Subscription dragSubscription;
    Engine::Subscription dragEndSubscription;
};
