// Selling an item from the info panel and undoing the sale, in the real game scene, as the two
// buttons' taps do: the sale (the item off the board through its own removal, the payment through
// the resources, the sound, the panel's text, the undo opened) and the undo (the payment taken
// back, the item spawned onto its tile from the pool, and selected again, which offers it for
// sale once more). Run the Release build.

#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "engine/core/Log.h"
#include "merge/ItemSelectedHandler.h"
#include "resources/ItemSeller.h"

namespace {

using Bench::FrameTime;

void BM_SellItem(benchmark::State& state) {
    Bench::BenchGame game;
    ItemSeller* seller = game.Find<ItemSeller>();
    ItemSelectedHandler* selection = game.Find<ItemSelectedHandler>();
    // The pool full, as in a game played a while: an undo takes its item from there. A sold item
    // goes back to the pool only at the end of its frame.
    std::vector<MergeItem*> made;
    for (const BoardPosition& at : game.FreeTiles()) {
        made.push_back(game.Spawn(MergeItemTypeId("leaf"), 0, at));
    }
    for (MergeItem* item : made) {
        item->Destroy();
    }
    game.World->Step(FrameTime);
    const BoardPosition at = game.FreeTiles().front();
    selection->OnSelectedMergeItem(game.Spawn(MergeItemTypeId("shell"), 1, at));
    if (!seller->IsSellShown()) {
        state.SkipWithError("the sell button does not offer the item");
        return;
    }
    const std::size_t errors = Engine::Log::ErrorCount();
    for (auto _ : state) {
        if (game.Spawner->PooledItemCount() == 0) {
            // The sold items go back to the pool at the end of the frame, off the clock.
            state.PauseTiming();
            game.World->Step(FrameTime);
            state.ResumeTiming();
        }
        if (!seller->Sell()) {
            state.SkipWithError("the sale was refused");
            return;
        }
        if (!seller->Undo()) {
            state.SkipWithError("the undo was refused");
            return;
        }
    }
    if (Engine::Log::ErrorCount() != errors || game.Grid->GetGridTile(at)->CanHoldItem()) {
        state.SkipWithError("errors in the log, or the item is not back on its tile");
    }
}
BENCHMARK(BM_SellItem);

}  // namespace
