// An idle frame of the whole game scene allocates nothing: board, chests, energy, HUD, info panel,
// mission board, the order strip and the Orders badge present, also after each has been used and
// come to rest (an order collected, its reward landed on the HUD), with the shop open after a
// purchase (its tags follow the game every frame), the energy's countdown running, the level's
// banner come and gone, the info panel's sell button and undo showing, and an empty chest's and
// the out-of-energy panel's waits running.

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "GameSceneFixture.h"
#include "missions/OrderStrip.h"
#include "shop/SceneSwitcher.h"
#include "shop/ShopManager.h"
#include "progress/GameParts.h"
#include "resources/HUDEnergyCountdown.h"
#include "resources/ItemSeller.h"
#include "resources/LevelBanner.h"
#include "chests/ChestStockView.h"
#include "shop/OutOfEnergyPanel.h"

namespace {

/// Allocations made by `frames` frames of the scene.
long AllocationsOver(GameSceneTests::GameScene& game, int frames) {
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < frames; ++i) {
        game.Frame();
    }
    return static_cast<long>(counter.Count());
}

TEST(IdleFrame, TheWholeGameSceneAllocatesNothingInAnIdleFrame) {
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    GameSceneTests::GameScene game;
    game.Seconds(2.0f);
    EXPECT_EQ(AllocationsOver(game, 30), 0);

    // Also once chests, energy, the HUD and the mission board have been used and come to rest.
    Chest& chest = game.ChestAt(0);
    game.Tap(chest.Owner());
    game.Tap(chest.Owner());
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Open"));
    game.Seconds(3.0f);
    game.Energy->Energy()->SetToMaxEnergy();
    chest.EnergyComponent()->SetToMaxEnergy();
    game.Frame();
    EXPECT_EQ(AllocationsOver(game, 30), 0);
}

TEST(IdleFrame, TheOpenShopAllocatesNothingInAnIdleFrame) {
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    GameSceneTests::GameScene game;
    const Engine::Scene& scene = game.World->ActiveScene();
    SceneSwitcher* switcher = scene.Root(0).GetComponentInChildren<SceneSwitcher>(true);
    ShopManager* shop = scene.Root(0).GetComponentInChildren<ShopManager>(true);
    ASSERT_TRUE(switcher && shop);
    game.Resources->SetResource(PlayerResourceType::Gems, 40);
    game.Tap(*game.ButtonFor(*switcher, "SwitchToShop"));
    game.Seconds(1.0f);
    for (const auto& row : shop->OfferRows()) {
        game.Tap(row->PriceButton()->Owner());  // the star and the pouch are bought, the rest refused
    }
    game.Seconds(3.0f);
    EXPECT_EQ(AllocationsOver(game, 30), 0);
}

TEST(IdleFrame, TheEnergysCountdownRunningAllocatesNothing) {
    GameSceneTests::GameScene game;
    Chest& chest = game.ChestAt(0);
    game.Tap(chest.Owner());
    game.Tap(chest.Owner());  // one unit of energy spent: the HUD counts down to the next
    game.Seconds(1.0f);
    const HUDEnergyCountdown* countdown = GameParts::FindInScene<HUDEnergyCountdown>(game.World->ActiveScene(), true);
    ASSERT_NE(countdown, nullptr);
    const std::uint64_t before = countdown->TextComponent()->Version();
    // Three seconds of frames: the wait's text changes three times on the way.
    EXPECT_EQ(AllocationsOver(game, 180), 0);
    EXPECT_GE(countdown->TextComponent()->Version(), before + 3);
    EXPECT_LT(game.Energy->CurrentEnergy(), game.Energy->EnergyMaximum());
}

