/*
 * Times the drawing of one scene by two routes, the engine's front end and bare SDL2 calls, so
 * that the difference is what the engine adds. Both benchmarks build their input with MakeContent
 * from the same count, which gives them equal pictures, positions and labels. Loading, opening and
 * object creation happen before each timed loop, and a failure there skips the benchmark instead
 * of timing an empty frame. The two registrations must keep the same argument, or their times no
 * longer compare.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PlainRenderBaseline.h"
#include "engine/content/Sprite.h"
#include "engine/core/World.h"
#include "engine/frontend/Frontend.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace {

// The scene of both benchmarks: `count` sprites on a grid over the canvas, drawn from the item
// pictures (so several sprites share a file, as in the game), and 20 text labels that do not change.
struct FrameContent {
    std::vector<Engine::PlainRenderBaseline::Sprite> Sprites;
    std::vector<Engine::PlainRenderBaseline::Text> Texts;
};

FrameContent MakeContent(int count) {
    static const char* kinds[] = {"flower", "gem", "leaf", "shell", "star"};
    FrameContent content;
    for (int i = 0; i < count; ++i) {
        // The kind changes with each sprite and the number with every fifth, so the files repeat
        // after 30: sprite 37 is leaf_1, since 37 % 5 = 2 and (37 / 5) % 6 = 1.
        const std::string file = std::string(MB_CONTENT_DIR) + "/items/" + kinds[i % 5] + "_" + std::to_string((i / 5) % 6) + ".svg";
        // Ten to a row, 105 apart and 100 wide, so neighbours leave a gap of 5. Sprite 99 lands at
        // (1005, 1550). Angle and alpha keep their defaults, so no sprite is turned or dimmed.
        content.Sprites.push_back({file, 60.0f + static_cast<float>(i % 10) * 105.0f,
                                   200.0f + static_cast<float>(i / 10) * 150.0f, 100.0f, 100.0f});
    }
    for (int i = 0; i < 20; ++i) {
        // Two columns of ten labels, at x 270 and 810; the last, label 19, stands at y 120 + 9 *
        // 170 = 1650.
        content.Texts.push_back({"Label " + std::to_string(i), 36.0f, 270.0f + static_cast<float>(i % 2) * 540.0f,
                                 120.0f + static_cast<float>(i / 2) * 170.0f});
    }
    return content;
}

void BM_RenderFrame(benchmark::State& state) {
    const FrameContent content = MakeContent(static_cast<int>(state.range(0)));
    Engine::World world;
    for (const auto& sprite : content.Sprites) {
        Engine::SceneObject& object = world.CreateObject("Sprite");
        object.SetWorldPosition({sprite.X, sprite.Y, 0.0f});
        object.SetSize({sprite.Width, sprite.Height});
        object.AddComponent<Engine::Image>()->SetSprite(Engine::Sprite::FromFile(sprite.File));
    }
    for (const auto& text : content.Texts) {
        Engine::SceneObject& object = world.CreateObject("Text");
        object.SetWorldPosition({text.X, text.Y, 0.0f});
        // Only the engine's label needs a box; the baseline's text has none. At 500 wide it fits
        // the 540 between the columns.
        object.SetSize({500.0f, 60.0f});
        auto* label = object.AddComponent<Engine::TextLabel>();
        label->SetText(text.Text);
        label->SetFontSize(text.FontSize);
        label->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        label->SetWrap(false);
    }
    Engine::Frontend frontend({Engine::Frontend::Mode::Offscreen});
    if (const auto opened = frontend.Open(); !opened) {
        state.SkipWithError(opened.Error().what());
        return;
    }
    frontend.Render(world);  // textures and text made once, before timing
    for (auto _ : state) {
        // Every pixel, as the baseline draws them: an unchanged frame would draw nothing.
        frontend.RedrawAll();
        frontend.Render(world);
    }
}
BENCHMARK(BM_RenderFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_RenderFrameBaseline(benchmark::State& state) {
    const FrameContent content = MakeContent(static_cast<int>(state.range(0)));
    Engine::PlainRenderBaseline baseline(content.Sprites, content.Texts);
    // The constructor returns nothing and DrawFrame reports nothing, so a failed load shows only
    // here.
    if (!baseline.Ready()) {
        state.SkipWithError("the plain SDL2 baseline could not load its pictures or font");
        return;
    }
    for (auto _ : state) {
        baseline.DrawFrame();
    }
}
BENCHMARK(BM_RenderFrameBaseline)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
