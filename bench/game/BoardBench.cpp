// The board in the real game scene: spawning, a drag that merges, and an idle frame of a full
// board. Run the Release build.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "board/BoardPosition.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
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

namespace {

constexpr float FrameTime = 1.0f / 60.0f;

template <class T>
T* FindInScene(const Engine::Scene& scene) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (T* found = scene.Root(i).GetComponentInChildren<T>()) {
            return found;
        }
    }
    throw std::runtime_error("the game scene has no such component");
}

/// The game scene as the runner opens it, with the UI event system.
struct Game {
    Game() {
        RegisterGameClasses();
        // MB_CONTENT_DIR in the environment measures other content, as the runner would play it.
        const char* root = std::getenv("MB_CONTENT_DIR");
        Engine::Resources::SetRoot(root && *root ? root : MB_CONTENT_DIR);
        MergeItemDataAccessor::Initialize();
        PlayerResourceDataAccessor::Initialize();
        Engine::Random::Seed(5);
        world = std::make_unique<Engine::World>();
        events = std::make_unique<Engine::UiEventSystem>(*world);
        Engine::SceneFile::InstallSceneReader(*world);
        world->LoadScene("Game");
        grid = FindInScene<GridManager>(world->ActiveScene());
        spawner = FindInScene<ItemSpawner>(world->ActiveScene());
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

    MergeItem* Spawn(const MergeItemTypeId& type, int level, const BoardPosition& at) {
        MergeItem* item = nullptr;
        if (!spawner->TrySpawnMergeItem(item, type, level, grid->GetWorldPosition(at), at, true)) {
            throw std::runtime_error("spawn failed at " + at.ToString());
        }
        return item;
    }

    Engine::Vector2 PointOf(const BoardPosition& at) const {
        const Engine::Vector3 world = grid->GetWorldPosition(at);
        return {world.x, world.y};
    }

    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::UiEventSystem> events;
    GridManager* grid = nullptr;
    ItemSpawner* spawner = nullptr;
};

void BM_SpawnItem(benchmark::State& state) {
    Game game;
    const MergeItemTypeId type("shell");
    std::vector<BoardPosition> free = game.FreeTiles();
    std::vector<MergeItem*> spawned;
    std::size_t next = 0;
    for (auto _ : state) {
        if (next == free.size()) {
            // The board is full: clear what was spawned, off the clock.
            state.PauseTiming();
            for (MergeItem* item : spawned) {
                item->Destroy();
            }
            spawned.clear();
            game.world->Step(FrameTime);
            next = 0;
            state.ResumeTiming();
        }
        spawned.push_back(game.Spawn(type, 2, free[next++]));
    }
}
BENCHMARK(BM_SpawnItem);

void BM_DragMerge(benchmark::State& state) {
    Game game;
    const std::vector<BoardPosition> free = game.FreeTiles();
    const BoardPosition from = free.front();
    const BoardPosition to = free.back();
    const MergeItemTypeId type("gem");
    const Engine::Vector2 start = game.PointOf(from);
    const Engine::Vector2 end = game.PointOf(to);
    constexpr int Steps = 10;
    for (auto _ : state) {
        state.PauseTiming();
        game.Spawn(type, 1, from);
        game.Spawn(type, 1, to);
        state.ResumeTiming();

        // One frame per pointer event, as the event system delivers them.
        game.events->PointerDown(0, start);
        game.world->Step(FrameTime);
        for (int i = 1; i <= Steps; ++i) {
            const float t = static_cast<float>(i) / Steps;
            game.events->PointerMove(0, {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t});
            game.world->Step(FrameTime);
        }
        game.events->PointerUp(0, end);
        game.world->Step(FrameTime);

        state.PauseTiming();
        MergeItem* merged = dynamic_cast<MergeItem*>(game.grid->GetGridTile(to)->OccupyingBoardItem());
        if (!merged || merged->Level() != 2 || !game.grid->GetGridTile(from)->CanHoldItem()) {
            state.SkipWithError("the drag did not merge");
            break;
        }
        merged->Destroy();
        game.world->Step(FrameTime);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DragMerge);

void BM_GameFrameFullBoard(benchmark::State& state) {
    Game game;
    const auto& types = MergeItemDataAccessor::MergeItemTypes();
    std::size_t i = 0;
    for (const BoardPosition& at : game.FreeTiles()) {
        game.Spawn(types[i % types.size()], static_cast<int>(i % 6), at);
        ++i;
    }
    if (!game.grid->IsBoardFull()) {
        state.SkipWithError("the board is not full");
        return;
    }
    // Let everything come to rest.
    game.world->StepFrames(120, FrameTime);
    const std::size_t errors = Engine::Log::ErrorCount();
    for (auto _ : state) {
        game.world->Step(FrameTime);
    }
    if (Engine::Log::ErrorCount() != errors) {
        state.SkipWithError("errors in the log during the frames");
    }
}
BENCHMARK(BM_GameFrameFullBoard);

}  // namespace
