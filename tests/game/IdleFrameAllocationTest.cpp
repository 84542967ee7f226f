// An idle frame of the whole game scene allocates nothing: board, chests, energy, HUD, info panel
// and mission board present. Counted by replacing the global allocation functions of this test
// program; they count only while a test asks them to.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "GameSceneFixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

/// Allocations made by `frames` frames of the scene.
long AllocationsOver(GameSceneTests::GameScene& game, int frames) {
    allocations = 0;
    counting = true;
    for (int i = 0; i < frames; ++i) {
        game.Frame();
    }
    counting = false;
    return allocations.load();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

TEST(IdleFrame, TheWholeGameSceneAllocatesNothingInAnIdleFrame) {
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