TEST(IdleFrame, AnEmptyChestsWaitAndTheOutOfEnergyPanelsWaitAllocateNothing) {
    GameSceneTests::GameScene game;
    const Engine::Scene& scene = game.World->ActiveScene();
    Chest& chest = game.ChestAt(1);
    chest.EnergyComponent()->IncrementEnergy(-chest.EnergyComponent()->MaxEnergy());
    game.Energy->SpendEnergy(game.Energy->CurrentEnergy());
    game.Tap(chest.Owner());
    game.Tap(chest.Owner());  // without energy: the panel
    const OutOfEnergyPanel* panel = GameParts::FindInScene<OutOfEnergyPanel>(scene, true);
    const ChestStockView* view = chest.Owner().GetComponent<ChestStockView>();
    ASSERT_TRUE(panel && view);
    ASSERT_TRUE(panel->IsShown());
    ASSERT_TRUE(view->IsShowingEmpty());
    game.Seconds(1.0f);
    const std::uint64_t waitBefore = panel->WaitLabel()->Version();
    const std::uint64_t refillBefore = view->RefillLabel()->Version();
    EXPECT_EQ(AllocationsOver(game, 180), 0);
    EXPECT_GE(panel->WaitLabel()->Version(), waitBefore + 3);
    EXPECT_GE(view->RefillLabel()->Version(), refillBefore + 3);
}

TEST(IdleFrame, TheOrderStripWithAReadyOrderAndTheBadgeAllocatesNothingAlsoAfterACollectsIconsLanded) {
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    GameSceneTests::GameScene game;
    const std::vector<BoardPosition> tiles = game.FreeTiles(2);
    game.Spawn("leaf", 1, tiles[0]);
    game.Spawn("shell", 1, tiles[1]);
    game.Seconds(1.0f);
    const OrderStrip* strip = GameParts::FindInScene<OrderStrip>(game.World->ActiveScene(), true);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->BadgeCount(), 2);
    EXPECT_EQ(AllocationsOver(game, 30), 0);

    // One order collected: its icons fly, land, the HUD counts and the board closes again.
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Open"));
    game.Seconds(0.5f);
    game.Tap(*game.ButtonFor(*game.MissionBoard->Elements()[0], "OnCompleteOptionPressed"));
    game.Seconds(3.0f);
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Close"));
    game.Seconds(1.0f);
    ASSERT_EQ(strip->BadgeCount(), 1);
    ASSERT_EQ(game.HudText(PlayerResourceType::XP), "10");
    EXPECT_EQ(AllocationsOver(game, 30), 0);
}

TEST(IdleFrame, AfterALevelUpAndItsBannerTheSceneAllocatesNothing) {
    GameSceneTests::GameScene game;
    game.Resources->IncrementResource(PlayerResourceType::XP, 60);  // level 2, its reward and banner
    const LevelBanner* banner = GameParts::FindInScene<LevelBanner>(game.World->ActiveScene(), true);
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->IsShowing());
    game.Seconds(3.0f);
    ASSERT_FALSE(banner->IsShowing());
    EXPECT_EQ(AllocationsOver(game, 30), 0);
}

TEST(IdleFrame, TheSellButtonAndTheUndoShowingAllocateNothing) {
    GameSceneTests::GameScene game;
    const ItemSeller* seller = GameParts::FindInScene<ItemSeller>(game.World->ActiveScene(), true);
    ASSERT_NE(seller, nullptr);
    const BoardPosition at = game.FreeTiles(1)[0];
    game.Spawn("shell", 1, at);
    game.Tap(game.PointOf(at));
    game.Seconds(1.0f);
    ASSERT_TRUE(seller->IsSellShown());
    EXPECT_EQ(AllocationsOver(game, 30), 0);

    // Sold: the undo counts down its five seconds, and checks every frame that it can be done.
    game.Tap(*game.ButtonFor(*seller, "Sell"));
    game.Seconds(0.5f);
    ASSERT_TRUE(seller->IsUndoShown());
    EXPECT_EQ(AllocationsOver(game, 120), 0);
    ASSERT_TRUE(seller->IsUndoShown());
}

}  // namespace
