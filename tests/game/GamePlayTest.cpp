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
    Chest& wood() { return game.ChestAt(0); }
    std::int32_t Stock(Chest& chest) { return chest.EnergyComponent()->GetCurrentEnergyTotal(); }
    std::int32_t Energy() { return game.energy->CurrentEnergy(); }
    std::size_t ItemCount() { return game.registry->ActiveMergeItems().size(); }
    void TapChest(Chest& chest) { game.Tap(chest.Owner()); }
    /// Fills every free tile (no merges happen: nothing is dragged).
    void FillBoard() {
        const char* types[] = {"shell", "leaf", "gem", "flower", "star"};
        int n = 0;
        for (const BoardPosition& free : game.FreeTiles(game.grid->Tiles().size() - ItemCount())) {
            game.Spawn(types[n % 5], n / 5 % 6, free);
            ++n;
        }
    }
    std::vector<std::int32_t> OfferedIds() {
        std::vector<std::int32_t> ids;
        for (const SellMission* mission : game.missions->ActiveMissions()) {
            ids.push_back(mission->MissionId());
        }
        return ids;
    }

    GameScene game;
};

class GamePlay : public ::testing::Test, public Session {};

TEST_F(GamePlay, TheGameStartsWithFullEnergyClosedFullChestsAndAnEmptyHud) {
    EXPECT_EQ(Energy(), 50);
    EXPECT_EQ(game.resources->GetResourceValue(PlayerResourceType::Energy), 50);
    EXPECT_EQ(game.HudText(PlayerResourceType::Energy), "50");
    for (PlayerResourceType type : {PlayerResourceType::XP, PlayerResourceType::Gold, PlayerResourceType::Gems}) {
        EXPECT_EQ(game.HudText(type), "0");
    }
    ASSERT_EQ(game.chests->Chests().size(), 3u);
    for (const Chest* chest : game.chests->Chests()) {
        EXPECT_FALSE(chest->IsOpen());
        EXPECT_FALSE(chest->AnimationComponentOpen()->IsPlaying());
        EXPECT_GE(chest->SpawnedItemTypes().size(), 2u);
        EXPECT_LE(chest->SpawnedItemTypes().size(), 3u);
        EXPECT_EQ(chest->EnergyComponent()->GetCurrentEnergyTotal(), chest->EnergyComponent()->MaxEnergy());
    }
    EXPECT_EQ(game.InfoText(), "");
    EXPECT_TRUE(game.HighlightedTiles().empty());
    EXPECT_EQ(OfferedIds(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(game.missionBoard->IsShown());
}

TEST_F(GamePlay, EveryItemTypeComesFromSomeChestAndEveryMissionCanBeMet) {
    std::vector<std::string> produced;
    for (const Chest* chest : game.chests->Chests()) {
        for (const auto& type : chest->SpawnedItemTypes()) {
            produced.push_back(type.ItemId());
        }
    }
    for (const MergeItemTypeId& type : MergeItemDataAccessor::MergeItemTypes()) {
        EXPECT_NE(std::find(produced.begin(), produced.end(), type.ItemId()), produced.end()) << type.ItemId();
        EXPECT_GE(MergeItemDataAccessor::GetMergeItemData(type).TotalLevels(), 4);
    }
    ASSERT_GE(game.missions->AllMissions().size(), 8u);
    for (const SellMission& mission : game.missions->AllMissions()) {
        for (const auto& [type, amount] : mission.SellMissionRewards().Rewards) {
            EXPECT_NE(type, PlayerResourceType::Energy) << "mission " << mission.MissionId();
        }
    }
}

TEST_F(GamePlay, TappingAClosedChestOpensItWithItsClipAndNamesWhatItProduces) {
    TapChest(wood());
    EXPECT_TRUE(wood().IsOpen());
    EXPECT_TRUE(wood().AnimationComponentOpen()->IsPlaying());
    EXPECT_EQ(game.InfoText(), "Chest Spawns:\nleaf, flower");
    EXPECT_EQ(Energy(), 50);
    EXPECT_EQ(Stock(wood()), 20);
    EXPECT_EQ(ItemCount(), 6u);
    // The lid rises as the clip plays and holds its end pose.
    const float closedLid = wood().Owner().Find("Lid")->LocalPosition().y;
    game.Seconds(1.0f);
    EXPECT_FALSE(wood().AnimationComponentOpen()->IsPlaying());
    EXPECT_GT(wood().Owner().Find("Lid")->LocalPosition().y, closedLid + 30.0f);
    EXPECT_TRUE(wood().Owner().Find("Glow")->IsShownSelf());
}

TEST_F(GamePlay, TappingTheOpenChestSendsALevelZeroItemFlyingToAFreeTileForOneEnergyAndOneStock) {
    TapChest(wood());
    TapChest(wood());
    ASSERT_EQ(ItemCount(), 7u);
    MergeItem* item = game.registry->ActiveMergeItems().back().Get();
    EXPECT_EQ(item->Level(), 0);
    EXPECT_TRUE(item->TypeId().ItemId() == "leaf" || item->TypeId().ItemId() == "flower");
    EXPECT_FALSE(item->IsLocked());
    // It starts at the chest and flies to its tile.
    const Engine::Vector3 tile = game.grid->GetWorldPosition(item->BoardPosition());
    const Engine::Vector3 early = item->Owner().WorldPosition();
    EXPECT_GT(std::abs(early.y - tile.y), 100.0f);
    game.Settle();
    EXPECT_NEAR(item->Owner().WorldPosition().x, tile.x, 1.0f);
    EXPECT_NEAR(item->Owner().WorldPosition().y, tile.y, 1.0f);
    EXPECT_EQ(Energy(), 49);
    EXPECT_EQ(Stock(wood()), 19);
    EXPECT_EQ(game.HudText(PlayerResourceType::Energy), "49");
    EXPECT_EQ(game.InfoText(), "Chest Spawns:\nleaf, flower");
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{item->BoardPosition()});
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST(GamePlayTaps, WithoutEnergyOrStockOrRoomATapSpendsNothingAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(Session&)> setUp;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no energy", [](Session& t) { t.game.energy->SpendEnergy(50); }, "Not enough energy to spawn item"},
        {"no energy and no stock",
         [](Session& t) {
             t.game.energy->SpendEnergy(50);
             t.wood().EnergyComponent()->IncrementEnergy(-20);
         },
         "Not enough energy to spawn item"},
        {"an empty chest", [](Session& t) { t.wood().EnergyComponent()->IncrementEnergy(-20); },
         "Chest is empty.\nNext item in 0:15"},
        {"a full board", [](Session& t) { t.FillBoard(); }, ChestManager::BoardFullText},
    };
    for (const Case& c : cases) {
        Session fresh;
        c.setUp(fresh);
        const std::int32_t energy = fresh.Energy();
        const std::int32_t stock = fresh.Stock(fresh.wood());
        const std::size_t items = fresh.ItemCount();
        fresh.TapChest(fresh.wood());
        fresh.TapChest(fresh.wood());
        EXPECT_EQ(fresh.game.InfoText(), c.text) << c.what;
        EXPECT_EQ(fresh.Energy(), energy) << c.what;
        EXPECT_EQ(fresh.Stock(fresh.wood()), stock) << c.what;
        EXPECT_EQ(fresh.ItemCount(), items) << c.what;
        EXPECT_TRUE(fresh.wood().IsOpen()) << c.what;
        EXPECT_EQ(fresh.game.chests->SelectedChest(), &fresh.wood()) << c.what;
    }
}

TEST_F(GamePlay, TappingElsewhereClosesAllChestsAndTheNextTapOpensAgainInsteadOfProducing) {
    TapChest(wood());
    game.Tap(game.PointOf(game.FreeTiles(1)[0]));
    EXPECT_FALSE(wood().IsOpen());
    EXPECT_EQ(game.chests->SelectedChest(), nullptr);
    TapChest(wood());
    EXPECT_TRUE(wood().IsOpen());
    EXPECT_EQ(ItemCount(), 6u);
    // Another chest: the first closes, the second opens.
    TapChest(game.ChestAt(1));
    EXPECT_FALSE(wood().IsOpen());
    EXPECT_TRUE(game.ChestAt(1).IsOpen());
    EXPECT_EQ(game.InfoText(), "Chest Spawns:\nshell, gem");
    EXPECT_EQ(ItemCount(), 6u);
}

TEST_F(GamePlay, ADragThatStartsOnAChestIsNoTap) {
    const Engine::Vector2 chest = GameScene::PointOf(wood().Owner());
    game.Drag(chest, {chest.x + 200.0f, chest.y + 300.0f});
    EXPECT_FALSE(wood().IsOpen());
    EXPECT_EQ(ItemCount(), 6u);
    EXPECT_EQ(game.InfoText(), "");
}

TEST_F(GamePlay, EnergyAndStockRefillWithPlayTime) {
    TapChest(wood());
    for (int i = 0; i < 3; ++i) {
        TapChest(wood());
    }
    EXPECT_EQ(Energy(), 47);
    EXPECT_EQ(Stock(wood()), 17);
    game.Seconds(16.0f);
    EXPECT_EQ(Stock(wood()), 18);  // 15 s a unit
    EXPECT_EQ(Energy(), 47);       // 20 s a unit
    // A chest's stock is no part of the player's Energy.
    EXPECT_EQ(game.resources->GetResourceValue(PlayerResourceType::Energy), 47);
    game.Seconds(5.0f);
    EXPECT_EQ(Energy(), 48);
    EXPECT_EQ(game.resources->GetResourceValue(PlayerResourceType::Energy), 48);
    EXPECT_EQ(game.HudText(PlayerResourceType::Energy), "48");
    game.Seconds(60.0f);
    EXPECT_EQ(Energy(), 50);
    EXPECT_EQ(Stock(wood()), 20);
    EXPECT_EQ(game.HudText(PlayerResourceType::Energy), "50");
}

TEST_F(GamePlay, TappingAnItemNamesItInTheInfoPanelAndHighlightsItsTile) {
    const BoardPosition at = game.FreeTiles(1)[0];
    game.Spawn("leaf", 1, at);
    game.Tap(game.PointOf(at));
    EXPECT_EQ(game.InfoText(), "Leaf\nLevel 2");
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{at});

    MergeItem* locked = game.AnyLockedItem();
    ASSERT_NE(locked, nullptr);
    game.Tap(game.PointOf(locked->BoardPosition()));
    EXPECT_NE(game.InfoText().find("\nLevel " + std::to_string(locked->Level() + 1) + "\n(Locked. Unlock by merging)"),
              std::string::npos)
        << game.InfoText();
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{locked->BoardPosition()});

    // A tap on an empty tile selects nothing and leaves the highlight.
    game.Tap(game.PointOf(game.FreeTiles(1)[0]));
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{locked->BoardPosition()});
}

