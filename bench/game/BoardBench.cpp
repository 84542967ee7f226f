// The board in the real game scene: spawning, a drag that merges, and an idle frame of a full
// board. Run the Release build.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchGame.h"
#include "board/BoardPosition.h"
#include "board/GridTile.h"
#include "engine/core/Log.h"

namespace {

using Bench::FrameTime;
using Game = Bench::BenchGame;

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
            game.World->Step(FrameTime);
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
        // Set-up and clean-up stay off the clock. The drag is timed on its own: the framework's
        // pause and resume read the process's CPU clock, about 0.3 us each, which is not the game's.
        game.Spawn(type, 1, from);
        game.Spawn(type, 1, to);

        const auto began = std::chrono::steady_clock::now();
        // One frame per pointer event, as the event system delivers them.
        game.Events->PointerDown(0, start);
        game.World->Step(FrameTime);
        for (int i = 1; i <= Steps; ++i) {
            const float t = static_cast<float>(i) / Steps;
            game.Events->PointerMove(0, {start.X + (end.X - start.X) * t, start.Y + (end.Y - start.Y) * t});
            game.World->Step(FrameTime);
        }
        game.Events->PointerUp(0, end);
        game.World->Step(FrameTime);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());

        MergeItem* merged = dynamic_cast<MergeItem*>(game.Grid->GetGridTile(to)->OccupyingBoardItem());
        if (!merged || merged->Level() != 2 || !game.Grid->GetGridTile(from)->CanHoldItem()) {
            state.SkipWithError("the drag did not merge");
            break;
        }
        merged->Destroy();
        game.World->Step(FrameTime);
    }
}
BENCHMARK(BM_DragMerge)->UseManualTime();

void BM_GameFrameFullBoard(benchmark::State& state) {
    Game game;
    // Every free tile an item, of every type and six levels; then everything comes to rest.
    game.FillBoard(6, 120);
    if (!game.Grid->IsBoardFull()) {
        state.SkipWithError("the board is not full");
        return;
    }
    const std::size_t errors = Engine::Log::ErrorCount();
    for (auto _ : state) {
        game.World->Step(FrameTime);
    }
    if (Engine::Log::ErrorCount() != errors) {
        state.SkipWithError("errors in the log during the frames");
    }
}
BENCHMARK(BM_GameFrameFullBoard);

}  // namespace

namespace {

// What an item's return to the pool pays for the engine's part: new identities for its 66 objects
// and their components, its own references taken again.
void BM_RenewItemIdentity(benchmark::State& state) {
    Game game;
    MergeItem* item = game.Spawn(MergeItemTypeId("shell"), 2, game.FreeTiles().front());
    for (auto _ : state) {
        item->Owner().RenewIdentity();
    }
}
BENCHMARK(BM_RenewItemIdentity);

}  // namespace
