#include <benchmark/benchmark.h>

#include <memory>

#include "Zelk/General/SetTimer.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace {

/// One deferral as static code makes it: a 0-second one-shot timer started, run to completion
/// over frames and its object destroyed at the end of the completing frame.
void BM_StartTimerOneShot(benchmark::State& state) {
    Engine::World world;
    world.AdoptScene(std::make_unique<Engine::Scene>("Bench"), Engine::LoadSceneMode::Single);
    int completed = 0;
    for (auto _ : state) {
        Zelk::General::SetTimer::StartTimer(0.0f, [&completed] { ++completed; });
        world.Step(1.0f / 60.0f);
    }
    if (completed != static_cast<int>(state.iterations())) {
        state.SkipWithError("a one-shot timer did not complete in its first frame");
    }
    state.counters["objectsLeft"] = static_cast<double>(world.ActiveScene().RootCount());
}
BENCHMARK(BM_StartTimerOneShot);

}  // namespace
