/*
 * Runs a table of drops through a board and checks both the decision and its effects. In a row,
 * the dragged item starts on (0,0) and is let go over the row's target; the outcome is written
 * into the drag record, where the test's own listeners read it while others count merges, spawns
 * and destructions. A row runs once with the merge handler first and once with the drag handler
 * first, and both must agree. Two further tests cover the drawing order of a swap and equal items
 * without a merge handler.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/DropOutcome.h"
#include "board/GameTestSupport.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

/// Where the pointer lets go of the dragged item (which starts on tile (0,0)).
enum class Release { Nothing, Other, OthersTile, FreeTile, OwnTile, Itself };

// One row of the table, filled by position. The two flags at the end have defaults, so ordinary
// rows leave them out.
struct DropCase {
    const char* Name;
    /// The other item on tile (2,2), if any.
    const char* OtherType;
    int OtherLevel;
    bool OtherLocked;
    /// The dragged item on tile (0,0).
    const char* DraggedType;
    int DraggedLevel;
    ::Release Release;
    DropKind Kind;
    // How many items the drop puts on tiles: one for a move or a return, two for a swap, none for
    // a merge or a flagged record.
    std::size_t Placements;
    /// Where the dragged item and the other item end (none: destroyed by the merge).
    std::optional<BoardPosition> DraggedEnd;
    std::optional<BoardPosition> OtherEnd;
    /// A spawn fills the dragged item's tile while it is dragged.
    bool OwnTileTakenDuringDrag = false;
    /// The record arrives flagged, as if an earlier listener had destroyed the items.
    bool Flagged = false;
};

/// What one drop raised and what it decided, as heard by listeners added after the game's own.
struct Heard {
    int DragEnds = 0;
    int MergeDrops = 0;
    int Destroyed = 0;
    int Spawned = 0;
    int MergedEvents = 0;
    DropKind Kind = DropKind::None;
    // No row expects 99, so a drop that was not heard cannot match by chance, as it could with 0,
    // the count for a merge.
    std::size_t Placements = 99;
};

}  // namespace

TEST(DropOutcome, EachOutcomeMakesItsPlacementsAndRaisesItsEventsInEitherListenerOrder) {
    const BoardPosition own(0, 0);
    const BoardPosition others(2, 2);
    const BoardPosition free(2, 1);
    // For example, a shell dropped on an unlocked leaf swaps with two placements: the shell ends
    // on (2,2), the leaf on (0,0). Equal gems of level 3 swap as well, since the last level has
    // nothing to merge into. A drop on the item's own tile counts as a move, because the drag has
    // already freed that tile.
    const DropCase cases[] = {
        {"off the board", nullptr, 0, false, "shell", 0, Release::Nothing, DropKind::Return, 1, own, std::nullopt},
        {"onto its own tile", nullptr, 0, false, "shell", 0, Release::OwnTile, DropKind::Move, 1, own, std::nullopt},
        {"onto itself", nullptr, 0, false, "shell", 0, Release::Itself, DropKind::Return, 1, own, std::nullopt},
        {"onto a free tile", nullptr, 0, false, "shell", 0, Release::FreeTile, DropKind::Move, 1, free, std::nullopt},
        {"onto an occupied tile", "leaf", 0, false, "shell", 0, Release::OthersTile, DropKind::Return, 1, own, others},
        {"onto an unlocked unequal item", "leaf", 0, false, "shell", 0, Release::Other, DropKind::Swap, 2, others, own},
        {"onto a locked unequal item", "leaf", 1, true, "shell", 0, Release::Other, DropKind::Return, 1, own, others},
        {"onto an equal item", "shell", 0, false, "shell", 0, Release::Other, DropKind::Merge, 0, std::nullopt,
         std::nullopt},
        {"onto a locked equal item", "leaf", 2, true, "leaf", 2, Release::Other, DropKind::Merge, 0, std::nullopt,
         std::nullopt},
        {"onto an equal item of the last level", "gem", 3, false, "gem", 3, Release::Other, DropKind::Swap, 2, others,
         own},
        {"onto an item after a spawn took its tile", "leaf", 0, false, "shell", 0, Release::Other, DropKind::Return, 1,
         BoardPosition(1, 0), others, true},
        {"with a flagged record", "shell", 0, false, "shell", 0, Release::Other, DropKind::None, 0, own, others, false,
         true},
    };
    for (const DropCase& c : cases) {
        // The order in which the two handlers hear the end of a drag must not change the result,
        // so content and board are built anew for either order.
        for (const bool mergeHandlerFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (mergeHandlerFirst ? ", merge handler first" : ", drag handler first"));
            GameContent content;
            // Before the board: the items it destroys at its end still tell the listeners below.
            Heard heard;
            GameBoard board(GameBoard::Options{.MergeHandlerFirst = mergeHandlerFirst});
            MergeItem& dragged = board.Spawn(c.DraggedType, c.DraggedLevel, own.XCoord(), own.YCoord());
            MergeItem* other =
                c.OtherType ? &board.Spawn(c.OtherType, c.OtherLevel, others.XCoord(), others.YCoord(), c.OtherLocked)
                            : nullptr;

            // A merge frees both items, after which the raw pointers must not be used. These weak
            // references are taken before the drop so that the checks can ask first.
            const Engine::Ref<MergeItem> draggedRef(&dragged);
            const Engine::Ref<MergeItem> otherRef(other);
            board.Input->DragItemEndAction.Add([&](DragBoardItemInfo& info) {
                ++heard.DragEnds;
                heard.Kind = info.Outcome.Kind;
                heard.Placements = info.Outcome.PlacementCount();
            });
            board.Input->MergeDropAction.Add([&](DragBoardItemInfo&) { ++heard.MergeDrops; });
            // Added after the starting items, so those are not counted; a spawn made during the
            // drag is.
            board.Spawner->mergeItemSpawnedAction.Add([&](MergeItem*) { ++heard.Spawned; });
            board.MergeHandler->MergedNewItem().CodeListeners.Add([&](MergeItem*) { ++heard.MergedEvents; });
            dragged.destroyedAction.Add([&](BoardItem*) { ++heard.Destroyed; });
            if (other) {
                other->destroyedAction.Add([&](BoardItem*) { ++heard.Destroyed; });
            }

            Engine::SceneObject* target = nullptr;
            switch (c.Release) {
                case Release::Nothing:
                    target = nullptr;
                    break;
                case Release::Other:
                    // The rows with this release all name another item, so the pointer is not null
                    // here.
                    target = &other->Owner();
                    break;
                case Release::OthersTile:
                    target = &board.Tile(others.XCoord(), others.YCoord()).Owner();
                    break;
                case Release::FreeTile:
                    target = &board.Tile(free.XCoord(), free.YCoord()).Owner();
                    break;
                case Release::OwnTile:
                    target = &board.Tile(own.XCoord(), own.YCoord()).Owner();
                    break;
                case Release::Itself:
                    target = &dragged.Owner();
                    break;
            }
            // The gem spawned during the drag reaches the spawn counter too. Subtracting it leaves
            // what the drop itself spawned, 1 - 1 = 0 in that row.
            int spawnsBeforeDrop = 0;
            if (c.OwnTileTakenDuringDrag || c.Flagged) {
                board.Down(&dragged.Owner());
                // This step frees the dragged item's tile, so that the gem can land on it.
                board.DragTo(nullptr, {5.0f, 5.0f});
                if (c.OwnTileTakenDuringDrag) {
                    board.Spawn("gem", 0, own.XCoord(), own.YCoord());
                    spawnsBeforeDrop = 1;
                }
                if (c.Flagged) {
                    // The flagged record is raised directly in place of a release, so the end
                    // signal is still heard once.
                    DragBoardItemInfo info(&dragged, other);
                    info.FlaggedAsDestroyed = true;
                    board.Input->DragItemEndAction.Raise(info);
                } else {
                    board.Up(target);
                }
                board.Settle();
            } else {
                board.DragAndDrop(dragged, target);
            }

            EXPECT_EQ(heard.DragEnds, 1);
            EXPECT_EQ(heard.Kind, c.Kind);
            EXPECT_EQ(heard.Placements, c.Placements);
            const bool merges = c.Kind == DropKind::Merge;
            EXPECT_EQ(heard.MergeDrops, merges ? 1 : 0);
            // Both merged items count. The check has to run before the board ends, when the items
            // still on it would raise the counter as well.
            EXPECT_EQ(heard.Destroyed, merges ? 2 : 0);
            EXPECT_EQ(heard.Spawned - spawnsBeforeDrop, merges ? 1 : 0);
            EXPECT_EQ(heard.MergedEvents, merges ? 1 : 0);
            EXPECT_EQ(board.Particles->IsShownSelf(), merges);

            // The merge's items are freed by the end of the frames that passed; ask weakly.
            if (c.DraggedEnd) {
                ASSERT_TRUE(draggedRef);
                EXPECT_FALSE(dragged.IsDestroyed());
                EXPECT_EQ(dragged.BoardPosition(), *c.DraggedEnd);
            } else {
                EXPECT_FALSE(draggedRef);
            }
            if (other && c.OtherEnd) {
                ASSERT_TRUE(otherRef);
                EXPECT_FALSE(other->IsDestroyed());
                EXPECT_EQ(other->BoardPosition(), *c.OtherEnd);
            } else if (other) {
                EXPECT_FALSE(otherRef);
            }
            if (merges) {
                // The result stands on the other item's tile, one level higher: two items of level
                // 2 give one of level 3, and the dragged item's tile is left free.
                const BoardItem* created = board.Tile(others.XCoord(), others.YCoord()).OccupyingBoardItem();
                ASSERT_NE(created, nullptr);
                EXPECT_EQ(static_cast<const MergeItem*>(created)->Level(), c.DraggedLevel + 1);
                EXPECT_TRUE(board.Tile(own.XCoord(), own.YCoord()).CanHoldItem());
            }
            if (c.Flagged) {
                // Nothing was placed: the item still hangs under the dragging parent.
                EXPECT_EQ(dragged.Owner().Parent(), board.DraggingParent);
            } else {
                // The flagged row is left out, because the drag freed its item's tile and the item
                // has not been placed again.
                EXPECT_EQ(board.OccupancyMismatch(), "");
            }
        }
    }
}

TEST(DropOutcome, ASwapPlacesTheOtherItemFirstSoTheDraggedOneIsDrawnOnTop) {
    GameContent content;
    GameBoard board;
    MergeItem& a = board.Spawn("shell", 0, 0, 0);
    MergeItem& b = board.Spawn("leaf", 0, 2, 1);
    board.Down(&a.Owner());
    board.DragTo(&b.Owner(), {5.0f, 5.0f});
    // No Settle follows: on arrival the items leave the grid parent for their rows, and their
    // order under it could no longer be compared.
    board.Up(&b.Owner());
    // Both travel under the grid parent; the dragged item is its last child.
    ASSERT_EQ(a.Owner().Parent(), board.GridParent);
    ASSERT_EQ(b.Owner().Parent(), board.GridParent);
    EXPECT_EQ(a.Owner().SiblingIndex(), board.GridParent->ChildCount() - 1);
    EXPECT_EQ(b.Owner().SiblingIndex(), board.GridParent->ChildCount() - 2);
}

TEST(DropOutcome, WithoutAMergeHandlerEqualItemsSwapInsteadOfPilingUp) {
    GameContent content;
    GameBoard board;
    MergeItem& a = board.Spawn("shell", 0, 0, 0);
    MergeItem& b = board.Spawn("shell", 0, 2, 1);
    board.MergeHandler->Destroy();
    // The frame lets the destroyed handler leave the merge signal. The assertion then makes sure
    // that nobody listens, as otherwise the drop could merge and the swap would go untested.
    board.World.Step(1.0f / 60.0f);
    ASSERT_TRUE(board.Input->MergeDropAction.Empty());
    board.DragAndDrop(a, &b.Owner());
    EXPECT_EQ(a.BoardPosition(), BoardPosition(2, 1));
    EXPECT_EQ(b.BoardPosition(), BoardPosition(0, 0));
    EXPECT_EQ(board.OccupancyMismatch(), "");
}
