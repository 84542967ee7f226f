/*
 * Plays whole drops on a board and checks where the items end up. The first drag step frees the
 * item's tile while the item keeps its old position; the release then moves, swaps or returns it
 * and updates positions and tiles at once. The objects glide to their places afterwards, so checks
 * on final world positions come after Settle or the DragAndDrop helper. Two tests raise the end
 * signal by hand instead of releasing the pointer.
 */
#include <gtest/gtest.h>

#include "board/GameTestSupport.h"

using GameTests::GameBoard;
using GameTests::GameContent;

TEST(DragAndDrop, AnItemDroppedOnAFreeTileMovesOntoIt) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    GridTile& from = board.Tile(0, 0);
    GridTile& to = board.Tile(2, 1);
    board.Down(&item.Owner());
    board.DragTo(nullptr, {5.0f, 5.0f});
    // The first drag step frees the old tile; the item still names it until the drag ends.
    EXPECT_TRUE(from.CanHoldItem());
    EXPECT_EQ(item.BoardPosition(), BoardPosition(0, 0));
    EXPECT_EQ(item.Owner().Parent(), board.DraggingParent);
    // The drag switches this flag off, and the drop has to switch it on again, as checked below.
    EXPECT_FALSE(item.CanvasGroup()->BlocksPointer());
    board.Up(&to.Owner());
    EXPECT_EQ(item.BoardPosition(), BoardPosition(2, 1));
    EXPECT_FALSE(to.CanHoldItem());
    EXPECT_TRUE(from.CanHoldItem());
    EXPECT_TRUE(item.CanvasGroup()->BlocksPointer());
    // It travels under the grid parent, drawn last, and lands under its row's item row.
    EXPECT_EQ(item.Owner().Parent(), board.GridParent);
    EXPECT_EQ(item.Owner().SiblingIndex(), board.GridParent->ChildCount() - 1);
    // Position and tiles are final before this. Settle lets the glide run out, after which the
    // item hangs under row 1, the Y of tile (2,1).
    board.Settle();
    EXPECT_EQ(item.Owner().Parent(), board.ItemRows->ItemRows()[1].Get());
    EXPECT_EQ(item.Owner().WorldPosition(), to.Owner().WorldPosition());
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(DragAndDrop, AnItemDroppedOffTheBoardOrOnItsOwnTileReturns) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 1, 1);
    // The two targets reach the same end differently: off the board the item is returned, while
    // its own tile, freed by the first drag step, takes it as a free tile would.
    for (Engine::SceneObject* target : {static_cast<Engine::SceneObject*>(nullptr), &board.Tile(1, 1).Owner()}) {
        board.DragAndDrop(item, target);
        EXPECT_EQ(item.BoardPosition(), BoardPosition(1, 1));
        EXPECT_EQ(board.Tile(1, 1).OccupyingBoardItem(), &item);
        EXPECT_EQ(item.Owner().WorldPosition(), board.Tile(1, 1).Owner().WorldPosition());
        EXPECT_EQ(board.OccupancyMismatch(), "");
    }
}

TEST(DragAndDrop, AnItemDroppedOnAnOccupiedTileReturns) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    MergeItem& other = board.Spawn("leaf", 0, 2, 2);
    // The target is the tile under the other item, not that item, which makes the drop a return.
    // Aimed at the item itself, these two would swap.
    board.DragAndDrop(item, &board.Tile(2, 2).Owner());
    EXPECT_EQ(item.BoardPosition(), BoardPosition(0, 0));
    EXPECT_EQ(board.Tile(2, 2).OccupyingBoardItem(), &other);
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(DragAndDrop, TwoUnlockedItemsThatDoNotMergeSwapAndBothTilesKeepTheirNewOccupants) {
    GameContent content;
    GameBoard board;
    MergeItem& a = board.Spawn("shell", 0, 0, 0);
    MergeItem& b = board.Spawn("leaf", 0, 2, 1);
    // The types differ, so the items trade places. If a tile were cleared after its new occupant
    // had been entered, it would read as empty, and the occupant checks below would fail.
    board.DragAndDrop(a, &b.Owner());
    EXPECT_EQ(a.BoardPosition(), BoardPosition(2, 1));
    EXPECT_EQ(b.BoardPosition(), BoardPosition(0, 0));
    EXPECT_EQ(board.Tile(2, 1).OccupyingBoardItem(), &a);
    EXPECT_EQ(board.Tile(0, 0).OccupyingBoardItem(), &b);
    EXPECT_EQ(a.Owner().WorldPosition(), board.Tile(2, 1).Owner().WorldPosition());
    EXPECT_EQ(b.Owner().WorldPosition(), board.Tile(0, 0).Owner().WorldPosition());
    EXPECT_EQ(board.OccupancyMismatch(), "");

    // Moving either one on frees exactly its own tile.
    board.DragAndDrop(b, &board.Tile(1, 2).Owner());
    EXPECT_EQ(board.OccupancyMismatch(), "");
    EXPECT_TRUE(board.Tile(0, 0).CanHoldItem());
    EXPECT_EQ(board.Tile(2, 1).OccupyingBoardItem(), &a);
    board.DragAndDrop(a, &board.Tile(0, 2).Owner());
    EXPECT_EQ(board.OccupancyMismatch(), "");
    EXPECT_TRUE(board.Tile(2, 1).CanHoldItem());
    EXPECT_EQ(board.Tile(1, 2).OccupyingBoardItem(), &b);
    EXPECT_EQ(board.Tile(0, 2).OccupyingBoardItem(), &a);
}

