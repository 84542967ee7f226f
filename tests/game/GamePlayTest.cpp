// The player's game end to end: chests, energy, selection, the info panel, the HUD and the mission
// board, in the real scene with a finger through the UI event system and simulated time.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "progress/GameParts.h"
#include "shop/OutOfEnergyPanel.h"
#include "common/TestSupport.h"
#include "data/MergeItemDataAccessor.h"
#include "resources/CopyTextToClipboard.h"
#include "engine/core/Platform.h"
#include "engine/ui/AnimationPlayer.h"

namespace {

using GameSceneTests::GameScene;

/// The game scene with the helpers of these tests.
struct Session {
    Chest& Wood() { return Game.ChestAt(0); }
    // The chest's own stock, kept apart from the player's energy that Energy() reads.
    std::int32_t Stock(Chest& chest) { return chest.EnergyComponent()->GetCurrentEnergyTotal(); }
    std::int32_t Energy() { return Game.Energy->CurrentEnergy(); }
    std::size_t ItemCount() { return Game.Registry->ActiveMergeItems().size(); }
    void TapChest(Chest& chest) { Game.Tap(chest.Owner()); }
    /// Fills every free tile (no merges happen: nothing is dragged).
    void FillBoard() {
        // The type changes with each item and the level after every five: items 0 to 4 get level
        // 0, items 5 to 9 level 1, and item 30 starts again at level 0.
        const char* types[] = {"shell", "leaf", "gem", "flower", "star"};
        int n = 0;
        // Counts one tile for each active item, so the difference is the number of tiles still
        // free. The list is made once, before the loop, and spawning does not change it.
        for (const BoardPosition& free : Game.FreeTiles(Game.Grid->Tiles().size() - ItemCount())) {
            Game.Spawn(types[n % 5], n / 5 % 6, free);
            ++n;
        }
    }
    // Keeps the order in which the missions are offered, which the tests compare along with the
    // ids.
    std::vector<std::int32_t> OfferedIds() {
        std::vector<std::int32_t> ids;
        for (const SellMission* mission : Game.Missions->ActiveMissions()) {
            ids.push_back(mission->MissionId());
        }
        return ids;
    }

