// Sound costs a frame no allocation: an idle frame with the settings panel open, and a frame that
// plays effects once each has played once, on the real mixer (SDL's dummy device) as on a fake.

#include <gtest/gtest.h>

#include <cstdlib>

#include "AllocationCounter.h"
#include "GameSceneFixture.h"
#include "common/FakeAudio.h"
#include "engine/core/Audio.h"
#include "engine/frontend/MixerAudio.h"
#include "sound/GameSounds.h"
#include "sound/SettingsPanel.h"

namespace {

using GameSceneTests::GameScene;

SettingsPanel* PanelOf(const GameScene& game) {
    const Engine::Scene& scene = game.World->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (auto* panel = scene.Root(i).GetComponentInChildren<SettingsPanel>(true)) {
            return panel;
        }
    }
    return nullptr;
}

/// Allocations made by `frames` frames, each after `before` ran.
template <class Before>
long AllocationsOver(GameScene& game, int frames, Before before) {
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < frames; ++i) {
        before();
        game.Frame();
    }
    return static_cast<long>(counter.Count());
}

void PlayBurst() {
    Engine::Audio::Play(GameSounds::Merge, 3);
    Engine::Audio::Play(GameSounds::Spawn);
    Engine::Audio::Play(GameSounds::Button);
    Engine::Audio::Play(GameSounds::Pickup);
    Engine::Audio::Play(GameSounds::Drop);  // past the cap
}

TEST(SoundFrame, AnIdleFrameWithTheSettingsPanelOpenAllocatesNothing) {
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    Engine::Audio::Reset();
    GameScene game;
    SettingsPanel* panel = PanelOf(game);
    ASSERT_NE(panel, nullptr);
    game.Tap(*game.ButtonFor(*panel, "Open"));
    ASSERT_TRUE(panel->IsShown());
    game.Seconds(1.0f);
    EXPECT_EQ(AllocationsOver(game, 30, [] {}), 0);
    Engine::Audio::Reset();
}

TEST(SoundFrame, AFrameThatPlaysEffectsAllocatesNothingAfterTheirFirstPlay) {
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    Engine::Audio::Reset();
    GameScene game;
    auto record = std::make_shared<TestSupport::AudioRecord>();
    Engine::Audio::Open(TestSupport::FakeAudio::Backend(record), MB_CONTENT_DIR);
    PlayBurst();
    game.Frame();
    EXPECT_EQ(AllocationsOver(game, 30, PlayBurst), 0);
    EXPECT_EQ(record->TotalStarts, 31 * Engine::Audio::MostEffectsPerFrame);
    Engine::Audio::Reset();
}

TEST(SoundFrame, OnTheMixerTooAFrameThatPlaysEffectsAllocatesNothingAfterTheirFirstPlay) {
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::Audio::Reset();
    {
        GameScene game;
        Engine::Audio::Open(Engine::MixerAudio::Open(), MB_CONTENT_DIR);
        ASSERT_TRUE(Engine::Audio::DeviceOpen());
        // Long enough for every channel to be busy once: the first play that finds none sets
        // SDL's error text, whose buffer SDL makes once.
        for (int i = 0; i < 30; ++i) {
            PlayBurst();
            game.Frame();
        }
        EXPECT_EQ(AllocationsOver(game, 30, PlayBurst), 0);
    }
    Engine::Audio::Reset();
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