TEST_F(GamePlay, ADragSelectsItsItemOnceClearsTheHighlightAndHighlightsWhereItLands) {
    const auto tiles = game.FreeTiles(3);
    MergeItem& a = game.Spawn("shell", 2, tiles[0]);
    game.Spawn("gem", 1, tiles[1]);
    int selections = 0;
    game.selection->itemSelectedAction.Add([&](MergeItem*) { ++selections; });

    game.Drag(tiles[0], tiles[2]);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(a.BoardPosition(), tiles[2]);
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{tiles[2]});
    EXPECT_EQ(game.InfoText(), "Scallop\nLevel 3");

    // Dragging A, tapping B, then dragging A again selects A again.
    game.Tap(game.PointOf(tiles[1]));
    EXPECT_NE(game.InfoText().find("Level 2"), std::string::npos);
    game.Drag(tiles[2], tiles[0]);
    EXPECT_EQ(game.InfoText(), "Scallop\nLevel 3");
    EXPECT_EQ(selections, 3);
}

TEST_F(GamePlay, AMergeHighlightsTheNewItemsTileNotTheTileTheDraggedItemLeft) {
    const auto tiles = game.FreeTiles(2);
    game.Spawn("gem", 1, tiles[0]);
    game.Spawn("gem", 1, tiles[1]);
    game.Drag(tiles[0], tiles[1]);
    MergeItem* merged = game.ItemAt(tiles[1]);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->Level(), 2);
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{tiles[1]});
    EXPECT_NE(game.InfoText().find("\nLevel 3"), std::string::npos) << game.InfoText();
}

