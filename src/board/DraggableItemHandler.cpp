/*
 * Carries out the drags that BoardInputHandler reports. Each drag step sends the item's mover to
 * the pointer and tells the item it was dragged. At the end DropOutcome::Resolve decides the
 * result, which is stored in the drag's record and then acted on: a merge is passed on to its
 * listeners, while a return, move or swap puts each listed item on its tile through PlaceItem.
 */
#include "board/DraggableItemHandler.h"

#include <stdexcept>
#include <string>

#include "board/BoardInputHandler.h"
#include "board/BoardItem.h"
#include "board/DropOutcome.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "board/ItemRowManager.h"
#include "board/MoveToTarget.h"
#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "engine/core/Log.h"
#include "sound/GameSounds.h"

// The draggingParent field is not marked required; when it is unset, OnDragItem passes the mover
// none for both parents.
void DraggableItemHandler::Describe(Engine::ClassBuilder<DraggableItemHandler>& c) {
    c.Field("boardInputHandler", &DraggableItemHandler::boardInputHandler)
        .Required()
        .Field("dragMoveSpeed", &DraggableItemHandler::dragMoveSpeed)
        .Field("snapToSlotSpeed", &DraggableItemHandler::snapToSlotSpeed)
        .Field("gridManager", &DraggableItemHandler::gridManager)
        .Required()
        .Field("itemRowManager", &DraggableItemHandler::itemRowManager)
        .Required()
        .Field("draggingParent", &DraggableItemHandler::draggingParent);
}

void DraggableItemHandler::OnCreated() {
    // Listeners hold a weak reference: the input handler may outlive this component.
    dragSubscription =
        boardInputHandler->DragItemAction.Subscribe(Engine::WeakCallback(this, &DraggableItemHandler::OnDragItem));
    // Listeners run in the order they were added, so one added before this finds the record's
    // Outcome still undecided.
    dragEndSubscription = boardInputHandler->DragItemEndAction.Subscribe(
        Engine::WeakCallback(this, &DraggableItemHandler::OnDragItemEnd));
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
    // Otherwise the release would hit the dragged item itself and BoardInputHandler would report
    // it as its own drop target. CarryOut turns interactions on again for a return, move or swap.
    item->EnableInteractions(false);
    // The first step frees the tile the item rested on.
    item->ItemDragged();
}

void DraggableItemHandler::PlaceItem(BoardItem& item, const BoardPosition& target) {
    GridManager* grid = gridManager.Get();
    ItemRowManager* rows = itemRowManager.Get();
    // Copy first: `target` may be the item's own position record.
    const BoardPosition position(target);
    GridTile* tile = grid->GetGridTile(position);
    const auto& itemRows = rows->ItemRows();
    // Board row n uses item row n: with 5 item rows, row 4 passes and row 5 throws.
    if (position.YCoord() >= static_cast<std::int32_t>(itemRows.size())) {
        throw std::logic_error("DraggableItemHandler: no item row for board row " + std::to_string(position.YCoord()) +
                               " (the item row manager has " + std::to_string(itemRows.size()) + ")");
    }
    ::MoveToTarget* mover = item.MoveToTarget();
    if (!mover) {
        throw std::logic_error("DraggableItemHandler: the item '" + item.Owner().Path() + "' has no mover");
    }
    // The row and mover checks come before this, so a throw there leaves the item's coordinate and
    // movement as they were.
    item.BoardPosition().SetPosition(position);
    mover->Move(grid->GetWorldPosition(position), snapToSlotSpeed, grid->GridParent(),
                itemRows[static_cast<std::size_t>(position.YCoord())].Get());
    item.Owner().SetAsLastSibling();
    // The tile is told last, so whatever it runs in response reads the new coordinate from the
    // item.
    tile->ItemDroppedOn(&item);
}

void DraggableItemHandler::OnDragItemEnd(DragBoardItemInfo& info) {
    // A merge needs a listener to carry it out, so Resolve is told whether there is one. The
    // result goes into the record before anything acts, as the merge listeners read it there.
    info.Outcome = DropOutcome::Resolve(info, gridManager.Get(), !boardInputHandler->MergeDropAction.Empty());
    CarryOut(info);
}

void DraggableItemHandler::CarryOut(DragBoardItemInfo& info) {
    const DropOutcome& outcome = info.Outcome;
    switch (outcome.Kind) {
        case DropKind::None:
            return;
        case DropKind::Merge:
            // The merge handler destroys both items; the dragged one is not placed first.
            boardInputHandler->MergeDropAction.Raise(info);
            return;
        // These three differ only in the placements the outcome lists, so they share the steps
        // below.
        case DropKind::Return:
        case DropKind::Move:
        case DropKind::Swap:
            break;
    }
    // Undoes the switch-off made at each drag step; without it pointer hits would go on passing
    // through the placed item.
    info.DraggedItem->EnableInteractions(true);
    // Sharing a tile is reported, not refused: the placements below still run.
    if (outcome.SharesTile) {
        Engine::Log::Warning("DraggableItemHandler: the tile " + info.DraggedItem->BoardPosition().ToString() +
                             " of '" + info.DraggedItem->Owner().Path() +
                             "' was taken during its drag and no tile is free; it shares it");
    }
    for (const DropPlacement& placement : outcome) {
        PlaceItem(*placement.Item, placement.Target);
    }
    // Played once per drop, however many items were placed; a merge has already returned above and
    // does not reach it.
    Engine::Audio::Play(GameSounds::Drop);
}
