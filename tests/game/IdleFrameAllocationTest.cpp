// An idle frame of the whole game scene allocates nothing: board, chests, energy, HUD, info panel
// and mission board present, also after each has been used and come to rest, and with the shop
// open after a purchase (its tags follow the game every frame).

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "GameSceneFixture.h"
#include "shop/SceneSwitcher.h"
#include "shop/ShopManager.h"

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

}  // namespace
