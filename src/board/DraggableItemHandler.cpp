#include "board/DraggableItemHandler.h"

#include <stdexcept>
#include <string>

#include "board/BoardInputHandler.h"
#include "board/BoardItem.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "board/ItemRowManager.h"
#include "board/MoveToTarget.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "merge/MergeHelper.h"
#include "merge/MergeResult.h"

void DraggableItemHandler::Describe(Engine::ClassBuilder<DraggableItemHandler>& c) {
    c.Field("boardInputHandler", &DraggableItemHandler::boardInputHandler)
        .Field("dragMoveSpeed", &DraggableItemHandler::dragMoveSpeed)
        .Field("snapToSlotSpeed", &DraggableItemHandler::snapToSlotSpeed)
        .Field("gridManager", &DraggableItemHandler::gridManager)
        .Field("itemRowManager", &DraggableItemHandler::itemRowManager)
        .Field("draggingParent", &DraggableItemHandler::draggingParent);
}

void DraggableItemHandler::OnCreated() {
    BoardInputHandler* input = boardInputHandler.Get();
    if (!input) {
        throw std::logic_error("DraggableItemHandler on '" + Owner().Path() + "': boardInputHandler is not set");
    }
    // Listeners hold a weak reference: the input handler may outlive this component.
    dragListener = input->DragItemAction.Add(Engine::WeakCallback(this, &DraggableItemHandler::OnDragItem));
    dragEndListener = input->DragItemEndAction.Add(Engine::WeakCallback(this, &DraggableItemHandler::OnDragItemEnd));
}

void DraggableItemHandler::OnDestroyed() {
    if (BoardInputHandler* input = boardInputHandler.Get()) {
        input->DragItemAction.Remove(dragListener);
        input->DragItemEndAction.Remove(dragEndListener);
    }
}

void DraggableItemHandler::OnDragItem(BoardItem* item, Engine::Vector3 pointerPosition) {
    if (!item || item->IsDestroyed()) {
        return;
    }
    ::MoveToTarget* mover = item->MoveToTarget();
    if (!mover) {
        throw std::logic_error("DraggableItemHandler: the dragged item '" + item->Owner().Path() + "' has no mover");
    }
    Engine::SceneObject* parent = draggingParent.Get();
    mover->Move(pointerPosition, dragMoveSpeed, parent, parent);
    item->EnableInteractions(false);
    // The first step frees the tile the item rested on.
    item->ItemDragged();
}

void DraggableItemHandler::PlaceItem(BoardItem& item, const BoardPosition& target) {
    GridManager* grid = gridManager.Get();
    ItemRowManager* rows = itemRowManager.Get();
    if (!grid || !rows) {
        throw std::logic_error(std::string("DraggableItemHandler: ") + (grid ? "itemRowManager" : "gridManager") +
                               " is not set");
    }
    // Copy first: `target` may be the item's own position record.
    const BoardPosition position(target);
    GridTile* tile = grid->GetGridTile(position);
    const auto& itemRows = rows->ItemRows();
    if (position.YCoord() >= static_cast<std::int32_t>(itemRows.size())) {
        throw std::logic_error("DraggableItemHandler: no item row for board row " + std::to_string(position.YCoord()) +
                               " (the item row manager has " + std::to_string(itemRows.size()) + ")");
    }
    ::MoveToTarget* mover = item.MoveToTarget();
    if (!mover) {
        throw std::logic_error("DraggableItemHandler: the item '" + item.Owner().Path() + "' has no mover");
    }
    item.BoardPosition().SetPosition(position);
    mover->Move(grid->GetWorldPosition(position), snapToSlotSpeed, grid->GridParent(),
                itemRows[static_cast<std::size_t>(position.YCoord())].Get());
    item.Owner().SetAsLastSibling();
    tile->ItemDroppedOn(&item);
}

bool DraggableItemHandler::TakenByAnother(const BoardPosition& position, const BoardItem& item) const {
    const GridManager* grid = gridManager.Get();
    if (!grid || !grid->Contains(position)) {
        return false;
    }
    const BoardItem* occupant = grid->GetGridTile(position)->OccupyingBoardItem();
    return occupant != nullptr && occupant != &item && !occupant->IsDestroyed();
}

void DraggableItemHandler::ReturnItem(BoardItem& item) {
    // The tile freed at the first drag step may have been filled meanwhile (a spawn during the
    // drag): then the item goes to the first free tile rather than onto the other item.
    GridManager* grid = gridManager.Get();
    if (grid && TakenByAnother(item.BoardPosition(), item)) {
        for (const auto& tile : grid->Tiles()) {
            if (tile && tile->CanHoldItem()) {
                PlaceItem(item, tile->BoardPosition());
                return;
            }
        }
        Engine::Log::Warning("DraggableItemHandler: the tile " + item.BoardPosition().ToString() + " of '" +
                             item.Owner().Path() + "' was taken during its drag and no tile is free; it shares it");
    }
    PlaceItem(item, item.BoardPosition());
}

void DraggableItemHandler::OnDragItemEnd(DragBoardItemInfo& info) {
    if (info.FlaggedAsDestroyed) {
        return;
    }
    BoardItem* dragged = info.DraggedItem;
    // A dragged item destroyed meanwhile is left alone.
    if (!dragged || dragged->IsDestroyed()) {
        return;
    }
    dragged->EnableInteractions(true);

    BoardItem* dropped = info.DroppedOnItem;
    if (!dropped || dropped->IsDestroyed() || dropped == dragged) {
        ReturnItem(*dragged);
        return;
    }
    if (MergeHelper::GetMergeResult(dragged, dropped).MergeSuccess) {
        PlaceItem(*dragged, dropped->BoardPosition());
        return;
    }
    // A swap needs the dragged item's former tile for the other item; it is not there to have
    // when something else took it during the drag.
    if (dropped->IsDraggable() && !TakenByAnother(dragged->BoardPosition(), *dragged)) {
        const BoardPosition droppedPosition(dropped->BoardPosition());
        const BoardPosition draggedPosition(dragged->BoardPosition());
        PlaceItem(*dragged, droppedPosition);
        PlaceItem(*dropped, draggedPosition);
    }
    if (dropped->CanHoldItem()) {
        PlaceItem(*dragged, dropped->BoardPosition());
        return;
    }
    ReturnItem(*dragged);
}