    // Each Session has a scene of its own, so nothing carries over from one test or case to the
    // next.
    GameScene Game;
};

// Session is kept apart from the fixture so that a test can also build several of them itself, as
// the table of refused taps does.
class GamePlay : public ::testing::Test, public Session {};

TEST_F(GamePlay, TheGameStartsWithFullEnergyClosedFullChestsAndAnEmptyHud) {
    // The same 50 is checked in three places: the energy manager, the player's resources and the
    // text on screen, which have to agree.
    EXPECT_EQ(Energy(), 50);
    EXPECT_EQ(Game.Resources->GetResourceValue(PlayerResourceType::Energy), 50);
    EXPECT_EQ(Game.HudText(PlayerResourceType::Energy), "50");
    for (PlayerResourceType type : {PlayerResourceType::XP, PlayerResourceType::Gold, PlayerResourceType::Gems}) {
        EXPECT_EQ(Game.HudText(type), "0");
    }
    ASSERT_EQ(Game.Chests->Chests().size(), 3u);
    for (const Chest* chest : Game.Chests->Chests()) {
        EXPECT_FALSE(chest->IsOpen());
        EXPECT_FALSE(chest->AnimationComponentOpen()->IsPlaying());
        EXPECT_GE(chest->SpawnedItemTypes().size(), 2u);
        EXPECT_LE(chest->SpawnedItemTypes().size(), 3u);
        EXPECT_EQ(chest->EnergyComponent()->GetCurrentEnergyTotal(), chest->EnergyComponent()->MaxEnergy());
    }
    EXPECT_EQ(Game.InfoText(), "");
    EXPECT_TRUE(Game.HighlightedTiles().empty());
    EXPECT_EQ(OfferedIds(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(Game.MissionBoard->IsShown());
}

// Guards the game's data rather than its code: an item type no chest produces could not be made by
// playing, and a mission asking for it could not be met.
TEST_F(GamePlay, EveryItemTypeComesFromSomeChestAndEveryMissionCanBeMet) {
    std::vector<std::string> produced;
    for (const Chest* chest : Game.Chests->Chests()) {
        for (const auto& type : chest->SpawnedItemTypes()) {
            produced.push_back(type.ItemId());
        }
    }
    for (const MergeItemTypeId& type : MergeItemDataAccessor::MergeItemTypes()) {
        EXPECT_NE(std::find(produced.begin(), produced.end(), type.ItemId()), produced.end()) << type.ItemId();
        EXPECT_GE(MergeItemDataAccessor::GetMergeItemData(type).TotalLevels(), 4);
    }
    ASSERT_GE(Game.Missions->AllMissions().size(), 8u);
    for (const SellMission& mission : Game.Missions->AllMissions()) {
        // Energy comes back with play time only as far as these missions go: none of them may list
        // it as a reward.
        for (const auto& [type, amount] : mission.SellMissionRewards().Rewards) {
            EXPECT_NE(type, PlayerResourceType::Energy) << "mission " << mission.MissionId();
        }
    }
}

TEST_F(GamePlay, TappingAClosedChestOpensItWithItsClipAndNamesWhatItProduces) {
    // The first tap only opens. Energy stays at 50, the stock at 20 and the board at its 6
    // starting items.
    TapChest(Wood());
    EXPECT_TRUE(Wood().IsOpen());
    EXPECT_TRUE(Wood().AnimationComponentOpen()->IsPlaying());
    EXPECT_EQ(Game.InfoText(), "Chest Spawns:\nleaf, flower");
    EXPECT_EQ(Energy(), 50);
    EXPECT_EQ(Stock(Wood()), 20);
    EXPECT_EQ(ItemCount(), 6u);
    // The lid rises as the clip plays and holds its end pose.
    const float closedLid = Wood().Owner().Find("Lid")->LocalPosition().Y;
    // One second is longer than the clip, so the checks after it see the end pose and not a moment
    // in between.
    Game.Seconds(1.0f);
    EXPECT_FALSE(Wood().AnimationComponentOpen()->IsPlaying());
    EXPECT_GT(Wood().Owner().Find("Lid")->LocalPosition().Y, closedLid + 30.0f);
    EXPECT_TRUE(Wood().Owner().Find("Glow")->IsShownSelf());
}

TEST_F(GamePlay, TappingTheOpenChestSendsALevelZeroItemFlyingToAFreeTileForOneEnergyAndOneStock) {
    // The first tap opens the chest, the second produces the item, which brings the 6 starting
    // items to 7.
    TapChest(Wood());
    TapChest(Wood());
    ASSERT_EQ(ItemCount(), 7u);
    // The registry adds new items at the end, so the last one is the item just produced.
    MergeItem* item = Game.Registry->ActiveMergeItems().back().Get();
    EXPECT_EQ(item->Level(), 0);
    EXPECT_TRUE(item->TypeId().ItemId() == "leaf" || item->TypeId().ItemId() == "flower");
    EXPECT_FALSE(item->IsLocked());
    // It starts at the chest and flies to its tile.
    const Engine::Vector3 tile = Game.Grid->GetWorldPosition(item->BoardPosition());
    // Read before Settle, while the item is still on its way. Its board position is already the
    // target tile, and only the object on screen lags behind.
    const Engine::Vector3 early = item->Owner().WorldPosition();
    EXPECT_GT(std::abs(early.Y - tile.Y), 100.0f);
    Game.Settle();
    EXPECT_NEAR(item->Owner().WorldPosition().X, tile.X, 1.0f);
    EXPECT_NEAR(item->Owner().WorldPosition().Y, tile.Y, 1.0f);
    EXPECT_EQ(Energy(), 49);
    EXPECT_EQ(Stock(Wood()), 19);
    EXPECT_EQ(Game.HudText(PlayerResourceType::Energy), "49");
    EXPECT_EQ(Game.InfoText(), "Chest Spawns:\nleaf, flower");
    // The highlight is on the tile of the new item, while the info panel still describes the
    // chest.
    EXPECT_EQ(Game.HighlightedTiles(), std::vector<BoardPosition>{item->BoardPosition()});
    EXPECT_EQ(Game.BoardMismatch(), "");
}

// A plain TEST, since each case needs a fresh scene and not the one scene a fixture would give.
// Each case takes something away before the chest is tapped.
TEST(GamePlayTaps, WithoutEnergyOrStockOrRoomATapSpendsNothingAndSaysWhy) {
    struct Case {
        const char* What;
        std::function<void(Session&)> SetUp;
        std::string Text;
    };
    // The second case lacks both energy and stock and expects the energy text, which fixes the
    // order: the player's energy is reported before the chest's stock.
    const std::vector<Case> cases = {
        {"no energy", [](Session& t) { t.Game.Energy->SpendEnergy(50); }, "Not enough energy to spawn item"},
        {"no energy and no stock",
         [](Session& t) {
             t.Game.Energy->SpendEnergy(50);
             // A negative increment takes the full stock of 20 down to 0.
             t.Wood().EnergyComponent()->IncrementEnergy(-20);
         },
         "Not enough energy to spawn item"},
        {"an empty chest", [](Session& t) { t.Wood().EnergyComponent()->IncrementEnergy(-20); },
         "Chest is empty.\nNext item in 0:15"},
        {"a full board", [](Session& t) { t.FillBoard(); }, ChestManager::BoardFullText},
    };
    for (const Case& c : cases) {
        Session fresh;
        c.SetUp(fresh);
        // Taken after the case's setup, so the comparisons below show only what the two taps
        // changed.
        const std::int32_t energy = fresh.Energy();
        const std::int32_t stock = fresh.Stock(fresh.Wood());
        const std::size_t items = fresh.ItemCount();
        // This tap opens the chest, and the next one is the attempt to produce that gets refused.
        fresh.TapChest(fresh.Wood());
        fresh.TapChest(fresh.Wood());
        EXPECT_EQ(fresh.Game.InfoText(), c.Text) << c.What;
        EXPECT_EQ(fresh.Energy(), energy) << c.What;
        EXPECT_EQ(fresh.Stock(fresh.Wood()), stock) << c.What;
        EXPECT_EQ(fresh.ItemCount(), items) << c.What;
        // A refusal neither closes the chest nor drops it as the selected one.
        EXPECT_TRUE(fresh.Wood().IsOpen()) << c.What;
        EXPECT_EQ(fresh.Game.Chests->SelectedChest(), &fresh.Wood()) << c.What;
    }
}

TEST_F(GamePlay, TappingElsewhereClosesAllChestsAndTheNextTapOpensAgainInsteadOfProducing) {
    TapChest(Wood());
    // A free tile stands for anywhere else on the board.
    Game.Tap(Game.PointOf(Game.FreeTiles(1)[0]));
    EXPECT_FALSE(Wood().IsOpen());
    EXPECT_EQ(Game.Chests->SelectedChest(), nullptr);
    TapChest(Wood());
    EXPECT_TRUE(Wood().IsOpen());
    // Still the 6 starting items: closing the chest made the next tap an opening one again.
    EXPECT_EQ(ItemCount(), 6u);
    // Another chest: the first closes, the second opens.
    TapChest(Game.ChestAt(1));
    EXPECT_FALSE(Wood().IsOpen());
    EXPECT_TRUE(Game.ChestAt(1).IsOpen());
    EXPECT_EQ(Game.InfoText(), "Chest Spawns:\nshell, gem");
    EXPECT_EQ(ItemCount(), 6u);
}

TEST_F(GamePlay, ADragThatStartsOnAChestIsNoTap) {
    const Engine::Vector2 chest = GameScene::PointOf(Wood().Owner());
    // The finger goes down on the chest but comes up far away, so the chest must not take it as a
    // tap.
    Game.Drag(chest, {chest.X + 200.0f, chest.Y + 300.0f});
    EXPECT_FALSE(Wood().IsOpen());
    EXPECT_EQ(ItemCount(), 6u);
    EXPECT_EQ(Game.InfoText(), "");
}

TEST_F(GamePlay, EnergyAndStockRefillWithPlayTime) {
    TapChest(Wood());
    // One tap opened the chest, and these three produce: energy goes from 50 to 47 and stock from
    // 20 to 17.
    for (int i = 0; i < 3; ++i) {
        TapChest(Wood());
    }
    EXPECT_EQ(Energy(), 47);
    EXPECT_EQ(Stock(Wood()), 17);
    Game.Seconds(16.0f);
    EXPECT_EQ(Stock(Wood()), 18);  // 15 s a unit
    EXPECT_EQ(Energy(), 47);       // 20 s a unit
    // A chest's stock is no part of the player's Energy.
    EXPECT_EQ(Game.Resources->GetResourceValue(PlayerResourceType::Energy), 47);
    // At 21 seconds the first unit of energy has come, due at 20.
    Game.Seconds(5.0f);
    EXPECT_EQ(Energy(), 48);
    EXPECT_EQ(Game.Resources->GetResourceValue(PlayerResourceType::Energy), 48);
    EXPECT_EQ(Game.HudText(PlayerResourceType::Energy), "48");
    // After 81 seconds in all, the three missing units of stock (due by 45 seconds) and of energy
    // (due by 60) are back. Both stop at their maximum although more time has passed.
    Game.Seconds(60.0f);
    EXPECT_EQ(Energy(), 50);
    EXPECT_EQ(Stock(Wood()), 20);
    EXPECT_EQ(Game.HudText(PlayerResourceType::Energy), "50");
}

TEST_F(GamePlay, TappingAnItemNamesItInTheInfoPanelAndHighlightsItsTile) {
    const BoardPosition at = Game.FreeTiles(1)[0];
    Game.Spawn("leaf", 1, at);
    Game.Tap(Game.PointOf(at));
    // Levels count from 0 in the code and from 1 on screen, so the leaf spawned at level 1 reads
    // as Level 2.
    EXPECT_EQ(Game.InfoText(), "Leaf\nLevel 2");
    EXPECT_EQ(Game.HighlightedTiles(), std::vector<BoardPosition>{at});

    MergeItem* locked = Game.AnyLockedItem();
    ASSERT_NE(locked, nullptr);
    Game.Tap(Game.PointOf(locked->BoardPosition()));
    // Which locked item comes back is left open, so its name is not compared, only the level line
    // and the hint after it.
    EXPECT_NE(Game.InfoText().find("\nLevel " + std::to_string(locked->Level() + 1) + "\n(Locked. Unlock by merging)"),
              std::string::npos)
        << Game.InfoText();
    EXPECT_EQ(Game.HighlightedTiles(), std::vector<BoardPosition>{locked->BoardPosition()});

    // A tap on an empty tile selects nothing and leaves the highlight.
    Game.Tap(Game.PointOf(Game.FreeTiles(1)[0]));
    EXPECT_EQ(Game.HighlightedTiles(), std::vector<BoardPosition>{locked->BoardPosition()});
}

TEST_F(GamePlay, ADragSelectsItsItemOnceClearsTheHighlightAndHighlightsWhereItLands) {
    const auto tiles = Game.FreeTiles(3);
    MergeItem& a = Game.Spawn("shell", 2, tiles[0]);
    Game.Spawn("gem", 1, tiles[1]);
    int selections = 0;
    // Counts selections as other listeners would see them, to show that a drag does not announce
    // its item again at each step.
    Game.Selection->itemSelectedAction.Add([&](MergeItem*) { ++selections; });

    Game.Drag(tiles[0], tiles[2]);
    // One for the whole drag, from picking up to landing.
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(a.BoardPosition(), tiles[2]);
    EXPECT_EQ(Game.HighlightedTiles(), std::vector<BoardPosition>{tiles[2]});
    EXPECT_EQ(Game.InfoText(), "Scallop\nLevel 3");

    // Dragging A, tapping B, then dragging A again selects A again.
    Game.Tap(Game.PointOf(tiles[1]));
    EXPECT_NE(Game.InfoText().find("Level 2"), std::string::npos);
    Game.Drag(tiles[2], tiles[0]);
    EXPECT_EQ(Game.InfoText(), "Scallop\nLevel 3");
    // One for the first drag, one for the tap on the gem and one for the second drag. Without the
    // tap in between, the item would still have been the selected one.
    EXPECT_EQ(selections, 3);
}

TEST_F(GamePlay, AMergeHighlightsTheNewItemsTileNotTheTileTheDraggedItemLeft) {
    const auto tiles = Game.FreeTiles(2);
    Game.Spawn("gem", 1, tiles[0]);
    Game.Spawn("gem", 1, tiles[1]);
    Game.Drag(tiles[0], tiles[1]);
    // Looked up by tile, because the merge result is what counts here, not either of the two items
    // spawned above.
    MergeItem* merged = Game.ItemAt(tiles[1]);
    ASSERT_NE(merged, nullptr);
    // Two items of level 1 make one of level 2, which the panel shows as Level 3.
    EXPECT_EQ(merged->Level(), 2);
    EXPECT_EQ(Game.HighlightedTiles(), std::vector<BoardPosition>{tiles[1]});
    EXPECT_NE(Game.InfoText().find("\nLevel 3"), std::string::npos) << Game.InfoText();
}

TEST_F(GamePlay, AMessageGoesAfterAFewSecondsOrAtTheNextTouchWhileADescriptionStays) {
    // Without energy a tap on the open chest says so; the panel for it is closed again.
    Game.Energy->SpendEnergy(Energy());
    TapChest(Wood());
    TapChest(Wood());
    EXPECT_EQ(Game.InfoText(), ChestManager::NotEnoughEnergyText);
    ASSERT_TRUE(Game.Info->IsShowingMessage());
    EXPECT_GT(Game.Info->NextFrameDue(), 0.0) << "a message needs a frame when it goes";
    // The time due is counted in seconds from now, so it can be at most the full length of a
    // message.
    EXPECT_LE(Game.Info->NextFrameDue(), Game.Info->MessageSeconds());
    // The refused tap also opened the out-of-energy panel, which has to be closed before the board
    // can be tapped again.
    Game.Tap(GameParts::FindInScene<OutOfEnergyPanel>(Game.World->ActiveScene(), true)->CloseButton()->Owner());
    // The extra tenth of a second puts the check past the moment the message goes.
    Game.Seconds(Game.Info->MessageSeconds() + 0.1f);
    EXPECT_FALSE(Game.Info->IsShowingInfo()) << "the default view is back";
    EXPECT_EQ(Game.InfoText(), "");
    // With the message gone, the panel no longer asks for a frame.
    EXPECT_EQ(Game.Info->NextFrameDue(), Engine::Component::NeverDue);

    // The next touch on the board takes a message away at once.
    TapChest(Wood());
    ASSERT_TRUE(Game.Info->IsShowingMessage());
    Game.Tap(GameParts::FindInScene<OutOfEnergyPanel>(Game.World->ActiveScene(), true)->CloseButton()->Owner());
    const BoardPosition free = Game.FreeTiles(1)[0];
    // Closing the panel is not the touch meant here: the tap on the board is what clears the
    // message.
    Game.Tap(Game.PointOf(free));
    EXPECT_FALSE(Game.Info->IsShowingMessage());
    EXPECT_FALSE(Game.Info->IsShowingInfo());

    // An item's description stays as long as the item is selected.
    MergeItem& item = Game.Spawn("leaf", 1, free);
    Game.Tap(item.Owner());
    // Twice the time a message lasts, so a description wrongly treated as a message would be gone
    // by now.
    Game.Seconds(Game.Info->MessageSeconds() * 2.0f);
    ASSERT_NE(item.ItemInfo(), nullptr);
    EXPECT_EQ(Game.InfoText(), InfoWindow::TextFor(*item.ItemInfo()));
}

TEST_F(GamePlay, TheCopyButtonPutsTheInfoTextOnTheClipboard) {
    std::string copied;
    // Replaces the system clipboard, so the test neither needs one nor changes it. Returning true
    // reports that the copy worked.
    Engine::Platform::SetClipboardHooks(nullptr, [&](const std::string& text) {
        copied = text;
        return true;
    });
    // A single tap is enough, since opening a chest already puts its description in the panel.
    TapChest(Game.ChestAt(2));
    Engine::SceneObject* button = Game.ButtonFor(*Game.Info->Owner().GetComponentInChildren<CopyTextToClipboard>(true),
                                                 "OnRequestCopyToClipboard");
    ASSERT_NE(button, nullptr);
    Game.Tap(*button);
    EXPECT_EQ(copied, "Chest Spawns:\nstar, gem, flower");
    // The hook writes into the local string above, so it must not outlive this test.
    Engine::Platform::Reset();
}

TEST_F(GamePlay, FillingAMissionAndCollectingItPaysTheRewardWhichTheHudCountsUp) {
    // Two leaves merge into the leaf of level 1 the first mission asks for.
    const auto tiles = Game.FreeTiles(2);
    Game.Spawn("leaf", 0, tiles[0]);
    Game.Spawn("leaf", 0, tiles[1]);
    Game.Drag(tiles[0], tiles[1]);
    EXPECT_EQ(Game.InfoText(), "Leaf\nLevel 2");  // the merge result is named
    // The merged leaf on the board is enough; nothing has to be handed in before the mission
    // counts as ready.
    ASSERT_TRUE(Game.Missions->CanCompleteMission(0));

    Engine::SceneObject* open = Game.ButtonFor(*Game.MissionBoard, "Open");
    ASSERT_NE(open, nullptr);
    Game.Tap(*open);
    ASSERT_TRUE(Game.MissionBoard->IsShown());
    SellMissionElement& first = *Game.MissionBoard->Elements()[0].Get();
    EXPECT_EQ(first.MissionId(), 0);
    // The blocker lies over the collect button and is hidden only for a mission that can be
    // collected, as with the first here and not the second below.
    EXPECT_FALSE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
    EXPECT_TRUE(first.RequirementElements()[0]->CompleteObject()->IsShownSelf());
    EXPECT_EQ(first.RequirementElements()[0]->TextQuantity()->Text(), "X1");
    // The mission has a single requirement, so the row's second slot stays hidden.
    EXPECT_FALSE(first.RequirementElements()[1]->Owner().IsShownSelf());
    EXPECT_TRUE(Game.MissionBoard->Elements()[1]->CollectElement()->OverlayBlocker()->IsShownSelf());

    Engine::SceneObject* collect = Game.ButtonFor(first, "OnCompleteOptionPressed");
    ASSERT_NE(collect, nullptr);
    Game.Tap(*collect);
    EXPECT_EQ(Game.BoardMismatch(), "");
    // Collecting takes the required leaf off the board.
    EXPECT_EQ(Game.Registry->GetTotalMatchingItems(MergeItemTypeId("leaf"), 1), 0);
    EXPECT_EQ(Game.Missions->CompletedMissions(), std::vector<std::int32_t>{0});
    // Mission 0 leaves, the others move up and mission 4 joins at the end, so four are still
    // offered. The rows checked next follow the same order.
    EXPECT_EQ(OfferedIds(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Game.MissionBoard->Elements()[0]->MissionId(), 1);
    EXPECT_EQ(Game.MissionBoard->Elements()[3]->MissionId(), 4);
    EXPECT_EQ(Game.Resources->GetResourceValue(PlayerResourceType::XP), 10);
    EXPECT_EQ(Game.Resources->GetResourceValue(PlayerResourceType::Gold), 4);
    EXPECT_EQ(Game.Resources->GetResourceValue(PlayerResourceType::Gems), 1);
    EXPECT_EQ(Game.Resources->GetResourceValue(PlayerResourceType::Energy), 50);

    // The XP counts up frame by frame and settles exactly on the new total within a second.
    EXPECT_NE(Game.HudText(PlayerResourceType::XP), "10");
    std::vector<std::string> shown;
    for (int frame = 0; frame < 60; ++frame) {
        Game.Frame();
        shown.push_back(Game.HudText(PlayerResourceType::XP));
    }
    // The old and the new total alone would make two different texts. A third proves that values
    // in between were shown.
    EXPECT_GT(std::set<std::string>(shown.begin(), shown.end()).size(), 2u);
    EXPECT_EQ(Game.HudText(PlayerResourceType::XP), "10");
    EXPECT_EQ(Game.HudText(PlayerResourceType::Gold), "4");
    EXPECT_EQ(Game.HudText(PlayerResourceType::Gems), "1");

    Engine::SceneObject* close = Game.ButtonFor(*Game.MissionBoard, "Close");
    ASSERT_NE(close, nullptr);
    Game.Tap(*close);
    EXPECT_FALSE(Game.MissionBoard->IsShown());
}

TEST_F(GamePlay, TheBlockerTakesTheTapWhileAMissionCannotBeCollected) {
    Game.Tap(*Game.ButtonFor(*Game.MissionBoard, "Open"));
    SellMissionElement& first = *Game.MissionBoard->Elements()[0].Get();
    ASSERT_TRUE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
    int presses = 0;
    // Counts what gets through to the row: the tap aims at the button, but the blocker above it
    // has to take it.
    first.completeOptionSelectedAction.Add([&](SellMissionElement*) { ++presses; });
    Game.Tap(*Game.ButtonFor(first, "OnCompleteOptionPressed"));
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(OfferedIds(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // The open board covers the board too: a tap where a chest lies below opens nothing.
    TapChest(Wood());
    EXPECT_FALSE(Wood().IsOpen());
}

TEST_F(GamePlay, TheBoardIsASnapshotRefreshedWhenShown) {
    Game.Tap(*Game.ButtonFor(*Game.MissionBoard, "Open"));
    SellMissionElement& first = *Game.MissionBoard->Elements()[0].Get();
    EXPECT_TRUE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
    // A leaf of level 1 is what the first mission asks for, so it can now be collected, yet the
    // open board still shows the state from when it was opened.
    Game.Spawn("leaf", 1, Game.FreeTiles(1)[0]);
    EXPECT_TRUE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
    Game.Tap(*Game.ButtonFor(*Game.MissionBoard, "Close"));
    // Opening again refreshes the rows. The same row object is used again, so the reference taken
    // above still holds.
    Game.Tap(*Game.ButtonFor(*Game.MissionBoard, "Open"));
    EXPECT_FALSE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
}

}  // namespace

namespace {

TEST(GameSceneOrder, ManagersAreCreatedSoThatListenersRunInTheirNeededOrder) {
    GameSceneTests::GameScene game;
    // Components are created in file order; each adds its listeners when created.
    const Engine::SceneObject& managers = game.Registry->Owner();
    std::vector<std::string> order;
    for (std::size_t i = 0; i < managers.ComponentCount(); ++i) {
        order.push_back(managers.ComponentAt(i).ClassName());
    }
    // The exact list, in order. A manager added, removed or moved in the scene has to be changed
    // here too, after checking which listeners must run before it. For example, EnergyComponent
    // comes before EnergyManager, and both before ChestManager.
    const std::vector<std::string> expected = {
        "ItemRowManager",         "MergeHandler",         "DraggableItemHandler", "ItemSpawner",
        "PlayerMergeItemsManager", "PlayerResourcesController", "ItemSelectedHandler", "GridTileStateManager",
        "EnergyComponent",        "EnergyManager",        "ChestManager",         "SellMissionRewardsCalculator",
        "SellMissionManager"};
    EXPECT_EQ(order, expected);
    // The mission board's display comes after the manager it listens to.
    EXPECT_TRUE(game.MissionBoard->Owner().SiblingIndex() > managers.SiblingIndex());
}

}  // namespace