TEST(DragAndDrop, AnItemDroppedOnALockedItemThatDoesNotMergeReturns) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    // The last argument locks the item. A locked item is not moved aside, so there is no swap and
    // the dropped item goes back.
    MergeItem& locked = board.Spawn("leaf", 1, 1, 0, true);
    board.DragAndDrop(item, &locked.Owner());
    EXPECT_EQ(item.BoardPosition(), BoardPosition(0, 0));
    EXPECT_EQ(locked.BoardPosition(), BoardPosition(1, 0));
    EXPECT_EQ(locked.Owner().WorldPosition(), board.Tile(1, 0).Owner().WorldPosition());
    EXPECT_TRUE(board.Tile(1, 0).IsLocked());
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(DragAndDrop, ARecordFlaggedAsDestroyedLeavesTheItemAlone) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    board.Down(&item.Owner());
    board.DragTo(nullptr, {5.0f, 5.0f});
    DragBoardItemInfo info(&item, &board.Tile(2, 2));
    // The item itself is alive, so the flag alone must keep it from being placed. It stays as the
    // drag left it: not interactable, under the dragging parent and with its old position.
    info.FlaggedAsDestroyed = true;
    board.Input->DragItemEndAction.Raise(info);
    EXPECT_FALSE(item.CanvasGroup()->Interactable());
    EXPECT_EQ(item.BoardPosition(), BoardPosition(0, 0));
    EXPECT_TRUE(board.Tile(2, 2).CanHoldItem());
    EXPECT_EQ(item.Owner().Parent(), board.DraggingParent);
}

TEST(DragAndDrop, ADragEndForADestroyedItemDoesNothing) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    MergeItem& other = board.Spawn("shell", 0, 1, 0);
    // Both are shells of level 0 and would merge if this one were alive. No frame passes before
    // the signal is raised, so the pointer in the record still refers to an object.
    item.Destroy();
    DragBoardItemInfo info(&item, &other);
    board.Input->DragItemEndAction.Raise(info);
    board.World.Step(1.0f / 60.0f);
    EXPECT_EQ(board.ItemsOnBoard().size(), 1u);
    EXPECT_EQ(board.Tile(1, 0).OccupyingBoardItem(), &other);
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(DragAndDrop, AnItemDroppedOnItselfReturnsAndDoesNotMerge) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 1, 1);
    // An item equals itself in type and level, so without a check for identity this drop would
    // pass as a merge.
    board.DragAndDrop(item, &item.Owner());
    EXPECT_EQ(board.ItemsOnBoard().size(), 1u);
    EXPECT_EQ(item.BoardPosition(), BoardPosition(1, 1));
    EXPECT_FALSE(item.IsDestroyed());
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(DragAndDrop, ADraggedItemTrailsThePointerAtItsSpeed) {
    GameContent content;
    GameBoard board(GameBoard::Options{.DragMoveSpeed = 1.0f});
    MergeItem& item = board.Spawn("shell", 0, 1, 1);
    const Engine::Vector3 start = item.Owner().WorldPosition();
    board.Down(&item.Owner());
    // The pointer jumps 600 to the right; at speed 1, one frame of 1/60 second covers 600 / 60 =
    // 10 of that.
    board.DragTo(nullptr, {start.X + 600.0f, start.Y});
    board.World.Step(1.0f / 60.0f);
    EXPECT_NEAR(item.Owner().WorldPosition().X, start.X + 10.0f, 1e-3f);
}

TEST(DragAndDrop, AnItemWhoseTileWasFilledDuringItsDragReturnsToAFreeTile) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    board.Down(&item.Owner());
    board.DragTo(nullptr, {5.0f, 5.0f});
    // A spawn lands on the tile the drag freed.
    MergeItem& newcomer = board.Spawn("leaf", 0, 0, 0);
    // The item still names (0,0), which the newcomer now holds. Going back there would put two
    // items on one tile, so it gets the free tile (1,0).
    board.Up(nullptr);
    board.Settle();
    EXPECT_EQ(board.Tile(0, 0).OccupyingBoardItem(), &newcomer);
    EXPECT_EQ(item.BoardPosition(), BoardPosition(1, 0));
    EXPECT_EQ(board.Tile(1, 0).OccupyingBoardItem(), &item);
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(DragAndDrop, NoSwapIntoATileFilledDuringTheDrag) {
    GameContent content;
    GameBoard board;
    MergeItem& a = board.Spawn("shell", 0, 0, 0);
    MergeItem& b = board.Spawn("leaf", 0, 2, 2);
    board.Down(&a.Owner());
    board.DragTo(nullptr, {5.0f, 5.0f});
    // With (0,0) taken, a swap would send b to an occupied tile. The drop becomes a return
    // instead: b stays, and a goes to the free tile (1,0).
    MergeItem& newcomer = board.Spawn("gem", 0, 0, 0);
    board.Up(&b.Owner());
    board.Settle();
    EXPECT_EQ(b.BoardPosition(), BoardPosition(2, 2));
    EXPECT_EQ(board.Tile(0, 0).OccupyingBoardItem(), &newcomer);
    EXPECT_EQ(a.BoardPosition(), BoardPosition(1, 0));
    EXPECT_EQ(board.OccupancyMismatch(), "");
}
