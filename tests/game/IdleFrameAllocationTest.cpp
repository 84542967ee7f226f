// An idle frame of the whole game scene allocates nothing: board, chests, energy, HUD, info panel
// and mission board present, also after each has been used and come to rest, with the shop
// open after a purchase (its tags follow the game every frame), the energy's countdown running,
// and the level's banner come and gone.

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "GameSceneFixture.h"
#include "shop/SceneSwitcher.h"
#include "shop/ShopManager.h"
#include "progress/GameParts.h"
#include "resources/HUDEnergyCountdown.h"
#include "resources/LevelBanner.h"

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
    game.Tap(*game.ButtonFor(*game.missionBoard, "Open"));
    game.Seconds(3.0f);
    game.energy->Energy()->SetToMaxEnergy();
    chest.EnergyComponent()->SetToMaxEnergy();
    game.Frame();
    EXPECT_EQ(AllocationsOver(game, 30), 0);
}

TEST(IdleFrame, TheOpenShopAllocatesNothingInAnIdleFrame) {
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    GameSceneTests::GameScene game;
    const Engine::Scene& scene = game.world->ActiveScene();
    SceneSwitcher* switcher = scene.Root(0).GetComponentInChildren<SceneSwitcher>(true);
    ShopManager* shop = scene.Root(0).GetComponentInChildren<ShopManager>(true);
    ASSERT_TRUE(switcher && shop);
    game.resources->SetResource(PlayerResourceType::Gems, 40);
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
    const HUDEnergyCountdown* countdown = GameParts::FindInScene<HUDEnergyCountdown>(game.world->ActiveScene(), true);
    ASSERT_NE(countdown, nullptr);
    const std::uint64_t before = countdown->TextComponent()->Version();
    // Three seconds of frames: the wait's text changes three times on the way.
    EXPECT_EQ(AllocationsOver(game, 180), 0);
    EXPECT_GE(countdown->TextComponent()->Version(), before + 3);
    EXPECT_LT(game.energy->CurrentEnergy(), game.energy->EnergyMaximum());
}

TEST(IdleFrame, AfterALevelUpAndItsBannerTheSceneAllocatesNothing) {
    GameSceneTests::GameScene game;
    game.resources->IncrementResource(PlayerResourceType::XP, 60);  // level 2, its reward and banner
    const LevelBanner* banner = GameParts::FindInScene<LevelBanner>(game.world->ActiveScene(), true);
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->IsShowing());
    game.Seconds(3.0f);
    ASSERT_FALSE(banner->IsShowing());
    EXPECT_EQ(AllocationsOver(game, 30), 0);
}

}  // namespace
