// The game scene end to end: the real scene and content, a finger through the UI event system.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "missions/OrderStrip.h"
#include "board/DraggableItemHandler.h"
#include "engine/automation/ScriptCommands.h"
#include "engine/automation/ScriptError.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/ui/Image.h"
#include "chests/Chest.h"
#include "game/RunnerHooks.h"
#include "merge/MergeHandler.h"
#include "merge/MergeItemVariant.h"
#include "merge/MergeItemVariantLevel.h"

namespace {

using GameSceneTests::GameScene;

// Plays the real game scene with simulated fingers and script lines, then checks that items, tiles
// and the registry of active items agree. A typical test picks free tiles, spawns items on them,
// drags from tile to tile and reads back who stands where, closing with the scene's own board
// check. googletest builds a new fixture object for each TEST_F, so no test sees the items another
// one moved. The GameSceneFile tests further down build their scene themselves and look at its
// structure instead: component order, drawing order, pointer hits and the item template.
class GameSceneTest : public ::testing::Test {
protected:
    GameScene game;
};

TEST_F(GameSceneTest, StartsWithSixLockedItemsOnLockedTilesOfASevenByNineBoard) {
    EXPECT_EQ(game.Grid->Width(), 7);
    EXPECT_EQ(game.Grid->Height(), 9);
    // 7 columns by 9 rows make the 63 tiles.
    ASSERT_EQ(game.Grid->Tiles().size(), 63u);
    EXPECT_EQ(game.ItemRows->ItemRows().size(), 9u);
    // These six are the baseline for the item counts in later tests, such as 6 + 2 = 8 after two
    // spawns that do not merge.
    ASSERT_EQ(game.Registry->ActiveMergeItems().size(), 6u);
    for (const auto& item : game.Registry->ActiveMergeItems()) {
        EXPECT_TRUE(item->IsLocked());
        EXPECT_FLOAT_EQ(item->CanvasGroup()->Alpha(), 0.5f);
        EXPECT_TRUE(game.Tile(item->BoardPosition()).LockedObject()->IsShownSelf());
    }
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, TilesAreCellsOf140PixelsCentredOnTheBoard) {
    // The board spans most of the canvas width: its centre lies at canvas (540, 1130), 7 columns
    // from x 120 to 960, 9 rows from y 1690 down to 570.
    const Engine::Vector2 topLeft = game.PointOf({0, 0});
    // Positions are column first, then row, and rows count downwards while canvas Y counts
    // upwards. From the first to the last centre there are 6 steps of 140 in X (960 - 120 = 840)
    // and 8 steps in Y (1690 - 570 = 1120).
    const Engine::Vector2 bottomRight = game.PointOf({6, 8});
    EXPECT_FLOAT_EQ(topLeft.X, 120.0f);
    EXPECT_FLOAT_EQ(topLeft.Y, 1690.0f);
    EXPECT_FLOAT_EQ(bottomRight.X, 960.0f);
    EXPECT_FLOAT_EQ(bottomRight.Y, 570.0f);
    EXPECT_EQ(game.Tile({3, 2}).Owner().Name(), "GridTile(3,2)");
    // Compares addresses, so the hit must be this very tile object. An item's root takes hits too
    // and is drawn over the tiles, so this also needs tile (0,0) to hold no item.
    EXPECT_EQ(game.Events->HitTest(topLeft), &game.Tile({0, 0}).Owner());
}

TEST_F(GameSceneTest, DragOntoAFreeTileMovesTheItemThere) {
    const auto tiles = game.FreeTiles(2);
    MergeItem& item = game.Spawn("shell", 0, tiles[0]);
    // Checked before the drag as well, so that a mismatch afterwards can only come from the drag
    // and not from the spawn.
    ASSERT_EQ(game.BoardMismatch(), "");

    game.Drag(tiles[0], tiles[1]);

    EXPECT_EQ(item.BoardPosition(), tiles[1]);
    EXPECT_EQ(game.ItemAt(tiles[1]), &item);
    // The item counts as moved only if its old tile is free again; a tile still holding on to it
    // would refuse the next item.
    EXPECT_TRUE(game.Tile(tiles[0]).CanHoldItem());
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, DragOntoAnUnlockedItemThatDoesNotMergeSwapsThemAndBothTilesStayTrue) {
    // All four tiles are picked before anything is spawned: two for the items and two that stay
    // empty as targets for the later moves. The shell goes from 0 to 1 to 2, the leaf from 1 to 0
    // to 3.
    const auto tiles = game.FreeTiles(4);
    MergeItem& shell = game.Spawn("shell", 0, tiles[0]);
    MergeItem& leaf = game.Spawn("leaf", 0, tiles[1]);

    game.Drag(tiles[0], tiles[1]);
    EXPECT_EQ(game.ItemAt(tiles[1]), &shell);
    EXPECT_EQ(game.ItemAt(tiles[0]), &leaf);
    EXPECT_EQ(game.BoardMismatch(), "");

    // Each moves on again: the tile it leaves is freed, the other tile keeps its own occupant.
    game.Drag(tiles[1], tiles[2]);
    EXPECT_EQ(game.ItemAt(tiles[2]), &shell);
    // After the swap this tile must know the shell as its occupant, not the leaf that stood here
    // first, or it would not be freed now.
    EXPECT_TRUE(game.Tile(tiles[1]).CanHoldItem());
    EXPECT_EQ(game.ItemAt(tiles[0]), &leaf);
    EXPECT_EQ(game.BoardMismatch(), "");

    game.Drag(tiles[0], tiles[3]);
    EXPECT_EQ(game.ItemAt(tiles[3]), &leaf);
    EXPECT_TRUE(game.Tile(tiles[0]).CanHoldItem());
    EXPECT_EQ(game.ItemAt(tiles[2]), &shell);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, EqualItemsMergeIntoTheNextLevelOnTheTargetTileWithABurst) {
    const auto tiles = game.FreeTiles(2);
    game.Spawn("gem", 2, tiles[0]);
    game.Spawn("gem", 2, tiles[1]);
    std::vector<MergeItem*> merged;
    MergeHandler* handler = game.World->ActiveScene().Root(0).GetComponentInChildren<MergeHandler>();
    ASSERT_NE(handler, nullptr);
    // The listener keeps a reference to the local vector, so it must be added before the drag and
    // no merge may be triggered after this test's body ends.
    handler->MergedNewItem().CodeListeners.Add([&](MergeItem* item) { merged.push_back(item); });

    game.Drag(tiles[0], tiles[1], 4);

    MergeItem* result = game.ItemAt(tiles[1]);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->TypeId().ItemId(), "gem");
    EXPECT_EQ(result->Level(), 3);
    EXPECT_FALSE(result->IsLocked());
    // Comparing the whole list checks two things at once: the event fired exactly once, and it
    // passed the item that now stands on the target tile.
    EXPECT_EQ(merged, std::vector<MergeItem*>{result});
    EXPECT_TRUE(game.Tile(tiles[0]).CanHoldItem());
    // A merge result is a new registry entry, added at the end.
    EXPECT_EQ(game.Registry->ActiveMergeItems().back().Get(), result);
    EXPECT_EQ(game.BoardMismatch(), "");
    // The burst was started where the items met.
    ASSERT_NE(game.Particles, nullptr);
    EXPECT_TRUE(game.Particles->Owner().IsShown());
    const Engine::Vector3 burst = game.Particles->Owner().WorldPosition();
    // Only X and Y are compared; the burst's depth is left open.
    EXPECT_FLOAT_EQ(burst.X, game.PointOf(tiles[1]).X);
    EXPECT_FLOAT_EQ(burst.Y, game.PointOf(tiles[1]).Y);
}

