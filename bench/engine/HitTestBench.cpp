#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"

namespace {

// A canvas with N images laid out like a board: rows of 10 tiles, each tile with a canvas group
// (as board items have), under one root canvas. The point is over the first tile, which is drawn
// first and so found last: every other image is tried before it.
void BM_HitTest(benchmark::State& state) {
    Engine::World world;
    Engine::UiEventSystem events(world);
    Engine::SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    const auto count = static_cast<int>(state.range(0));
    Engine::SceneObject* row = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            row = &world.CreateObject("Row" + std::to_string(i / 10), &canvas);
            row->SetLocalPosition({0.0f, 900.0f - 36.0f * static_cast<float>(i / 10), 0.0f});
        }
        Engine::SceneObject& tile = world.CreateObject("Tile" + std::to_string(i), row);
        tile.SetLocalPosition({-450.0f + 100.0f * static_cast<float>(i % 10), 0.0f, 0.0f});
        tile.SetSize({96.0f, 32.0f});
        tile.AddComponent<Engine::Image>();
        tile.AddComponent<Engine::CanvasGroup>();
    }
    const Engine::Vector2 point{540.0f - 450.0f, 960.0f + 900.0f};
    if (!events.HitTest(point) || events.HitTest(point)->Name() != "Tile0") {
        state.SkipWithError("the layout does not put Tile0 under the point");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(events.HitTest(point));
    }
}
BENCHMARK(BM_HitTest)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
