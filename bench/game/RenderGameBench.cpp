// The game scene with a full board rendered offscreen (SDL's software renderer, 1080 x 1920), one
// item dragged to and fro over the others: every pixel drawn each frame, against only what the
// moving item changed. Both make the same frames, so the two times differ only in the drawing. Run
// the Release build; the figure to read is Drag over Full.

#include <benchmark/benchmark.h>

#include <optional>

#include "BenchGame.h"
#include "board/GridTile.h"
#include "engine/core/Log.h"
#include "engine/frontend/Frontend.h"

namespace {

using Bench::FrameTime;

// A full board, an unlocked item picked up, and the offscreen front end with its first frames drawn.
struct DragScene : Bench::BenchGame {
    DragScene() {
        FillBoard(4, 120);
        for (const auto& tile : Grid->Tiles()) {
            const auto* item = dynamic_cast<const MergeItem*>(tile->OccupyingBoardItem());
            if (item && !item->IsLocked()) {
                From = PointOf(tile->BoardPosition());
                break;
            }
        }
    }

    /// Opens the front end and picks the item up; false (with the reason) when it cannot.
    bool Start(std::string& error) {
        if (!Grid->IsBoardFull() || !From) {
            error = "the board is not full or holds no unlocked item";
            return false;
        }
        if (const auto opened = Frontend.Open(); !opened) {
            error = opened.Error().what();
            return false;
        }
        Events->PointerDown(0, *From);
        World->Step(FrameTime);
        // Past the drag threshold, then some frames so every picture and text is made.
        for (int i = 0; i < 2 * Steps; ++i) {
            Step();
        }
        return true;
    }

    /// One frame of the drag: the item moves along a line of two tiles and back, over the others.
    void Step() {
        const float t = static_cast<float>(StepIndex < Steps ? StepIndex : 2 * Steps - StepIndex) / Steps;
        StepIndex = (StepIndex + 1) % (2 * Steps);
        Events->PointerMove(0, {From->X + 280.0f * t, From->Y - 140.0f * t});
        World->Step(FrameTime);
        Frontend.Render(*World);
    }

    static constexpr int Steps = 16;
    std::optional<Engine::Vector2> From;
    Engine::Frontend Frontend{Engine::Frontend::Options{Engine::Frontend::Mode::Offscreen}};
    int StepIndex = 1;
};

void RenderDrag(benchmark::State& state, bool everyPixel) {
    DragScene scene;
    std::string error;
    if (!scene.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::size_t errors = Engine::Log::ErrorCount();
    const auto before = scene.Frontend.GetStatistics();
    for (auto _ : state) {
        if (everyPixel) {
            scene.Frontend.RedrawAll();
        }
        scene.Step();
    }
    const auto after = scene.Frontend.GetStatistics();
    const auto frames = static_cast<double>(state.iterations());
    state.counters["drawn"] = static_cast<double>(after.FramesDrawn - before.FramesDrawn) / frames;
    state.counters["elements"] = static_cast<double>(after.ElementsDrawn - before.ElementsDrawn) / frames;
    if (Engine::Log::ErrorCount() != errors) {
        state.SkipWithError("errors in the log during the frames");
    }
}

void BM_RenderGameFrameFull(benchmark::State& state) { RenderDrag(state, true); }
BENCHMARK(BM_RenderGameFrameFull)->Unit(benchmark::kMillisecond);

void BM_RenderGameFrameDrag(benchmark::State& state) { RenderDrag(state, false); }
BENCHMARK(BM_RenderGameFrameDrag)->Unit(benchmark::kMillisecond);

}  // namespace
