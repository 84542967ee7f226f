// An idle frame of the whole game scene allocates nothing: board, chests, energy, HUD, info panel
// and mission board present, also after each has been used and come to rest.

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "GameSceneFixture.h"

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

}  // namespace
