// The player's progress in the real game scene: a save of a full board with four missions on
// offer and three chests, as the game takes it on pause, on quit and every few seconds of play.
// Run the Release build.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "BenchGame.h"
#include "chests/ChestManager.h"
#include "engine/core/Platform.h"
#include "engine/core/PreferenceStore.h"
#include "missions/SellMissionManager.h"
#include "progress/GameProgress.h"
#include "progress/ProgressKeeper.h"

namespace {

/// The game scene with every tile holding an item, keeping its progress in a folder of its own.
struct SavedGame {
    SavedGame() {
        Folder = std::filesystem::temp_directory_path() / ("mb-bench-progress-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
        Engine::Platform::SetDataDirectory(Folder);
        Engine::PreferenceStore::Reload();
        GameProgress::Configure(true);
        // The scene loads only once its progress is to be kept here.
        Game.emplace();
        Keeper = Game->Find<ProgressKeeper>();
        Game->FillBoard(4, 30);
        if (!Game->Grid->IsBoardFull() || Game->Find<ChestManager>()->Chests().size() != 3 ||
            Game->Find<SellMissionManager>()->ActiveMissions().size() != 4) {
            throw std::runtime_error("the bench's game is not a full board with three chests and four missions");
        }
    }
    ~SavedGame() {
        GameProgress::Configure(false);
        Game.reset();
        Engine::Platform::SetDataDirectory({});
        Engine::PreferenceStore::Reload();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    std::filesystem::path Folder;
    std::optional<Bench::BenchGame> Game;
    ProgressKeeper* Keeper = nullptr;
};

// A save as a frame of play takes it: the scene read into the record, the text made, and both
// handed to the writer thread (which flushes to disk on its own time).
void BM_SaveProgress(benchmark::State& state) {
    SavedGame game;
    for (auto _ : state) {
        if (!game.Keeper->SaveNow()) {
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
        if (!game.Keeper->SaveNow(true)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveProgressToDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reading a save back and checking it against the scene, as a start does.
void BM_RestoreCheck(benchmark::State& state) {
    SavedGame game;
    game.Keeper->SaveNow(true);
    for (auto _ : state) {
        GameProgress::ReadOutcome outcome = GameProgress::Read(GameProgress::SaveFile());
        std::string problem = game.Keeper->Check(*outcome.Progress);
        benchmark::DoNotOptimize(problem);
    }
}
BENCHMARK(BM_RestoreCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
