/*
 * Checks how the spawner puts merge items on the board: at once or through an entry flight, on a
 * named tile or on a random free one, and how it turns down requests it cannot meet. The tests
 * create a GameContent first and then a GameBoard that is built on it. A spawn hands the item back
 * through its first argument and raises mergeItemSpawnedAction; a refusal leaves that argument
 * null and raises nothing. The last tests break the item template piece by piece to see that
 * validation names the fault.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/GameTestSupport.h"
#include "common/Fields.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Random.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

const MergeItemTypeId Shell("shell");


}  // namespace

TEST(ItemSpawner, AnInstantSpawnIsOnItsTileUnderItsRowWhenTheCallReturns) {
    GameContent content;
    GameBoard board;
    const MergeItemInfo* infoSeen = nullptr;
    // The listener reads the record inside the callback, so a non-null pointer below shows that
    // the item already had its type when the action was raised.
    board.Spawner->mergeItemSpawnedAction.Add([&](MergeItem* item) { infoSeen = item->ItemInfo(); });
    MergeItem* item = nullptr;
    // The origin lies far from the tile, so the position check below can only pass if the instant
    // flag makes the spawner disregard it.
    ASSERT_TRUE(board.Spawner->TrySpawnMergeItem(item, Shell, 2, {999.0f, 999.0f, 0.0f}, BoardPosition(1, 2), true));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Owner().WorldPosition(), board.Tile(1, 2).Owner().WorldPosition());
    // Rows are indexed by the y coordinate: an item at (1,2) hangs under row 2.
    EXPECT_EQ(item->Owner().Parent(), board.ItemRows->ItemRows()[2].Get());
    EXPECT_EQ(item->BoardPosition(), BoardPosition(1, 2));
    EXPECT_TRUE(board.Tile(1, 2).IsOccupied());
    EXPECT_EQ(board.Tile(1, 2).OccupyingBoardItem(), item);
    ASSERT_NE(infoSeen, nullptr);
    EXPECT_EQ(infoSeen->Level, 2);
    EXPECT_TRUE(item->Owner().IsShown());
}

TEST(ItemSpawner, AnAnimatedSpawnStartsAtItsOriginOnTopAndArrivesUnderItsRow) {
    GameContent content;
    GameBoard board(GameBoard::Options{.SpawnEntrySpeed = 10.0f});
    MergeItem* item = nullptr;
    const Engine::Vector3 from{700.0f, -300.0f, 0.0f};
    // With the instant flag off the call returns while the item is still at its origin, drawn
    // under the on-top parent rather than under a row.
    ASSERT_TRUE(board.Spawner->TrySpawnMergeItem(item, Shell, 0, from, BoardPosition(2, 0), false));
    EXPECT_EQ(item->Owner().WorldPosition(), from);
    EXPECT_EQ(item->Owner().Parent(), board.OnTopParent);
    // The tile is taken before the item arrives.
    EXPECT_FALSE(board.Tile(2, 0).CanHoldItem());
    // The flight has to end within these 200 frames; arrival is also what moves the item from the
    // on-top parent to row 0.
    board.World.StepFrames(200);
    EXPECT_EQ(item->Owner().Parent(), board.ItemRows->ItemRows()[0].Get());
    EXPECT_EQ(item->Owner().WorldPosition(), board.Tile(2, 0).Owner().WorldPosition());
}

TEST(ItemSpawner, WithOneFreeTileTheRandomPlacementAlwaysUsesIt) {
    GameContent content;
    GameBoard board(GameBoard::Options{.Width = 2, .Height = 2});
    board.Spawn("shell", 0, 0, 0);
    board.Spawn("shell", 0, 1, 0);
    board.Spawn("shell", 0, 0, 1);
    for (int seed = 0; seed < 5; ++seed) {
        // Another seed must not change the outcome, because (1,1) is the only tile of the 2 x 2
        // board left empty.
        Engine::Random::Seed(static_cast<std::uint32_t>(seed));
        MergeItem* item = nullptr;
        ASSERT_TRUE(board.Spawner->TrySpawnMergeItemToRandomPosition(item, Shell, 1, {}, true));
        EXPECT_EQ(item->BoardPosition(), BoardPosition(1, 1));
        // No frame is stepped in this loop, so Destroy has to free the tile at once; otherwise the
        // next seed would find a full board.
        item->Destroy();
    }
}

TEST(ItemSpawner, TheRandomPlacementReachesEveryFreeTile) {
    GameContent content;
    GameBoard board;
    Engine::Random::Seed(7);
    std::set<std::string> used;
    // With nine equally likely tiles, the chance of missing a given one in 200 tries is (8/9)^200,
    // far below one in a billion, and the fixed seed makes the run repeatable.
    for (int i = 0; i < 200; ++i) {
        MergeItem* item = nullptr;
        ASSERT_TRUE(board.Spawner->TrySpawnMergeItemToRandomPosition(item, Shell, 0, {}, true));
        used.insert(item->BoardPosition().ToString());
        item->Destroy();
    }
    EXPECT_EQ(used.size(), 9u);
}

TEST(ItemSpawner, AFullBoardRefusesBothWaysQuietly) {
    GameContent content;
    GameBoard board(GameBoard::Options{.Width = 1, .Height = 2});
    board.Spawn("shell", 0, 0, 0);
    board.Spawn("leaf", 0, 0, 1);
    int raised = 0;
    board.Spawner->mergeItemSpawnedAction.Add([&](MergeItem*) { ++raised; });
    TestSupport::LogCapture log;
    // A non-null start value, never dereferenced, shows that the refusal itself writes null. It is
    // set again before the second call because the first one clears it.
    MergeItem* item = reinterpret_cast<MergeItem*>(&raised);
    // The named tile is occupied, which is logged as an error on a board with room, as the next
    // test shows. A full board is an ordinary state of play, so here the refusal stays silent.
    EXPECT_FALSE(board.Spawner->TrySpawnMergeItem(item, Shell, 0, {}, BoardPosition(0, 0), true));
    EXPECT_EQ(item, nullptr);
    item = reinterpret_cast<MergeItem*>(&raised);
    EXPECT_FALSE(board.Spawner->TrySpawnMergeItemToRandomPosition(item, Shell, 0, {}, true));
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(log.Entries().size(), 0u) << log.All();
    EXPECT_EQ(board.ItemsOnBoard().size(), 2u);
}

TEST(ItemSpawner, ASpawnThatCannotBeMadeIsRefusedBeforeAnythingIsCloned) {
    GameContent content;
    GameBoard board;
    board.Spawn("leaf", 0, 1, 1);
    struct Case {
        const char* Type;
        int Level;
        BoardPosition Position;
        const char* Expected;
    };
    // Each row breaks one rule. Shell has six levels, so 6 is one past its last; gem has four, so
    // 4 is; the coordinates leave the board on either side; and (1,1) holds the leaf spawned
    // above.
    const Case cases[] = {
        {"cloud", 0, BoardPosition(0, 0), "has no variant of that type"},
        {"shell", 6, BoardPosition(0, 0), "the type has levels 0 to 5"},
        {"gem", 4, BoardPosition(0, 0), "the type has levels 0 to 3"},
        {"shell", -1, BoardPosition(0, 0), "levels 0 to 5"},
        {"shell", 0, BoardPosition(3, 0), "tile (3,0) is off the 3 x 3 board"},
        {"shell", 0, BoardPosition(0, -1), "tile (0,-1) is off"},
        {"shell", 0, BoardPosition(1, 1), "tile (1,1) is occupied"},
    };
    int raised = 0;
    board.Spawner->mergeItemSpawnedAction.Add([&](MergeItem*) { ++raised; });
    // Comparing this count with the one after the loop catches a clone that was made and then left
    // behind.
    const std::size_t objectsBefore = board.ItemRowParent->GetComponentsInChildren<MergeItem>(true).size();
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        MergeItem* item = nullptr;
        EXPECT_FALSE(board.Spawner->TrySpawnMergeItem(item, MergeItemTypeId(c.Type), c.Level, {}, c.Position, true))
            << c.Type << " " << c.Level;
        EXPECT_EQ(item, nullptr);
        ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1u) << log.All();
        const std::string& message = log.Entries().front().Message;
        EXPECT_NE(message.find(std::string("type '") + c.Type + "' at level " + std::to_string(c.Level)),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
    }
    // One frame runs first, so that work put off by a refused call would show up in the checks
    // below.
    board.World.Step(1.0f / 60.0f);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(board.ItemRowParent->GetComponentsInChildren<MergeItem>(true).size(), objectsBefore);
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(ItemSpawner, TheTemplateMustMatchTheCatalogueOneToOne) {
    GameContent content;
    GameBoard board;
    EXPECT_NO_THROW(board.Spawner->ValidateTemplate());
    Engine::SceneObject& looks = board.ItemTemplate->Owner().Child(0);
    // Fails when validation passes, and otherwise wants both the specific fault and the template's
    // name in the message, so that an author can find the object.
    auto expectError = [&](const std::string& expected) {
        try {
            board.Spawner->ValidateTemplate();
            ADD_FAILURE() << "passed; expected " << expected;
        } catch (const Engine::ContentError& error) {
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("ItemTemplate"), std::string::npos) << error.what();
        }
    };

    // A variant short of level objects.
    Engine::SceneObject& shellVariant = *looks.Find("Variant(shell)");
    // Immediate destruction matters, since validation follows without a frame in between. Shell's
    // children are 0 to 5, so five remain.
    shellVariant.Child(5).DestroyImmediate();
    expectError("variant 'Variant(shell)' of type 'shell' has 5 level objects but the type has 6 levels");
    // A bare object is enough to pass again: validation looks at the number of children here, not
    // at what they contain.
    board.World.CreateObject("lvl(5)", &shellVariant);
    EXPECT_NO_THROW(board.Spawner->ValidateTemplate());

    // A second variant of one type.
    Engine::SceneObject& extra = board.World.CreateObject("Extra", &looks);
    auto* duplicate = extra.AddComponent<MergeItemVariant>();
    // The extra variant has no level objects either, yet the duplicate type is what gets reported.
    TestSupport::SetField(*duplicate, "mergeItemVariantDataAsset",
                          Engine::Resources::Load<MergeItemVariantDataAsset>("data/gem"));
    expectError("more than one variant shows type 'gem'");

    // A variant of a type the catalogue does not hold.
    content.WriteItemType("cloud", 4);
    // The cloud asset can be loaded from its file, but the catalogue was not initialized again
    // after the file was written and so does not know the type.
    TestSupport::SetField(*duplicate, "mergeItemVariantDataAsset",
                          Engine::Resources::Load<MergeItemVariantDataAsset>("data/cloud"));
    expectError("shows type 'cloud', which the item catalogue does not hold");

    // A catalogue type without a variant.
    extra.DestroyImmediate();
    // The extra variant had to go first, because its unknown type would still be a fault of its
    // own and could be reported instead.
    looks.Find("Variant(leaf)")->DestroyImmediate();
    expectError("no variant shows type 'leaf'");
}

TEST(ItemSpawner, ASpawnerCreatedWithABadTemplateReportsIt) {
    GameContent content;
    content.WriteItemType("cloud", 4);
    // The catalogue now holds a type the board's template has no variant for.
    MergeItemDataAccessor::Initialize();
    GameBoard board;
    board.ItemTemplate->Owner().Child(0).Child(0).DestroyImmediate();
    Engine::SceneObject& object = board.World.CreateObject("Spawner");
    // The object stays hidden while its fields are filled in, so the spawner starts up and checks
    // its template only once it is shown.
    object.SetShown(false);
    auto* spawner = object.AddComponent<ItemSpawner>();
    TestSupport::SetFields(*spawner, "mergeItemOriginal", board.ItemTemplate, "gridManager", board.Grid,
                           "itemRowManager", board.ItemRows, "parentDrawOnTop", board.OnTopParent, "spawnEntrySpeed",
                           10.0f);
    // Opened after the board is built, so that messages from that stage are not counted.
    TestSupport::LogCapture log;
    object.SetShown(true);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no variant shows type"), 1u) << log.All();
}