TEST_F(GameSceneTest, ADropOnALockedEqualItemMergesAndTheLockIsGone) {
    MergeItem* locked = game.AnyLockedItem();
    ASSERT_NE(locked, nullptr);
    // Position, type and level are copied before the drag. Afterwards the old pointer is used for
    // nothing but an address comparison, because the merge replaces the item it points to.
    const BoardPosition target = locked->BoardPosition();
    const std::string type = locked->TypeId().ItemId();
    const int level = locked->Level();
    const auto tiles = game.FreeTiles(1);
    game.Spawn(type, level, tiles[0]);

    game.Drag(tiles[0], target);

    MergeItem* result = game.ItemAt(target);
    ASSERT_NE(result, nullptr);
    // The merge must yield another object, not the old item unlocked and raised a level.
    EXPECT_NE(result, locked);
    EXPECT_EQ(result->TypeId().ItemId(), type);
    EXPECT_EQ(result->Level(), level + 1);
    EXPECT_FALSE(result->IsLocked());
    EXPECT_FLOAT_EQ(result->CanvasGroup()->Alpha(), 1.0f);
    EXPECT_FALSE(game.Tile(target).IsLocked());
    EXPECT_TRUE(game.Tile(target).NotLockedObject()->IsShownSelf());
    EXPECT_FALSE(game.Tile(target).LockedObject()->IsShownSelf());
    // Six at the start and one spawned make 7; the merge takes two away and adds one, which gives
    // 6 again.
    EXPECT_EQ(game.Registry->ActiveMergeItems().size(), 6u);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, TwoLastLevelItemsDoNotMergeButSwap) {
    const auto tiles = game.FreeTiles(2);
    MergeItem& first = game.Spawn("star", 5, tiles[0]);
    MergeItem& second = game.Spawn("star", 5, tiles[1]);

    game.Drag(tiles[0], tiles[1]);

    EXPECT_EQ(game.ItemAt(tiles[1]), &first);
    EXPECT_EQ(game.ItemAt(tiles[0]), &second);
    EXPECT_EQ(first.Level(), 5);
    EXPECT_EQ(second.Level(), 5);
    // Both stars still count next to the six starting items. A merge would have left 7.
    EXPECT_EQ(game.Registry->ActiveMergeItems().size(), 8u);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, ADropOffTheBoardOrOnItsOwnTileSendsTheItemBack) {
    const auto tiles = game.FreeTiles(1);
    MergeItem& item = game.Spawn("flower", 1, tiles[0]);
    // The lowest row's centre is at y 570 and a cell is 140 high, so the board ends at y 500. The
    // drop at y 200 is well below that.
    const Engine::Vector2 home = game.PointOf(tiles[0]);

    // Below the board, where nothing takes the pointer.
    game.Drag(home, {540.0f, 200.0f});
    EXPECT_EQ(game.ItemAt(tiles[0]), &item);
    EXPECT_EQ(game.BoardMismatch(), "");

    // Out and back onto its own tile.
    game.Down(home);
    // 150 pixels each way is more than a cell's 140, so the finger truly leaves the tile. The
    // release 2 and 1 pixels off the centre is well inside the 70 pixels to the tile's edge.
    game.Move({home.X + 150.0f, home.Y - 150.0f});
    game.Move({home.X + 2.0f, home.Y + 1.0f});
    game.Up({home.X + 2.0f, home.Y + 1.0f});
    game.Settle();
    EXPECT_EQ(game.ItemAt(tiles[0]), &item);
    EXPECT_EQ(item.BoardPosition(), tiles[0]);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, ALockedItemDoesNotMove) {
    MergeItem* locked = game.AnyLockedItem();
    ASSERT_NE(locked, nullptr);
    const BoardPosition home = locked->BoardPosition();
    const Engine::Vector3 before = locked->Owner().WorldPosition();
    const auto tiles = game.FreeTiles(1);

    game.Drag(home, tiles[0]);

    EXPECT_EQ(game.ItemAt(home), locked);
    EXPECT_TRUE(game.Tile(tiles[0]).CanHoldItem());
    // An exact comparison without tolerance: the locked item must not have been carried along and
    // sent back, even by a rounding error.
    EXPECT_EQ(locked->Owner().WorldPosition(), before);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, ASecondFingerDuringADragIsIgnored) {
    const auto tiles = game.FreeTiles(4);
    MergeItem& dragged = game.Spawn("leaf", 2, tiles[0]);
    MergeItem& other = game.Spawn("shell", 2, tiles[1]);
    const Engine::Vector2 from = game.PointOf(tiles[0]);
    const Engine::Vector2 to = game.PointOf(tiles[2]);
    const Engine::Vector2 otherFrom = game.PointOf(tiles[1]);
    const Engine::Vector2 otherTo = game.PointOf(tiles[3]);

    // The last argument tells the fingers apart: 0 is the one that drags, 1 the one to be ignored.
    game.Down(from, 0);
    game.Move({from.X + 30.0f, from.Y - 20.0f}, 0);
    game.Move({from.X + 60.0f, from.Y - 40.0f}, 0);
    // A second finger presses the other item, drags it to a free tile and lets go.
    game.Down(otherFrom, 1);
    game.Move({otherFrom.X + 40.0f, otherFrom.Y}, 1);
    game.Move(otherTo, 1);
    game.Up(otherTo, 1);
    // Asked after finger 1 has gone through a whole press, move and release, since its release
    // must not end the drag of finger 0.
    EXPECT_TRUE(game.Input->IsDraggingItem());
    // The first finger carries on and drops its item.
    game.Move(to, 0);
    game.Up(to, 0);
    game.Settle();

    EXPECT_EQ(game.ItemAt(tiles[2]), &dragged);
    EXPECT_EQ(game.ItemAt(tiles[1]), &other);
    // Shows that the second finger carried nothing to its target, while the check before it shows
    // that its item stayed at home.
    EXPECT_TRUE(game.Tile(tiles[3]).CanHoldItem());
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, ADraggedItemFollowsTheFingerCloselyAndGlidesHomeInAFractionOfASecond) {
    const auto tiles = game.FreeTiles(1);
    MergeItem& item = game.Spawn("gem", 0, tiles[0]);
    const Engine::Vector2 home = game.PointOf(tiles[0]);
    // Across the board and past its bottom edge, where nothing takes the pointer.
    const Engine::Vector2 far{home.X > 540.0f ? 240.0f : 840.0f, 300.0f};

    game.Down(home);
    // Ten equal steps with t from 0.1 to 1.0, so the last move ends at the far point. From x 120
    // to x 840, for example, each step is 72 pixels.
    for (int i = 1; i <= 10; ++i) {
        const float t = static_cast<float>(i) / 10.0f;
        game.Move({home.X + (far.X - home.X) * t, home.Y + (far.Y - home.Y) * t});
    }
    // Drawn over the board while dragged, and only a few pixels behind after two frames at rest.
    EXPECT_GT(item.Owner().Parent()->SiblingIndex(), game.ItemRows->ItemRows().front()->Parent()->SiblingIndex());
    game.Frame();
    game.Frame();
    const Engine::Vector3 at = item.Owner().WorldPosition();
    EXPECT_LT(Engine::Vector3::Distance(at, {far.X, far.Y, 0.0f}), 60.0f);

    // Released off the board: home within half a second.
    game.Up(far);
    // 29 frames of 1/60 s are about 0.483 s, just under the half second allowed. The frames are
    // counted here instead of calling Settle, because the time the glide takes is what is tested.
    game.World->StepFrames(29, 1.0f / 60.0f);
    EXPECT_LT(Engine::Vector3::Distance(item.Owner().WorldPosition(), game.Grid->GetWorldPosition(tiles[0])), 0.01f);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, ASpawnLineRefusesWhatCannotBePlaced) {
    // Taken from the scene instead of written out, so the case for an occupied tile holds wherever
    // the starting items are placed.
    const BoardPosition occupied = game.AnyLockedItem()->BoardPosition();
    struct Case {
        std::vector<std::string> Words;
        std::string Message;
    };
    // Each message is a part of the expected error text. The numbers sit right at the limits:
    // levels run from 0 to 5, columns to 6 and rows to 8, so 6, -1, 7 and 9 are the first values
    // outside.
    const std::vector<Case> cases = {
        {{"pearl", "0", "0", "0"}, "unknown item type 'pearl'"},
        {{"shell", "6", "0", "0"}, "item type 'shell' has no level 6"},
        {{"shell", "-1", "0", "0"}, "has no level -1"},
        {{"shell", "0", "7", "0"}, "tile (7,0) is off the board"},
        {{"shell", "0", "0", "9"}, "tile (0,9) is off the board"},
        {{"shell", "0", std::to_string(occupied.XCoord()), std::to_string(occupied.YCoord())}, "is occupied"},
        {{"shell", "zero", "0", "0"}, "LEVEL must be a whole number"},
        {{"shell", "0", "0"}, "expected spawn TYPE LEVEL X Y [locked]"},
        {{"shell", "0", "0", "0", "frozen"}, "may only be 'locked'"},
    };
    for (const Case& c : cases) {
        Engine::ScriptLine line;
        line.Command = "spawn";
        line.Arguments = c.Words;
        try {
            RunnerHooks::RunSpawnLine(line);
            // Records a failure but lets the loop go on, so one accepted line does not hide the
            // remaining cases. An exception other than ScriptError is not caught here and fails
            // the test.
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const Engine::ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
    // A refused line must leave nothing behind, neither an item in the registry nor a tile marked
    // as taken.
    EXPECT_EQ(game.Registry->ActiveMergeItems().size(), 6u);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(GameSceneTest, ALockedSpawnLocksTheItemAndItsTile) {
    const auto tiles = game.FreeTiles(1);
    MergeItem& item = game.Spawn("leaf", 1, tiles[0], true);
    EXPECT_TRUE(item.IsLocked());
    EXPECT_TRUE(game.Tile(tiles[0]).IsLocked());
    EXPECT_EQ(game.Registry->ActiveMergeItems().back().Get(), &item);
    EXPECT_EQ(game.BoardMismatch(), "");
}

// ---- how the scene is put together ----

/// Every component of the scene in file order, which is the order they are created in.
std::vector<std::string> ComponentOrder(const Engine::SceneObject& object) {
    std::vector<std::string> order;
    // An object's own components come first, then those of each child with everything beneath it.
    // A parent with A and B and a child with C give A, B, C.
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        order.push_back(object.ComponentAt(i).ClassName());
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        // The returned list is a temporary that lives until the loop ends, so its names can be
        // moved out instead of copied.
        for (auto& name : ComponentOrder(object.Child(i))) {
            order.push_back(std::move(name));
        }
    }
    return order;
}

std::size_t IndexOf(const std::vector<std::string>& order, const std::string& name) {
    const auto it = std::find(order.begin(), order.end(), name);
    // A missing name fails the test here, but the function still returns the list's length. That
    // keeps a comparison such as "missing is after X" from passing unnoticed. If a class occurs
    // more than once, the first one counts.
    EXPECT_NE(it, order.end()) << name;
    return static_cast<std::size_t>(it - order.begin());
}

TEST(GameSceneFile, CreatesTheItemRowManagerBeforeTheRegistryAndTheMergeHandlerBeforeTheDragHandler) {
    GameScene game;
    const std::vector<std::string> order = ComponentOrder(game.World->ActiveScene().Root(0));
    // The registry places the starting items at once, under the item rows.
    EXPECT_LT(IndexOf(order, "ItemRowManager"), IndexOf(order, "PlayerMergeItemsManager"));
    EXPECT_LT(IndexOf(order, "GridManager"), IndexOf(order, "PlayerMergeItemsManager"));
    // The scene keeps its authored order; the drop itself is decided once, whatever the order.
    EXPECT_LT(IndexOf(order, "MergeHandler"), IndexOf(order, "DraggableItemHandler"));
    EXPECT_LT(IndexOf(order, "BoardInputHandler"), IndexOf(order, "MergeHandler"));
    for (const auto& item : game.Registry->ActiveMergeItems()) {
        const auto& rows = game.ItemRows->ItemRows();
        // An item hangs under the row with the index of its Y coordinate. at() throws if a
        // position has no row, instead of reading past the list.
        EXPECT_EQ(item->Owner().Parent(), rows.at(static_cast<std::size_t>(item->BoardPosition().YCoord())).Get());
    }
}

TEST(GameSceneFile, DrawsItemRowsOverTileRowsAndADraggedItemOverBoth) {
    GameScene game;
    const Engine::SceneObject* tileRows = game.Grid->GridParent();
    const Engine::SceneObject* itemRowParent = game.ItemRows->ItemRows().front()->Parent();
    // Sibling indices can be compared only among children of the same parent, so this must hold
    // before the next check means anything. The later sibling is drawn on top.
    ASSERT_EQ(tileRows->Parent(), itemRowParent->Parent());
    EXPECT_LT(tileRows->SiblingIndex(), itemRowParent->SiblingIndex());

    const auto tiles = game.FreeTiles(1);
    MergeItem& item = game.Spawn("shell", 1, tiles[0]);
    const Engine::Vector2 home = game.PointOf(tiles[0]);
    game.Down(home);
    // 40 pixels start the drag but stay within the 70 from the tile's centre to its edge, so the
    // object expected under the finger is still the item's own tile.
    game.Move({home.X + 40.0f, home.Y});
    // Read before the finger lifts, because the item hangs under this parent only while it is
    // dragged.
    const Engine::SceneObject* draggingParent = item.Owner().Parent();
    ASSERT_EQ(draggingParent->Parent(), itemRowParent->Parent());
    EXPECT_GT(draggingParent->SiblingIndex(), itemRowParent->SiblingIndex());
    // While dragged it takes no hits: what lies under the finger is the tile beneath.
    EXPECT_EQ(game.Events->HitTest({home.X + 40.0f, home.Y}), &game.Tile(tiles[0]).Owner());
    game.Up({home.X + 40.0f, home.Y});
}

/// Objects beneath `root` (itself included) with an Image or a text that takes pointer hits.
std::vector<const Engine::SceneObject*> HitTakers(const Engine::SceneObject& root) {
    std::vector<const Engine::SceneObject*> found;
    for (const Engine::Image* image : root.GetComponentsInChildren<Engine::Image>(true)) {
        if (image->TakesPointerHits()) {
            // The pointers belong to the scene, so the list may be used only as long as the scene
            // lives.
            found.push_back(&image->Owner());
        }
    }
    return found;
}

TEST(GameSceneFile, OnTheBoardOnlyTheRootsOfItemsTilesChestsAndOrdersTakePointerHits) {
    GameScene game;
    for (const Engine::SceneObject* object : HitTakers(game.Input->Owner())) {
        EXPECT_TRUE(object->GetComponent<BoardItem>() != nullptr || object->GetComponent<Chest>() != nullptr ||
                    object->GetComponent<OrderStripEntry>() != nullptr)
            << object->Path() << " takes hits";
    }
    const GridTile& tile = game.Tile({0, 0});
    // Comparing with a list of one demands that the tile's root takes hits and that nothing
    // beneath it does. A child taking hits would become the hit object in place of the tile.
    EXPECT_EQ(HitTakers(tile.Owner()), std::vector<const Engine::SceneObject*>{&tile.Owner()});

    const MergeItem* original = game.Spawner->MergeItemOriginal();
    ASSERT_NE(original, nullptr);
    EXPECT_TRUE(original->Owner().IsShownSelf());
    EXPECT_EQ(HitTakers(original->Owner()), std::vector<const Engine::SceneObject*>{&original->Owner()});
}

TEST(GameSceneFile, TheItemTemplateHasAVariantPerTypeWithALevelObjectPerLevel) {
    GameScene game;
    const MergeItem* original = game.Spawner->MergeItemOriginal();
    ASSERT_NE(original, nullptr);
    EXPECT_NO_THROW(game.Spawner->ValidateTemplate());
    const auto variants = original->Owner().GetComponentsInChildren<MergeItemVariant>(true);
    ASSERT_EQ(variants.size(), 5u);
    for (const MergeItemVariant* variant : variants) {
        const auto& asset = *variant->MergeItemVariantDataAsset();
        // A child's index is its level, and the loop below uses it to look up the asset's data
        // too, so the counts must match before it starts. The third child, for example, is lvl(2)
        // and shows the picture of data entry 2.
        ASSERT_EQ(variant->Owner().ChildCount(), static_cast<std::size_t>(asset.TotalLevels()));
        for (std::size_t level = 0; level < variant->Owner().ChildCount(); ++level) {
            const Engine::SceneObject& levelObject = variant->Owner().Child(level);
            EXPECT_EQ(levelObject.Name(), "lvl(" + std::to_string(level) + ")");
            const auto* picture = levelObject.GetComponent<MergeItemVariantLevel>();
            ASSERT_NE(picture, nullptr);
            // Without this, two missing pictures would count as equal in the next check.
            ASSERT_NE(picture->Image()->Sprite(), nullptr);
            EXPECT_EQ(picture->Image()->Sprite(), asset.MergeItemVariantDatas()[level].Sprite());
        }
    }
}

}  // namespace
