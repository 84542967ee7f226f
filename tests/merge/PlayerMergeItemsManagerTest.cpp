/*
 * Tests the registry that keeps the active items in creation order. While the board is being built
 * it places the locked starting items on random tiles, and afterwards it follows spawns, merges
 * and destruction. Counting and removing by type and level deal with unlocked items only. Several
 * tests finish with OccupancyMismatch, where an empty text means that items and tiles agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/GameTestSupport.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/core/Random.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

const MergeItemTypeId Shell("shell");

// Turns the registry's handles into plain pointers, so that tests can compare identity and order
// in one step.
std::vector<MergeItem*> Listed(const PlayerMergeItemsManager& registry) {
    std::vector<MergeItem*> items;
    for (const auto& item : registry.ActiveMergeItems()) {
        items.push_back(item.Get());
    }
    return items;
}

}  // namespace

TEST(ItemRegistry, WithoutStartingItemsTheBoardStartsEmpty) {
    GameContent content;
    GameBoard board;
    EXPECT_TRUE(board.Registry->ActiveMergeItems().empty());
    EXPECT_TRUE(board.ItemsOnBoard().empty());
}

TEST(ItemRegistry, PlacesTheLockedStartingItemsOnLockedTiles) {
    GameContent content;
    // Seeded before the board exists, because its construction already places the starting items.
    Engine::Random::Seed(11);
    GameBoard board(GameBoard::Options{.LockedItems = 6});
    const auto items = Listed(*board.Registry);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(board.ItemsOnBoard().size(), 6u);
    for (MergeItem* item : items) {
        EXPECT_TRUE(item->IsLocked());
        // Starting items have level 0 or 1 only.
        EXPECT_LE(item->Level(), 1);
        EXPECT_FLOAT_EQ(item->CanvasGroup()->Alpha(), 0.5f);
        GridTile& tile = board.Tile(item->BoardPosition().XCoord(), item->BoardPosition().YCoord());
        EXPECT_EQ(tile.OccupyingBoardItem(), item);
        EXPECT_TRUE(tile.IsLocked());
        EXPECT_TRUE(tile.LockedObject()->IsShownSelf());
        EXPECT_EQ(item->Owner().Parent(),
                  board.ItemRows->ItemRows()[static_cast<std::size_t>(item->BoardPosition().YCoord())].Get());
        // Locked items are never counted.
        EXPECT_EQ(board.Registry->GetTotalMatchingItems(item->TypeId(), item->Level()), 0);
    }
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(ItemRegistry, AFullBoardLeavesTheRemainingStartingItemsOut) {
    GameContent content;
    // Must be opened before the board, since the warning is logged while the board is being built.
    TestSupport::LogCapture log;
    GameBoard board(GameBoard::Options{.Width = 2, .Height = 2, .LockedItems = 6});
    // The 2 x 2 board has four tiles, so four of the six items are placed and two are left out
    // with a warning, not an error.
    EXPECT_EQ(board.Registry->ActiveMergeItems().size(), 4u);
    EXPECT_TRUE(board.Grid->IsBoardFull());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "totalFirstPlayLockedItems is 6 but the board took 4"), 1u) << log.All();
}

TEST(ItemRegistry, AStartingCountFarBeyondTheTilesFillsTheBoardAndWarnsOnce) {
    GameContent content;
    TestSupport::LogCapture log;
    // Placement has to stop once the board is full. Trying all two billion would keep the test
    // running, and a warning per item would flood the log.
    GameBoard board(GameBoard::Options{.Width = 2, .Height = 2, .LockedItems = 2'000'000'000});
    EXPECT_EQ(board.Registry->ActiveMergeItems().size(), 4u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u) << log.All();
}

TEST(ItemRegistry, CountsUnlockedItemsOfATypeAndLevel) {
    GameContent content;
    GameBoard board;
    board.Spawn("shell", 1, 0, 0);
    board.Spawn("shell", 1, 1, 0);
    board.Spawn("shell", 1, 2, 0, true);
    board.Spawn("shell", 2, 0, 1);
    board.Spawn("leaf", 1, 1, 1);
    // Three shells of level 1 are on the board, but the locked one is left out, which gives 2.
    EXPECT_EQ(board.Registry->GetTotalMatchingItems(Shell, 1), 2);
    EXPECT_EQ(board.Registry->GetTotalMatchingItems(MergeItemTypeId(std::string("shell")), 2), 1);
    EXPECT_EQ(board.Registry->GetTotalMatchingItems(MergeItemTypeId("leaf"), 1), 1);
    // Type ids are case-sensitive, so "Shell" matches nothing.
    EXPECT_EQ(board.Registry->GetTotalMatchingItems(MergeItemTypeId("Shell"), 1), 0);
    EXPECT_EQ(board.Registry->GetTotalMatchingItems(Shell, 0), 0);
}

TEST(ItemRegistry, RemovesTheOldestMatchingItemsFirst) {
    GameContent content;
    GameBoard board;
    // Created first but placed on the last tile, so removal by age and removal by board position
    // would choose different items.
    MergeItem& a = board.Spawn("shell", 0, 2, 2);
    board.Spawn("leaf", 0, 0, 2);
    MergeItem& b = board.Spawn("shell", 0, 1, 0);
    MergeItem& c = board.Spawn("shell", 0, 0, 0);
    // An amount of zero leaves the registry as it is.
    board.Registry->RemoveItemFromActive(Shell, 0, 0);
    EXPECT_EQ(board.Registry->ActiveMergeItems().size(), 4u);

    board.Registry->RemoveItemFromActive(Shell, 0, 2);
    EXPECT_TRUE(a.IsDestroyed());
    EXPECT_TRUE(b.IsDestroyed());
    EXPECT_FALSE(c.IsDestroyed());
    // Both tiles are free before any frame has run, so a caller can use them straight after the
    // removal.
    EXPECT_TRUE(board.Tile(2, 2).CanHoldItem());
    EXPECT_TRUE(board.Tile(1, 0).CanHoldItem());
    ASSERT_EQ(board.Registry->ActiveMergeItems().size(), 2u);
    // The survivors keep their order: the leaf comes first and the youngest shell second.
    EXPECT_EQ(board.Registry->ActiveMergeItems()[1].Get(), &c);
    board.World.Step(1.0f / 60.0f);
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(ItemRegistry, RemovingMoreThanThereAreRemovesThoseAndWarns) {
    GameContent content;
    GameBoard board;
    MergeItem& a = board.Spawn("shell", 3, 0, 0);
    MergeItem& locked = board.Spawn("shell", 3, 1, 0, true);
    TestSupport::LogCapture log;
    // Only one unlocked shell of this level exists, so the request for three is met in part: that
    // one goes, the locked one stays, and the warning gives both numbers.
    board.Registry->RemoveItemFromActive(Shell, 3, 3);
    EXPECT_TRUE(a.IsDestroyed());
    EXPECT_FALSE(locked.IsDestroyed());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "asked to remove 3"), 1u) << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "only 1"), 1u) << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << log.All();
    EXPECT_EQ(board.Registry->ActiveMergeItems().size(), 1u);
}

TEST(ItemRegistry, FollowsSpawnsMergesAndDestructionInCreationOrder) {
    GameContent content;
    GameBoard board;
    MergeItem& first = board.Spawn("leaf", 0, 0, 0);
    MergeItem& second = board.Spawn("leaf", 0, 1, 0);
    MergeItem& third = board.Spawn("gem", 0, 2, 0);
    EXPECT_EQ(Listed(*board.Registry), (std::vector<MergeItem*>{&first, &second, &third}));
    board.DragAndDrop(first, &second.Owner());
    const auto items = Listed(*board.Registry);
    ASSERT_EQ(items.size(), 2u);
    // The merge takes out the first two and appends the new item, so the untouched gem moves to
    // the front.
    EXPECT_EQ(items[0], &third);
    EXPECT_EQ(items[1]->Level(), 1);
    EXPECT_EQ(items[1]->BoardPosition(), BoardPosition(1, 0));

    // Destroyed through its scene object instead of the item itself; the registry must still have
    // dropped it after the next frame.
    third.Owner().Destroy();
    board.World.Step(1.0f / 60.0f);
    EXPECT_EQ(board.Registry->ActiveMergeItems().size(), 1u);
}

TEST(ItemRegistry, TheRegistryMayGoBeforeItsItems) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    // From here on items are destroyed and spawned with no registry to tell, and the tiles must
    // still keep track of them.
    board.Registry->Destroy();
    board.World.Step(1.0f / 60.0f);
    item.Destroy();
    board.Spawn("shell", 0, 1, 1);
    board.World.Step(1.0f / 60.0f);
    EXPECT_EQ(board.OccupancyMismatch(), "");
}
