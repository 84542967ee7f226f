#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

/// The cheapest component with an every-frame call: what the frame itself costs per component.
class IdleComponent : public Engine::Component {
public:
    bool WantsEveryFrame() const override { return true; }
    int Frames = 0;

protected:
    void OnEveryFrame() override {
        ++Frames;
        benchmark::DoNotOptimize(Frames);
    }
};

// One frame of N shown objects, each with one every-frame component.
void BM_FrameIdleComponents(benchmark::State& state) {
    Engine::World world;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        world.CreateObject("Object" + std::to_string(i)).AddComponent<IdleComponent>();
    }
    // The first frame makes the first-frame calls; the idle frames come after it.
    world.Step(1.0f / 60.0f);
    for (auto _ : state) {
        world.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameIdleComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
