// The shop in the real game scene: a purchase of the item offer onto a free tile, as a tap on its
// price makes it (price paid through the resources, the item spawned and registered, the row's
// confirmation started, the panel's text and the purchase event). Run the Release build.

#include <benchmark/benchmark.h>

#include <limits>

#include "BenchGame.h"
#include "engine/core/Log.h"
#include "resources/PlayerResourcesController.h"
#include "shop/ShopManager.h"

namespace {

using Bench::FrameTime;

void BM_ShopPurchase(benchmark::State& state) {
    Bench::BenchGame game;
    ShopManager* shop = game.Find<ShopManager>();
    PlayerResourcesController* resources = game.Find<PlayerResourcesController>();
    ShopOfferElement* row = nullptr;
    for (std::size_t i = 0; i < shop->Offers().size(); ++i) {
        if (shop->Offers()[i]->Effect().Kind() == ShopOfferEffectKind::PlaceItem) {
            row = shop->OfferRows()[i].Get();
        }
    }
    if (!row) {
        state.SkipWithError("the shop sells no item");
        return;
    }
    // Enough gems for every purchase the run can make.
    resources->SetResource(PlayerResourceType::Gems, std::numeric_limits<std::int32_t>::max());
    const std::size_t errors = Engine::Log::ErrorCount();
    std::size_t free = game.FreeTiles().size();
    for (auto _ : state) {
        if (free == 0) {
            // The board is full: clear the bought items, off the clock.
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
        if (!shop->Buy(*row)) {
            state.SkipWithError("a purchase onto a free tile was refused");
            return;
        }
        --free;
    }
    if (Engine::Log::ErrorCount() != errors) {
        state.SkipWithError("errors in the log during the purchases");
    }
}
BENCHMARK(BM_ShopPurchase);

}  // namespace