TEST_F(GamePlay, AMessageGoesAfterAFewSecondsOrAtTheNextTouchWhileADescriptionStays) {
    // Without energy a tap on the open chest says so; the panel for it is closed again.
    game.energy->SpendEnergy(Energy());
    TapChest(wood());
    TapChest(wood());
    EXPECT_EQ(game.InfoText(), ChestManager::NotEnoughEnergyText);
    ASSERT_TRUE(game.info->IsShowingMessage());
    EXPECT_GT(game.info->NextFrameDue(), 0.0) << "a message needs a frame when it goes";
    EXPECT_LE(game.info->NextFrameDue(), game.info->MessageSeconds());
    game.Tap(GameParts::FindInScene<OutOfEnergyPanel>(game.world->ActiveScene(), true)->CloseButton()->Owner());
    game.Seconds(game.info->MessageSeconds() + 0.1f);
    EXPECT_FALSE(game.info->IsShowingInfo()) << "the default view is back";
    EXPECT_EQ(game.InfoText(), "");
    EXPECT_EQ(game.info->NextFrameDue(), Engine::Component::NeverDue);

    // The next touch on the board takes a message away at once.
    TapChest(wood());
    ASSERT_TRUE(game.info->IsShowingMessage());
    game.Tap(GameParts::FindInScene<OutOfEnergyPanel>(game.world->ActiveScene(), true)->CloseButton()->Owner());
    const BoardPosition free = game.FreeTiles(1)[0];
    game.Tap(game.PointOf(free));
    EXPECT_FALSE(game.info->IsShowingMessage());
    EXPECT_FALSE(game.info->IsShowingInfo());

    // An item's description stays as long as the item is selected.
    MergeItem& item = game.Spawn("leaf", 1, free);
    game.Tap(item.Owner());
    game.Seconds(game.info->MessageSeconds() * 2.0f);
    ASSERT_NE(item.ItemInfo(), nullptr);
    EXPECT_EQ(game.InfoText(), InfoWindow::TextFor(*item.ItemInfo()));
}

