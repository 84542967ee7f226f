// The player's progress in the real game scene: a save of a full board with four missions on
// offer and three chests, as the game takes it on pause, on quit and every few seconds of play.
// Run the Release build.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "board/GridManager.h"
#include "board/GridTile.h"
#include "chests/ChestManager.h"
#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Platform.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/GameRegistration.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "missions/SellMissionManager.h"
#include "progress/GameProgress.h"
#include "progress/ProgressKeeper.h"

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

/// The game scene with every tile holding an item, keeping its progress in a folder of its own.
struct SavedGame {
    SavedGame() {
        folder = std::filesystem::temp_directory_path() / ("mb-bench-progress-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Engine::Platform::SetDataDirectory(folder);
        Engine::PreferenceStore::Reload();
        GameProgress::Configure(true);
        RegisterGameClasses();
        const char* root = std::getenv("MB_CONTENT_DIR");
        Engine::Resources::SetRoot(root && *root ? root : MB_CONTENT_DIR);
        MergeItemDataAccessor::Initialize();
        PlayerResourceDataAccessor::Initialize();
        Engine::Random::Seed(5);
        world = std::make_unique<Engine::World>();
        Engine::SceneFile::InstallSceneReader(*world);
        world->LoadScene("Game");
        const Engine::Scene& scene = world->ActiveScene();
        GridManager* grid = FindInScene<GridManager>(scene);
        ItemSpawner* spawner = FindInScene<ItemSpawner>(scene);
        keeper = FindInScene<ProgressKeeper>(scene);
        world->StepFrames(2, FrameTime);
        const auto& types = MergeItemDataAccessor::MergeItemTypes();
        std::size_t i = 0;
        for (const auto& tile : grid->Tiles()) {
            if (tile->CanHoldItem()) {
                MergeItem* item = nullptr;
                spawner->TrySpawnMergeItem(item, types[i % types.size()], static_cast<int>(i % 4),
                                           grid->GetWorldPosition(tile->BoardPosition()), tile->BoardPosition(), true);
                ++i;
            }
        }
        world->StepFrames(30, FrameTime);
        if (!grid->IsBoardFull() || FindInScene<ChestManager>(scene)->Chests().size() != 3 ||
            FindInScene<SellMissionManager>(scene)->ActiveMissions().size() != 4) {
            throw std::runtime_error("the bench's game is not a full board with three chests and four missions");
        }
    }
    ~SavedGame() {
        GameProgress::Configure(false);
        world.reset();
        Engine::Resources::ClearCache();
        Engine::Platform::SetDataDirectory({});
        Engine::PreferenceStore::Reload();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::unique_ptr<Engine::World> world;
    ProgressKeeper* keeper = nullptr;
};

// A save as a frame of play takes it: the scene read into the record, the text made, and both
// handed to the writer thread (which flushes to disk on its own time).
void BM_SaveProgress(benchmark::State& state) {
    SavedGame game;
    for (auto _ : state) {
        if (!game.keeper->SaveNow()) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    GameProgress::FlushWrites();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(GameProgress::SaveFile()));
}
BENCHMARK(BM_SaveProgress)->Unit(benchmark::kMicrosecond);

// A save as pause and quit take it, waiting until the file is replaced atomically on disk and the
// count of saves is stored: what the writer thread spends, bound by the disk's flush.
void BM_SaveProgressToDisk(benchmark::State& state) {
    SavedGame game;
    for (auto _ : state) {
        if (!game.keeper->SaveNow(true)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveProgressToDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reading a save back and checking it against the scene, as a start does.
void BM_RestoreCheck(benchmark::State& state) {
    SavedGame game;
    game.keeper->SaveNow(true);
    for (auto _ : state) {
        GameProgress::ReadOutcome outcome = GameProgress::Read(GameProgress::SaveFile());
        std::string problem = game.keeper->Check(*outcome.progress);
        benchmark::DoNotOptimize(problem);
    }
}
BENCHMARK(BM_RestoreCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
