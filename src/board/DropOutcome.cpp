#include "board/DropOutcome.h"

#include <utility>

#include "board/BoardItem.h"
#include "board/DragBoardItemInfo.h"
#include "board/GridManager.h"
#include "board/GridTile.h"

namespace {

/// Another live item rests on the tile at the position.
bool TakenByAnother(const GridManager* grid, const BoardPosition& position, const BoardItem& item) {
    if (!grid || !grid->Contains(position)) {
        return false;
    }
    const BoardItem* occupant = grid->GetGridTile(position)->OccupyingBoardItem();
    return occupant != nullptr && occupant != &item && !occupant->IsDestroyed();
}

}  // namespace

void DropOutcome::Place(BoardItem* item, const BoardPosition& target) {
    placements[placementCount++] = DropPlacement{item, target};
}

DropOutcome DropOutcome::Resolve(const DragBoardItemInfo& info, const GridManager* grid, const MergeRule* mergeRule) {
    DropOutcome outcome;
    BoardItem* dragged = info.DraggedItem;
    // A dragged item destroyed meanwhile, or one an earlier listener already dealt with, is left alone.
    if (info.FlaggedAsDestroyed || !dragged || dragged->IsDestroyed()) {
        return outcome;
    }
    BoardItem* dropped = info.DroppedOnItem;
    if (dropped && (dropped->IsDestroyed() || dropped == dragged)) {
        dropped = nullptr;
    }

    if (dropped && mergeRule && mergeRule->Result) {
        MergeResult result = mergeRule->Result(dragged, dropped);
        if (result.MergeSuccess) {
            outcome.Kind = DropKind::Merge;
            outcome.Merge = std::move(result);
            return outcome;
        }
        outcome.AtLastLevel = mergeRule->AtLastLevel && mergeRule->AtLastLevel(dragged, dropped);
    }

    // A swap needs the dragged item's former tile for the other item; it is not there to have when
    // something else took it during the drag (a spawn).
    const bool ownTileTaken = TakenByAnother(grid, dragged->BoardPosition(), *dragged);
    if (dropped && dropped->IsDraggable() && !ownTileTaken) {
        outcome.Kind = DropKind::Swap;
        outcome.Place(dropped, dragged->BoardPosition());
        outcome.Place(dragged, dropped->BoardPosition());
        return outcome;
    }
    if (dropped && dropped->CanHoldItem()) {
        outcome.Kind = DropKind::Move;
        outcome.Place(dragged, dropped->BoardPosition());
        return outcome;
    }

    outcome.Kind = DropKind::Return;
    if (ownTileTaken) {
        // Rather the first free tile than on top of the other item.
        for (const auto& tile : grid->Tiles()) {
            if (tile && tile->CanHoldItem()) {
                outcome.Place(dragged, tile->BoardPosition());
                return outcome;
            }
        }
        outcome.SharesTile = true;
    }
    outcome.Place(dragged, dragged->BoardPosition());
    return outcome;
}
