#include "engine/core/Audio.h"

#include <algorithm>
#include <array>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

constexpr int NotLoaded = -1;

struct Effect {
    std::string name;
    int steps = 1;
    float volume = 1.0f;
    /// One backend handle per step, NotLoaded while none is open or the file failed.
    std::vector<int> handles;
    std::int64_t played = 0;
};

struct AudioState {
    std::vector<Effect> effects;
    std::string musicFile;
    float musicVolume = 1.0f;
    bool musicLoaded = false;
    bool musicPlaying = false;

    std::unique_ptr<AudioBackend> backend;
    bool soundOn = true;
    bool musicOn = true;
    bool paused = false;

    // The frame the cap counts for: the world it belongs to and its number.
    const World* frameWorld = nullptr;
    std::int64_t frame = -1;
    int startedThisFrame = 0;
    std::array<std::size_t, Audio::MostEffectsPerFrame> startedEffects{};

    std::set<std::string, std::less<>> unknownNamesLogged;
};

AudioState& State() {
    static AudioState state;
    return state;
}

Effect* Find(std::string_view name) {
    for (Effect& effect : State().effects) {
        if (effect.name == name) {
            return &effect;
        }
    }
    return nullptr;
}

std::filesystem::path EffectFile(const std::filesystem::path& root, const Effect& effect, int step) {
    const std::string name = effect.steps > 1 ? effect.name + "_" + std::to_string(step) : effect.name;
    return root / "sounds" / (name + ".wav");
}

void UpdateMusic() {
    AudioState& state = State();
    if (!state.backend || !state.musicLoaded) {
        return;
    }
    const bool wanted = state.musicOn;
    if (wanted == state.musicPlaying) {
        return;
    }
    if (wanted) {
        state.backend->PlayMusic(state.musicVolume);
    } else {
        state.backend->StopMusic();
    }
    state.musicPlaying = wanted;
}

/// Whether the cap lets one more start of `effect` through in this frame, and if so notes it.
bool TakeFrameSlot(const Effect& effect) {
    AudioState& state = State();
    const auto index = static_cast<std::size_t>(&effect - state.effects.data());
    // Without a world there are no frames to cap by.
    if (!World::Exists()) {
        return true;
    }
    const World& world = World::Current();
    if (&world != state.frameWorld || world.Time().frameCount != state.frame) {
        state.frameWorld = &world;
        state.frame = world.Time().frameCount;
        state.startedThisFrame = 0;
    }
    if (state.startedThisFrame >= Audio::MostEffectsPerFrame) {
        return false;
    }
    const auto begin = state.startedEffects.begin();
    if (std::find(begin, begin + state.startedThisFrame, index) != begin + state.startedThisFrame) {
        return false;
    }
    state.startedEffects[static_cast<std::size_t>(state.startedThisFrame++)] = index;
    return true;
}

}  // namespace

void Audio::DeclareEffect(std::string_view name, int steps, float volume) {
    steps = std::clamp(steps, 1, MostSteps);
    volume = std::clamp(volume, 0.0f, 1.0f);
    AudioState& state = State();
    Effect* effect = Find(name);
    if (!effect) {
        state.effects.push_back(Effect{std::string(name), steps, volume, {}, 0});
        effect = &state.effects.back();
    }
    effect->steps = steps;
    effect->volume = volume;
    effect->handles.assign(static_cast<std::size_t>(steps), NotLoaded);
}

void Audio::DeclareMusic(std::string file, float volume) {
    State().musicFile = std::move(file);
    State().musicVolume = std::clamp(volume, 0.0f, 1.0f);
}

void Audio::Open(std::unique_ptr<AudioBackend> backend, const std::filesystem::path& root) {
    Close();
    AudioState& state = State();
    if (!backend) {
        return;
    }
    state.backend = std::move(backend);
    for (Effect& effect : state.effects) {
        for (int step = 0; step < effect.steps; ++step) {
            Result<int> loaded = state.backend->LoadEffect(EffectFile(root, effect, step));
            if (loaded) {
                effect.handles[static_cast<std::size_t>(step)] = *loaded;
            } else {
                Log::Warning(std::string(loaded.Error().what()) + "; the sound effect '" + effect.name +
                             "' stays silent");
            }
        }
    }
    if (!state.musicFile.empty()) {
        if (Result<> loaded = state.backend->LoadMusic(root / state.musicFile); loaded) {
            state.musicLoaded = true;
        } else {
            Log::Warning(std::string(loaded.Error().what()) + "; the game plays without music");
        }
    }
    if (state.paused) {
        state.backend->SetPaused(true);
    }
    UpdateMusic();
}

void Audio::Close() {
    AudioState& state = State();
    if (state.backend && state.musicPlaying) {
        state.backend->StopMusic();
    }
    state.backend.reset();
    state.musicLoaded = false;
    state.musicPlaying = false;
    for (Effect& effect : state.effects) {
        std::fill(effect.handles.begin(), effect.handles.end(), NotLoaded);
    }
}

bool Audio::DeviceOpen() { return State().backend != nullptr; }

void Audio::Play(std::string_view name, int step) {
    AudioState& state = State();
    Effect* effect = Find(name);
    if (!effect) {
        // A program that declares no effects (a tool, an engine test) has no sound to speak of.
        if (!state.effects.empty() && !state.unknownNamesLogged.contains(name)) {
            state.unknownNamesLogged.emplace(name);
            Log::Warning("Audio: no sound effect is declared under the name '" + std::string(name) +
                         "'; nothing plays");
        }
        return;
    }
    if (!state.soundOn || !TakeFrameSlot(*effect)) {
        return;
    }
    ++effect->played;
    if (!state.backend || state.paused) {
        return;
    }
    const int handle = effect->handles[static_cast<std::size_t>(std::clamp(step, 0, effect->steps - 1))];
    if (handle != NotLoaded) {
        state.backend->PlayEffect(handle, effect->volume);
    }
}

bool Audio::SoundOn() { return State().soundOn; }
void Audio::SetSoundOn(bool on) { State().soundOn = on; }
bool Audio::MusicOn() { return State().musicOn; }

void Audio::SetMusicOn(bool on) {
    State().musicOn = on;
    UpdateMusic();
}

void Audio::SetPaused(bool paused) {
    AudioState& state = State();
    if (state.paused == paused) {
        return;
    }
    state.paused = paused;
    if (state.backend) {
        state.backend->SetPaused(paused);
    }
}

std::vector<std::pair<std::string, std::int64_t>> Audio::Played() {
    std::vector<std::pair<std::string, std::int64_t>> played;
    for (const Effect& effect : State().effects) {
        if (effect.played > 0) {
            played.emplace_back(effect.name, effect.played);
        }
    }
    return played;
}

void Audio::Reset() {
    Close();
    State() = AudioState{};
}

}  // namespace Engine
