// The player's game in the real game scene: a frame with the HUD counting, the mission board's
// refresh and a chest tap. Run the Release build.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchGame.h"
#include "chests/ChestManager.h"
#include "chests/EnergyManager.h"
#include "engine/core/Log.h"
#include "missions/SellMissionBoardDisplay.h"
#include "resources/HUDResourceElement.h"

namespace {

using Bench::FrameTime;

/// The game scene with its chests, energy, mission board and the HUD's counting numbers.
struct Game : Bench::BenchGame {
    Game() {
        Chests = Find<ChestManager>();
        Energy = Find<EnergyManager>();
        MissionBoard = Find<SellMissionBoardDisplay>();
        const Engine::Scene& scene = World->ActiveScene();
        for (std::size_t i = 0; i < scene.RootCount(); ++i) {
            for (HUDResourceElement* element : scene.Root(i).GetComponentsInChildren<HUDResourceElement>(true)) {
                Hud.push_back(element->TextCountUp());
            }
        }
    }
    /// Every free tile gets an item; no two neighbours need to differ, nothing is dragged.
    void FillBoard() { BenchGame::FillBoard(4, 120); }

    ChestManager* Chests = nullptr;
    EnergyManager* Energy = nullptr;
    SellMissionBoardDisplay* MissionBoard = nullptr;
    std::vector<UiTextCountUp*> Hud;
};

void BM_GameFrameCounting(benchmark::State& state) {
    Game game;
    game.FillBoard();
    if (!game.Grid->IsBoardFull() || game.Hud.size() != 4) {
        state.SkipWithError("the board is not full or the HUD lacks numbers");
        return;
    }
    bool up = true;
    const std::size_t errors = Engine::Log::ErrorCount();
    for (auto _ : state) {
        // Every HUD number counts in every frame: a number that reached its target is sent off again.
        for (UiTextCountUp* number : game.Hud) {
            if (!number->IsCounting()) {
                number->SetTargetValue(up ? 2000000000 : 0, false);
                up = !up;
            }
        }
        game.World->Step(FrameTime);
    }
    if (Engine::Log::ErrorCount() != errors) {
        state.SkipWithError("errors in the log during the frames");
    }
}
BENCHMARK(BM_GameFrameCounting);

void BM_MissionBoardRefresh(benchmark::State& state) {
    Game game;
    game.FillBoard();
    game.MissionBoard->Display(true);
    game.World->Step(FrameTime);
    for (auto _ : state) {
        game.MissionBoard->UpdateBoardMissions();
    }
}
BENCHMARK(BM_MissionBoardRefresh);

void BM_ChestTap(benchmark::State& state) {
    Game game;
    Chest& chest = *game.Chests->Chests().front();
    Engine::SceneObject* object = &chest.Owner();
    game.Chests->OnTouchDown(object);
    game.Chests->OnSelectedObject(object);  // opens it
    std::size_t free = game.FreeTiles().size();
    for (auto _ : state) {
        if (free == 0) {
            // The board is full: clear the spawned items, off the clock.
            state.PauseTiming();
            for (MergeItem* item : game.World->ActiveScene().Root(0).GetComponentsInChildren<MergeItem>()) {
                if (!item->IsLocked()) {
                    item->Destroy();
                }
            }
            game.World->Step(FrameTime);
            free = game.FreeTiles().size();
            state.ResumeTiming();
        }
        // Energy and stock stay full, so every tap spawns.
        game.Energy->Energy()->SetToMaxEnergy();
        chest.EnergyComponent()->SetToMaxEnergy();
        game.Chests->OnTouchDown(object);
        game.Chests->OnSelectedObject(object);
        --free;
    }
}
BENCHMARK(BM_ChestTap);

}  // namespace
