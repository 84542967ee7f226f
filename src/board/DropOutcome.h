#pragma once

#include <array>
#include <cstddef>

#include "board/BoardPosition.h"
#include "board/MergeResult.h"

class BoardItem;
class DragBoardItemInfo;
class GridManager;

/// What the end of a drag does.
enum class DropKind {
    /// Nothing: the record was flagged, or the dragged item is gone.
    None,
    /// The dragged item goes back to its tile (or to the first free tile when its own was taken).
    Return,
    /// The dragged item goes onto the free tile under the pointer.
    Move,
    /// The dragged item and the unlocked item under the pointer change tiles.
    Swap,
    /// The two items become one of the next level (the merge handler carries it out).
    Merge,
};

/// One placement a drop makes: `Item` is placed on the tile at `Target`.
struct DropPlacement {
    BoardItem* Item = nullptr;
    BoardPosition Target;
};

/// The merge rule as a drop asks it: whether `dragged` merges with `droppedOn` and into what, and
/// whether the two would merge but for their level. The board knows no merge items, so the rule
/// comes from above it (the merge handler hands over MergeHelper's).
struct MergeRule {
    MergeResult (*Result)(const BoardItem* dragged, const BoardItem* droppedOn) = nullptr;
    bool (*AtLastLevel)(const BoardItem* dragged, const BoardItem* droppedOn) = nullptr;
};

/// The one decision about a finished drag, made from the dragged item, the item under the pointer
/// and the board before anything moves. The merge rule is asked here, once per drop.
class DropOutcome {
public:
    /// Decides the drop of `info`. `grid` tells whether the dragged item's tile was taken during the
    /// drag; `mergeRule` is none when nothing would carry out a merge (then equal items swap or
    /// return as unequal ones do). No side effects.
    static DropOutcome Resolve(const DragBoardItemInfo& info, const GridManager* grid, const MergeRule* mergeRule);

    DropKind Kind = DropKind::None;
    /// For Merge: the rule's answer (type, level and tile of the new item); no success otherwise.
    MergeResult Merge;
    /// For Return: the item's tile was taken during the drag and no tile is free, so it goes back
    /// onto the taken tile and shares it.
    bool SharesTile = false;
    /// The two items are equal and would merge but for their level, the last of their type: the
    /// drop goes on as one of unequal items, and the player is told why (BoardInputHandler's
    /// MergeRefusedAction).
    bool AtLastLevel = false;

    /// The placements to make, in order: none for None and Merge, one for Return and Move, two for
    /// Swap (the other item first, so the dragged item ends last among its siblings, drawn on top).
    const DropPlacement* begin() const { return placements.data(); }
    const DropPlacement* end() const { return placements.data() + placementCount; }
    std::size_t PlacementCount() const { return placementCount; }

private:
    void Place(BoardItem* item, const BoardPosition& target);

    std::array<DropPlacement, 2> placements{};
    std::size_t placementCount = 0;
};