TEST_F(GamePlay, TheCopyButtonPutsTheInfoTextOnTheClipboard) {
    std::string copied;
    Engine::Platform::SetClipboardHooks(nullptr, [&](const std::string& text) {
        copied = text;
        return true;
    });
    TapChest(game.ChestAt(2));
    Engine::SceneObject* button = game.ButtonFor(*game.info->Owner().GetComponentInChildren<CopyTextToClipboard>(true),
                                                 "OnRequestCopyToClipboard");
    ASSERT_NE(button, nullptr);
    game.Tap(*button);
    EXPECT_EQ(copied, "Chest Spawns:\nstar, gem, flower");
    Engine::Platform::Reset();
}

TEST_F(GamePlay, FillingAMissionAndCollectingItPaysTheRewardWhichTheHudCountsUp) {
    // Two leaves merge into the leaf of level 1 the first mission asks for.
    const auto tiles = game.FreeTiles(2);
    game.Spawn("leaf", 0, tiles[0]);
    game.Spawn("leaf", 0, tiles[1]);
    game.Drag(tiles[0], tiles[1]);
    EXPECT_EQ(game.InfoText(), "Leaf\nLevel 2");  // the merge result is named
    ASSERT_TRUE(game.missions->CanCompleteMission(0));

    Engine::SceneObject* open = game.ButtonFor(*game.missionBoard, "Open");
    ASSERT_NE(open, nullptr);
    game.Tap(*open);
    ASSERT_TRUE(game.missionBoard->IsShown());
    SellMissionElement& first = *game.missionBoard->Elements()[0].Get();
    EXPECT_EQ(first.MissionId(), 0);
    EXPECT_FALSE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
    EXPECT_TRUE(first.RequirementElements()[0]->CompleteObject()->IsShownSelf());
    EXPECT_EQ(first.RequirementElements()[0]->TextQuantity()->Text(), "X1");
    EXPECT_FALSE(first.RequirementElements()[1]->Owner().IsShownSelf());
    EXPECT_TRUE(game.missionBoard->Elements()[1]->CollectElement()->OverlayBlocker()->IsShownSelf());

    Engine::SceneObject* collect = game.ButtonFor(first, "OnCompleteOptionPressed");
    ASSERT_NE(collect, nullptr);
    game.Tap(*collect);
    EXPECT_EQ(game.BoardMismatch(), "");
    EXPECT_EQ(game.registry->GetTotalMatchingItems(MergeItemTypeId("leaf"), 1), 0);
    EXPECT_EQ(game.missions->CompletedMissions(), std::vector<std::int32_t>{0});
    EXPECT_EQ(OfferedIds(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(game.missionBoard->Elements()[0]->MissionId(), 1);
    EXPECT_EQ(game.missionBoard->Elements()[3]->MissionId(), 4);
    EXPECT_EQ(game.resources->GetResourceValue(PlayerResourceType::XP), 10);
    EXPECT_EQ(game.resources->GetResourceValue(PlayerResourceType::Gold), 4);
    EXPECT_EQ(game.resources->GetResourceValue(PlayerResourceType::Gems), 1);
    EXPECT_EQ(game.resources->GetResourceValue(PlayerResourceType::Energy), 50);

    // The XP counts up frame by frame and settles exactly on the new total within a second.
    EXPECT_NE(game.HudText(PlayerResourceType::XP), "10");
    std::vector<std::string> shown;
    for (int frame = 0; frame < 60; ++frame) {
        game.Frame();
        shown.push_back(game.HudText(PlayerResourceType::XP));
    }
    EXPECT_GT(std::set<std::string>(shown.begin(), shown.end()).size(), 2u);
    EXPECT_EQ(game.HudText(PlayerResourceType::XP), "10");
    EXPECT_EQ(game.HudText(PlayerResourceType::Gold), "4");
    EXPECT_EQ(game.HudText(PlayerResourceType::Gems), "1");

    Engine::SceneObject* close = game.ButtonFor(*game.missionBoard, "Close");
    ASSERT_NE(close, nullptr);
    game.Tap(*close);
    EXPECT_FALSE(game.missionBoard->IsShown());
}

TEST_F(GamePlay, TheBlockerTakesTheTapWhileAMissionCannotBeCollected) {
    game.Tap(*game.ButtonFor(*game.missionBoard, "Open"));
    SellMissionElement& first = *game.missionBoard->Elements()[0].Get();
    ASSERT_TRUE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
    int presses = 0;
    first.completeOptionSelectedAction.Add([&](SellMissionElement*) { ++presses; });
    game.Tap(*game.ButtonFor(first, "OnCompleteOptionPressed"));
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(OfferedIds(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // The open board covers the board too: a tap where a chest lies below opens nothing.
    TapChest(wood());
    EXPECT_FALSE(wood().IsOpen());
}

TEST_F(GamePlay, TheBoardIsASnapshotRefreshedWhenShown) {
    game.Tap(*game.ButtonFor(*game.missionBoard, "Open"));
    SellMissionElement& first = *game.missionBoard->Elements()[0].Get();
    EXPECT_TRUE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
    game.Spawn("leaf", 1, game.FreeTiles(1)[0]);
    EXPECT_TRUE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
    game.Tap(*game.ButtonFor(*game.missionBoard, "Close"));
    game.Tap(*game.ButtonFor(*game.missionBoard, "Open"));
    EXPECT_FALSE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
}

}  // namespace

namespace {

TEST(GameSceneOrder, ManagersAreCreatedSoThatListenersRunInTheirNeededOrder) {
    GameSceneTests::GameScene game;
    // Components are created in file order; each adds its listeners when created.
    const Engine::SceneObject& managers = game.registry->Owner();
    std::vector<std::string> order;
    for (std::size_t i = 0; i < managers.ComponentCount(); ++i) {
        order.push_back(managers.ComponentAt(i).ClassName());
    }
    const std::vector<std::string> expected = {
        "ItemRowManager",         "MergeHandler",         "DraggableItemHandler", "ItemSpawner",
        "PlayerMergeItemsManager", "PlayerResourcesController", "ItemSelectedHandler", "GridTileStateManager",
        "EnergyComponent",        "EnergyManager",        "ChestManager",         "SellMissionRewardsCalculator",
        "SellMissionManager"};
    EXPECT_EQ(order, expected);
    // The mission board's display comes after the manager it listens to.
    EXPECT_TRUE(game.missionBoard->Owner().SiblingIndex() > managers.SiblingIndex());
}

}  // namespace
