// The player's game in the real game scene: a frame with the HUD counting, the mission board's
// refresh and a chest tap. Run the Release build.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "board/GridManager.h"
#include "board/GridTile.h"
#include "chests/ChestManager.h"
#include "chests/EnergyManager.h"
#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/UiEventSystem.h"
#include "game/GameRegistration.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "missions/SellMissionBoardDisplay.h"
#include "resources/HUDResourceElement.h"

namespace {

constexpr float FrameTime = 1.0f / 60.0f;

template <class T>
T* FindInScene(const Engine::Scene& scene) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (T* found = scene.Root(i).GetComponentInChildren<T>(true)) {
            return found;
        }
    }
    throw std::runtime_error("the game scene has no such component");
}

/// The game scene as the runner opens it.
struct Game {
    Game() {
        RegisterGameClasses();
        const char* root = std::getenv("MB_CONTENT_DIR");
        Engine::Resources::SetRoot(root && *root ? root : MB_CONTENT_DIR);
        MergeItemDataAccessor::Initialize();
        PlayerResourceDataAccessor::Initialize();
        Engine::Random::Seed(5);
        world = std::make_unique<Engine::World>();
        events = std::make_unique<Engine::UiEventSystem>(*world);
        Engine::SceneFile::InstallSceneReader(*world);
        world->LoadScene("Game");
        const Engine::Scene& scene = world->ActiveScene();
        grid = FindInScene<GridManager>(scene);
        spawner = FindInScene<ItemSpawner>(scene);
        chests = FindInScene<ChestManager>(scene);
        energy = FindInScene<EnergyManager>(scene);
        missionBoard = FindInScene<SellMissionBoardDisplay>(scene);
        for (std::size_t i = 0; i < scene.RootCount(); ++i) {
            for (HUDResourceElement* element : scene.Root(i).GetComponentsInChildren<HUDResourceElement>(true)) {
                hud.push_back(element->TextCountUp());
            }
        }
        world->StepFrames(2, FrameTime);
    }
    ~Game() {
        events.reset();
        world.reset();
        Engine::Resources::ClearCache();
    }

    std::vector<BoardPosition> FreeTiles() const {
        std::vector<BoardPosition> free;
        for (const auto& tile : grid->Tiles()) {
            if (tile->CanHoldItem()) {
                free.push_back(tile->BoardPosition());
            }
        }
        return free;
    }
    /// Every free tile gets an item; no two neighbours need to differ, nothing is dragged.
    void FillBoard() {
        const auto& types = MergeItemDataAccessor::MergeItemTypes();
        std::size_t i = 0;
        for (const BoardPosition& at : FreeTiles()) {
            MergeItem* item = nullptr;
            spawner->TrySpawnMergeItem(item, types[i % types.size()], static_cast<int>(i % 4), grid->GetWorldPosition(at),
                                       at, true);
            ++i;
        }
        world->StepFrames(120, FrameTime);
    }

    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::UiEventSystem> events;
    GridManager* grid = nullptr;
    ItemSpawner* spawner = nullptr;
    ChestManager* chests = nullptr;
    EnergyManager* energy = nullptr;
    SellMissionBoardDisplay* missionBoard = nullptr;
    std::vector<UiTextCountUp*> hud;
};

void BM_GameFrameCounting(benchmark::State& state) {
    Game game;
    game.FillBoard();
    if (!game.grid->IsBoardFull() || game.hud.size() != 4) {
        state.SkipWithError("the board is not full or the HUD lacks numbers");
        return;
    }
    bool up = true;
    const std::size_t errors = Engine::Log::ErrorCount();
    for (auto _ : state) {
        // Every HUD number counts in every frame: a number that reached its target is sent off again.
        for (UiTextCountUp* number : game.hud) {
            if (!number->IsCounting()) {
                number->SetTargetValue(up ? 2000000000 : 0, false);
                up = !up;
            }
        }
        game.world->Step(FrameTime);
    }
    if (Engine::Log::ErrorCount() != errors) {
        state.SkipWithError("errors in the log during the frames");
    }
}
BENCHMARK(BM_GameFrameCounting);

void BM_MissionBoardRefresh(benchmark::State& state) {
    Game game;
    game.FillBoard();
    game.missionBoard->Display(true);
    game.world->Step(FrameTime);
    for (auto _ : state) {
        game.missionBoard->UpdateBoardMissions();
    }
}
BENCHMARK(BM_MissionBoardRefresh);

void BM_ChestTap(benchmark::State& state) {
    Game game;
    Chest& chest = *game.chests->Chests().front();
    Engine::SceneObject* object = &chest.Owner();
    game.chests->OnTouchDown(object);
    game.chests->OnSelectedObject(object);  // opens it
    std::size_t free = game.FreeTiles().size();
    for (auto _ : state) {
        if (free == 0) {
            // The board is full: clear the spawned items, off the clock.
            state.PauseTiming();
            for (MergeItem* item : game.world->ActiveScene().Root(0).GetComponentsInChildren<MergeItem>()) {
                if (!item->IsLocked()) {
                    item->Destroy();
                }
            }
            game.world->Step(FrameTime);
            free = game.FreeTiles().size();
            state.ResumeTiming();
        }
        // Energy and stock stay full, so every tap spawns.
        game.energy->Energy()->SetToMaxEnergy();
        chest.EnergyComponent()->SetToMaxEnergy();
        game.chests->OnTouchDown(object);
        game.chests->OnSelectedObject(object);
        --free;
    }
}
BENCHMARK(BM_ChestTap);

}  // namespace
