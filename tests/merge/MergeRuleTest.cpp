/*
 * Tests what happens when one item is dropped on another. The first tests ask MergeHelper for its
 * verdict alone; the others run a whole drag on the board and look at the items, tiles, particles
 * and registry afterwards. A merge removes both items and creates one of the next level on the
 * target's tile, while a pair that cannot merge stays on the board. The merge handler and the drag
 * handler both listen for the end of a drag, so the parameterized tests run with either one
 * created first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/GameTestSupport.h"
#include "merge/MergeHelper.h"

using GameTests::GameBoard;
using GameTests::GameContent;

TEST(MergeRule, EqualItemsMakeTheNextLevelAtTheDroppedOnItemsPosition) {
    GameContent content;
    GameBoard board;
    struct Case {
        const char* FirstType;
        int FirstLevel;
        const char* SecondType;
        int SecondLevel;
        bool SecondLocked;
        bool Merges;
    };
    // Shell's last level is 5 and gem's is 3, so equal pairs at those levels have nothing to
    // become.
    const Case cases[] = {
        {"shell", 0, "shell", 0, false, true},
        {"shell", 4, "shell", 4, false, true},
        {"leaf", 2, "leaf", 2, true, true},     // the lock plays no part
        {"shell", 0, "shell", 1, false, false},  // same type, other level
        {"shell", 1, "leaf", 1, false, false},   // other type, same level
        {"shell", 5, "shell", 5, false, false},  // the last level has no next one
        {"gem", 3, "gem", 3, false, false},
    };
    for (const Case& c : cases) {
        MergeItem& first = board.Spawn(c.FirstType, c.FirstLevel, 0, 0);
        // The second item stands away from the first, so the position in the result shows which of
        // the two it was taken from.
        MergeItem& second = board.Spawn(c.SecondType, c.SecondLevel, 2, 1, c.SecondLocked);
        const MergeResult result = MergeHelper::GetMergeResult(&first, &second);
        EXPECT_EQ(result.MergeSuccess, c.Merges)
            << c.FirstType << c.FirstLevel << " on " << c.SecondType << c.SecondLevel;
        if (c.Merges) {
            EXPECT_EQ(result.TypeId->ItemId(), c.FirstType);
            EXPECT_EQ(result.Level, c.FirstLevel + 1);
            EXPECT_EQ(*result.BoardPosition, BoardPosition(2, 1));
        } else {
            EXPECT_FALSE(result.TypeId.has_value());
            // Level 0 is also a real level, so a failed result can only be told apart by
            // MergeSuccess or by its empty type and position.
            EXPECT_EQ(result.Level, 0);
            EXPECT_FALSE(result.BoardPosition.has_value());
        }
        first.Destroy();
        second.Destroy();
        // Lets the destruction finish before the next case uses the same two tiles.
        board.World.Step(1.0f / 60.0f);
    }
}

TEST(MergeRule, TilesNoneAndTheItemItselfNeverMerge) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    EXPECT_FALSE(MergeHelper::GetMergeResult(&item, &board.Tile(1, 1)).MergeSuccess);
    EXPECT_FALSE(MergeHelper::GetMergeResult(&board.Tile(1, 1), &item).MergeSuccess);
    EXPECT_FALSE(MergeHelper::GetMergeResult(&item, nullptr).MergeSuccess);
    // An item equals itself in type and level, so identity has to be ruled out separately;
    // otherwise dropping an item on itself would merge it.
    EXPECT_FALSE(MergeHelper::GetMergeResult(&item, &item).MergeSuccess);
    // A default result counts as a failure, so an early return needs no further setup.
    EXPECT_FALSE(MergeResult().MergeSuccess);
}

namespace {

/// Both creation orders of the two drag-end listeners must give the same board.
class MergeHandlerOrder : public ::testing::TestWithParam<bool> {
protected:
    // Declared before the board because members are constructed in order and destroyed in reverse:
    // the content must exist before the board and outlive it.
    GameContent content;
    GameBoard board{GameBoard::Options{.MergeHandlerFirst = GetParam()}};
};

}  // namespace

TEST_P(MergeHandlerOrder, TwoEqualItemsBecomeOneOfTheNextLevelOnTheDroppedOnTile) {
    MergeItem& dragged = board.Spawn("shell", 0, 0, 0);
    MergeItem& target = board.Spawn("shell", 0, 2, 2);
    // Collects the items instead of setting a flag, so that a second raise for the same drop would
    // be noticed.
    std::vector<MergeItem*> merged;
    board.MergeHandler->MergedNewItem().CodeListeners.Add([&](MergeItem* item) {
        // Raised after the new item is placed and typed.
        EXPECT_EQ(item->Level(), 1);
        EXPECT_EQ(board.Tile(2, 2).OccupyingBoardItem(), item);
        merged.push_back(item);
    });
    board.DragAndDrop(dragged, &target.Owner());

    ASSERT_EQ(merged.size(), 1u);
    MergeItem& created = *merged.front();
    EXPECT_EQ(created.TypeId().ItemId(), "shell");
    EXPECT_EQ(created.BoardPosition(), BoardPosition(2, 2));
    EXPECT_EQ(created.Owner().WorldPosition(), board.Tile(2, 2).Owner().WorldPosition());
    EXPECT_EQ(created.Owner().Parent(), board.ItemRows->ItemRows()[2].Get());
    EXPECT_FALSE(created.IsLocked());
    // The tile the drag started from must be free again, although the item that stood there no
    // longer exists to leave it.
    EXPECT_TRUE(board.Tile(0, 0).CanHoldItem());
    ASSERT_EQ(board.ItemsOnBoard().size(), 1u);
    EXPECT_EQ(board.ItemsOnBoard().front(), &created);
    // The burst restarts where the merge happened.
    EXPECT_TRUE(board.Particles->IsShownSelf());
    EXPECT_EQ(board.Particles->WorldPosition(), board.Tile(2, 2).Owner().WorldPosition());
    EXPECT_EQ(board.OccupancyMismatch(), "");
    // The registry must have dropped both old items and taken in the new one.
    ASSERT_EQ(board.Registry->ActiveMergeItems().size(), 1u);
    EXPECT_EQ(board.Registry->ActiveMergeItems().front().Get(), &created);
}

TEST_P(MergeHandlerOrder, MergingWithALockedItemFreesTheLock) {
    MergeItem& dragged = board.Spawn("leaf", 1, 0, 1);
    // The locked item can only be the target, since a locked item cannot be dragged.
    MergeItem& locked = board.Spawn("leaf", 1, 1, 1, true);
    ASSERT_TRUE(board.Tile(1, 1).IsLocked());
    board.DragAndDrop(dragged, &locked.Owner());
    ASSERT_EQ(board.ItemsOnBoard().size(), 1u);
    MergeItem& created = *board.ItemsOnBoard().front();
    EXPECT_EQ(created.Level(), 2);
    EXPECT_FALSE(created.IsLocked());
    EXPECT_FLOAT_EQ(created.CanvasGroup()->Alpha(), 1.0f);
    // The lock goes away with the old item; the tile must follow and swap its locked look for the
    // normal one.
    EXPECT_FALSE(board.Tile(1, 1).IsLocked());
    EXPECT_TRUE(board.Tile(1, 1).NotLockedObject()->IsShownSelf());
    EXPECT_FALSE(board.Tile(1, 1).LockedObject()->IsShownSelf());
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST_P(MergeHandlerOrder, TwoItemsOfTheLastLevelSwapInstead) {
    MergeItem& a = board.Spawn("gem", 3, 0, 0);
    MergeItem& b = board.Spawn("gem", 3, 1, 0);
    board.DragAndDrop(a, &b.Owner());
    // With no level after 3 the merge handler has to leave the drop alone, so that the drag
    // handler can exchange the two positions.
    EXPECT_FALSE(a.IsDestroyed());
    EXPECT_FALSE(b.IsDestroyed());
    EXPECT_EQ(a.BoardPosition(), BoardPosition(1, 0));
    EXPECT_EQ(b.BoardPosition(), BoardPosition(0, 0));
    EXPECT_EQ(board.ItemsOnBoard().size(), 2u);
    EXPECT_FALSE(board.Particles->IsShownSelf());
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST_P(MergeHandlerOrder, UnequalItemsAndTilesAreNoMerge) {
    MergeItem& a = board.Spawn("shell", 0, 0, 0);
    MergeItem& b = board.Spawn("shell", 1, 1, 0);
    board.DragAndDrop(a, &b.Owner());
    // The second drop ends on an empty tile, so there is no item to merge with at all.
    board.DragAndDrop(b, &board.Tile(2, 2).Owner());
    EXPECT_EQ(board.ItemsOnBoard().size(), 2u);
    EXPECT_FALSE(board.Particles->IsShownSelf());
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

// Runs each of the parameterized tests above twice and names the runs after the handler created
// first, so a failure tells which order broke.
INSTANTIATE_TEST_SUITE_P(BothOrders, MergeHandlerOrder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "MergeHandlerFirst" : "DragHandlerFirst";
                         });

TEST(MergeHandler, AMergeFlagsTheRecordForLaterListeners) {
    GameContent content;
    GameBoard board;
    MergeItem& a = board.Spawn("shell", 2, 0, 0);
    MergeItem& b = board.Spawn("shell", 2, 1, 0);
    bool flagged = false;
    // Added after the board has set up its own listeners, and handed the record by reference, so
    // it sees the flag that the merge handler left in it.
    board.Input->DragItemEndAction.Add([&](DragBoardItemInfo& info) { flagged = info.FlaggedAsDestroyed; });
    board.DragAndDrop(a, &b.Owner());
    EXPECT_TRUE(flagged);
}
