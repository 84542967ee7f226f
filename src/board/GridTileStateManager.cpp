/*
 * Moves the single tile highlight in response to selection, spawning and dragging. Selection,
 * spawn and drag end all go through Highlight, which turns a board position into a tile and hands
 * it to ShowOnly; a drag step hands over none. The tileIsSelected flag links the two sides:
 * Highlight sets it, and the first drag step after that clears it.
 */
#include "board/GridTileStateManager.h"

#include "board/BoardInputHandler.h"
#include "board/BoardItem.h"
#include "board/DragBoardItemInfo.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "board/ItemSelectedHandler.h"
#include "engine/content/Registry.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"

void GridTileStateManager::Describe(Engine::ClassBuilder<GridTileStateManager>& c) {
    c.Field("gridManager", &GridTileStateManager::gridManager)
        .Required()
        .Field("itemSelectedHandler", &GridTileStateManager::itemSelectedHandler)
        .Required()
        .Field("boardInputHandler", &GridTileStateManager::boardInputHandler)
        .Required()
        .Field("itemSpawner", &GridTileStateManager::itemSpawner)
        .Required();
}

void GridTileStateManager::OnCreated() {
    // The references are used without a null check, relying on their being marked Required in
    // Describe.
    selectedSubscription = itemSelectedHandler->itemSelectedAction.Subscribe(
        Engine::WeakCallback(this, &GridTileStateManager::OnItemSelected));
    dragSubscription =
        boardInputHandler->DragItemAction.Subscribe(Engine::WeakCallback(this, &GridTileStateManager::OnDragItem));
    dragEndSubscription = boardInputHandler->DragItemEndAction.Subscribe(
        Engine::WeakCallback(this, &GridTileStateManager::OnDragItemEnd));
    spawnSubscription =
        itemSpawner->mergeItemSpawnedAction.Subscribe(Engine::WeakCallback(this, &GridTileStateManager::OnItemSpawned));
}

void GridTileStateManager::ShowOnly(GridTile* lit) {
    GridManager* grid = gridManager.Get();
    if (!grid) {
        return;
    }
    const auto& tiles = grid->Tiles();
    const GridTile* first = tiles.empty() ? nullptr : tiles.front().Get();
    // The first tile and the tile count stand for the whole grid: if both match the last full
    // pass, the short path is enough. An empty grid has no first tile and takes the other branch,
    // which then has nothing to loop over.
    if (first && first == knownFirstTile.Get() && knownTileCount == tiles.size()) {
        // Only the lit tile can be showing its highlight: the others are off already.
        GridTile* before = litTile.Get();
        // When the same tile stays lit it is not switched off and on again.
        if (before && before != lit) {
            before->SetToSelected(false);
        }
        if (lit) {
            lit->SetToSelected(true);
        }
    } else {
        for (const Engine::Ref<GridTile>& reference : tiles) {
            if (GridTile* tile = reference.Get()) {
                tile->SetToSelected(tile == lit);
            }
        }
        // The cast is needed because the reference holds a non-const tile; the tile is not changed
        // through it.
        knownFirstTile.Reset(const_cast<GridTile*>(first));
        knownTileCount = tiles.size();
    }
    litTile.Reset(lit);
}

void GridTileStateManager::Highlight(const BoardPosition& position) {
    GridManager* grid = gridManager.Get();
    if (!grid) {
        return;
    }
    // A position off the board switches the highlight off, where GetGridTile alone would throw.
    ShowOnly(grid->Contains(position) ? grid->GetGridTile(position) : nullptr);
    tileIsSelected = true;
}

void GridTileStateManager::OnItemSelected(MergeItem* item) {
    if (item) {
        Highlight(item->BoardPosition());
    }
}

void GridTileStateManager::OnItemSpawned(MergeItem* item) {
    if (item) {
        Highlight(item->BoardPosition());
    }
}

void GridTileStateManager::OnDragItemEnd(DragBoardItemInfo& info) {
    // A merge destroyed the dragged item, whose position still names the tile it left; the merge
    // result's spawn and selection have already highlighted the tile where the player looks.
    if (!info.DraggedItem || info.FlaggedAsDestroyed || info.DraggedItem->IsDestroyed()) {
        return;
    }
    // An item that went back to its tile gets that tile lit again, since the drag's first step had
    // cleared it.
    Highlight(info.DraggedItem->BoardPosition());
}

void GridTileStateManager::OnDragItem(BoardItem* /*item*/, Engine::Vector3 /*pointerPosition*/) {
    // Drag steps keep coming while the pointer moves; the flag lets the later ones return without
    // touching tiles.
    if (!tileIsSelected) {
        return;
    }
    ShowOnly(nullptr);
    tileIsSelected = false;
}
