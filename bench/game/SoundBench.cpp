// A game frame that starts sound effects, on SDL2_mixer's dummy device (the mixer does all its
// work, the sound goes nowhere), beside the same frame without them. Run the Release build.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchGame.h"
#include "engine/core/Audio.h"
#include "engine/frontend/MixerAudio.h"
#include "sound/GameSounds.h"

namespace {

using Bench::FrameTime;

/// Argument 0: a plain frame; 1: a frame with a burst of five effects (four start, the cap drops
/// the fifth).
void BM_FramePlayingEffects(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::Audio::Reset();
    {
        Bench::BenchGame game;
        Engine::Audio::Open(Engine::MixerAudio::Open(), MB_CONTENT_DIR);
        if (!Engine::Audio::DeviceOpen()) {
            state.SkipWithError("SDL's dummy audio device did not open");
            return;
        }
        const bool burst = state.range(0) != 0;
        int level = 0;
        for (auto _ : state) {
            if (burst) {
                Engine::Audio::Play(GameSounds::Merge, level++ % GameSounds::MergeSteps);
                Engine::Audio::Play(GameSounds::Spawn);
                Engine::Audio::Play(GameSounds::Pickup);
                Engine::Audio::Play(GameSounds::Button);
                Engine::Audio::Play(GameSounds::Drop);
            }
            game.World->Step(FrameTime);
        }
    }
    Engine::Audio::Reset();
    ::unsetenv("SDL_AUDIODRIVER");
}
BENCHMARK(BM_FramePlayingEffects)->Arg(0)->Arg(1);

}  // namespace
