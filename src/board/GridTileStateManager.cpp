#include "board/GridTileStateManager.h"

#include <stdexcept>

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
        .Field("itemSelectedHandler", &GridTileStateManager::itemSelectedHandler)
        .Field("boardInputHandler", &GridTileStateManager::boardInputHandler)
        .Field("itemSpawner", &GridTileStateManager::itemSpawner);
}

void GridTileStateManager::OnCreated() {
    const std::string where = "GridTileStateManager on '" + Owner().Path() + "': ";
    ItemSelectedHandler* selection = itemSelectedHandler.Get();
    BoardInputHandler* input = boardInputHandler.Get();
    ItemSpawner* spawner = itemSpawner.Get();
    if (!gridManager.Get() || !selection || !input || !spawner) {
        throw std::logic_error(where + "gridManager, itemSelectedHandler, boardInputHandler and itemSpawner must be set");
    }
    selectedListener =
        selection->itemSelectedAction.Add(Engine::WeakCallback(this, &GridTileStateManager::OnItemSelected));
    dragListener = input->DragItemAction.Add(Engine::WeakCallback(this, &GridTileStateManager::OnDragItem));
    dragEndListener = input->DragItemEndAction.Add(Engine::WeakCallback(this, &GridTileStateManager::OnDragItemEnd));
    spawnListener = spawner->mergeItemSpawnedAction.Add(Engine::WeakCallback(this, &GridTileStateManager::OnItemSpawned));
}

void GridTileStateManager::OnDestroyed() {
    if (ItemSelectedHandler* selection = itemSelectedHandler.Get()) {
        selection->itemSelectedAction.Remove(selectedListener);
    }
    if (BoardInputHandler* input = boardInputHandler.Get()) {
        input->DragItemAction.Remove(dragListener);
        input->DragItemEndAction.Remove(dragEndListener);
    }
    if (ItemSpawner* spawner = itemSpawner.Get()) {
        spawner->mergeItemSpawnedAction.Remove(spawnListener);
    }
}

void GridTileStateManager::ShowOnly(GridTile* lit) {
    GridManager* grid = gridManager.Get();
    if (!grid) {
        return;
    }
    const auto& tiles = grid->Tiles();
    const GridTile* first = tiles.empty() ? nullptr : tiles.front().Get();
    if (first && first == knownFirstTile.Get() && knownTileCount == tiles.size()) {
        // Only the lit tile can be showing its highlight: the others are off already.
        GridTile* before = litTile.Get();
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
    Highlight(info.DraggedItem->BoardPosition());
}

void GridTileStateManager::OnDragItem(BoardItem* /*item*/, Engine::Vector3 /*pointerPosition*/) {
    if (!tileIsSelected) {
        return;
    }
    ShowOnly(nullptr);
    tileIsSelected = false;
}
