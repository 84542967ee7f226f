/*
 * Keeps the declared sound effects and the music in one process-wide state, and drives an audio
 * backend while one is open. Declarations come first: Open loads a handle for every step of each
 * effect declared by then, and a file that fails to load leaves only that sound silent. Play
 * passes the sound switch and a per-frame cap and counts the start before it looks for a device,
 * so the counts come out the same without one. The switches and the pause state outlive a device
 * and are applied to the next one opened; Reset clears them along with the declarations.
 */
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
    std::string Name;
    int Steps = 1;
    // Held within 0 to 1 by DeclareEffect and handed to the backend at each start.
    float Volume = 1.0f;
    /// One backend handle per step, NotLoaded while none is open or the file failed.
    std::vector<int> Handles;
    // Starts that got past the sound switch and the cap, heard or not.
    std::int64_t Played = 0;
};

struct AudioState {
    std::vector<Effect> Effects;
    std::string MusicFile;
    float MusicVolume = 1.0f;
    // Set only while the backend holds a track; UpdateMusic does nothing without it.
    bool MusicLoaded = false;
    // What the backend was last told, so that UpdateMusic sends only changes. A pause doesn't
    // alter it.
    bool MusicPlaying = false;

    std::unique_ptr<AudioBackend> Backend;
    /// The resources folder the device read from.
    std::filesystem::path Root;
    bool SoundOn = true;
    bool MusicOn = true;
    // Remembered without a device too, so that Open can pause a backend that arrives during a
    // pause.
    bool Paused = false;

    // The frame the cap counts for: the world it belongs to and its number.
    const World* FrameWorld = nullptr;
    std::int64_t Frame = -1;
    int StartedThisFrame = 0;
    // Indices into Effects; only the first StartedThisFrame entries belong to the current frame.
    std::array<std::size_t, Audio::MostEffectsPerFrame> StartedEffects{};

    // The transparent comparison lets Play look up a string_view without building a string.
    std::set<std::string, std::less<>> UnknownNamesLogged;
};

AudioState& State() {
    static AudioState state;
    return state;
}

// The pointer is into Effects, so it holds only until an effect is added or the state is reset.
Effect* Find(std::string_view name) {
    for (Effect& effect : State().Effects) {
        if (effect.Name == name) {
            return &effect;
        }
    }
    return nullptr;
}

// The step number is part of the name only when there are several: "hit" with 1 step is
// sounds/hit.wav, with 3 steps sounds/hit_0.wav to sounds/hit_2.wav. An empty root gives the
// relative path that ReloadFile compares.
std::filesystem::path EffectFile(const std::filesystem::path& root, const Effect& effect, int step) {
    const std::string name = effect.Steps > 1 ? effect.Name + "_" + std::to_string(step) : effect.Name;
    return root / "sounds" / (name + ".wav");
}

// Brings the backend in line with the music switch. Call it after a change to MusicOn or
// MusicLoaded; repeated calls are harmless, as a track already in the wanted state is left alone.
void UpdateMusic() {
    AudioState& state = State();
    if (!state.Backend || !state.MusicLoaded) {
        return;
    }
    const bool wanted = state.MusicOn;
    if (wanted == state.MusicPlaying) {
        return;
    }
    if (wanted) {
        state.Backend->PlayMusic(state.MusicVolume);
    } else {
        state.Backend->StopMusic();
    }
    state.MusicPlaying = wanted;
}

/// Whether the cap lets one more start of `effect` through in this frame, and if so notes it.
bool TakeFrameSlot(const Effect& effect) {
    AudioState& state = State();
    // Works only for a reference to an element of Effects itself; a copy would give a meaningless
    // index.
    const auto index = static_cast<std::size_t>(&effect - state.Effects.data());
    // Without a world there are no frames to cap by.
    if (!World::Exists()) {
        return true;
    }
    const World& world = World::Current();
    // The world is compared as well, because a new world may be at the same frame number as the
    // last one.
    if (&world != state.FrameWorld || world.Time().FrameCount != state.Frame) {
        state.FrameWorld = &world;
        state.Frame = world.Time().FrameCount;
        state.StartedThisFrame = 0;
    }
    if (state.StartedThisFrame >= Audio::MostEffectsPerFrame) {
        return false;
    }
    const auto begin = state.StartedEffects.begin();
    // An effect starts once per frame whatever its step, so a second start of it in the same frame
    // is refused and uses no slot.
    if (std::find(begin, begin + state.StartedThisFrame, index) != begin + state.StartedThisFrame) {
        return false;
    }
    state.StartedEffects[static_cast<std::size_t>(state.StartedThisFrame++)] = index;
    return true;
}

}  // namespace

void Audio::DeclareEffect(std::string_view name, int steps, float volume) {
    steps = std::clamp(steps, 1, MostSteps);
    volume = std::clamp(volume, 0.0f, 1.0f);
    AudioState& state = State();
    // A name declared again keeps its entry and its Played count; only steps, volume and handles
    // are set anew.
    Effect* effect = Find(name);
    if (!effect) {
        state.Effects.push_back(Effect{std::string(name), steps, volume, {}, 0});
        effect = &state.Effects.back();
    }
    effect->Steps = steps;
    effect->Volume = volume;
    effect->Handles.assign(static_cast<std::size_t>(steps), NotLoaded);
}

void Audio::DeclareMusic(std::string file, float volume) {
    State().MusicFile = std::move(file);
    State().MusicVolume = std::clamp(volume, 0.0f, 1.0f);
}

void Audio::Open(std::unique_ptr<AudioBackend> backend, const std::filesystem::path& root) {
    // Runs before the null check, so opening with no backend just closes the current device.
    Close();
    AudioState& state = State();
    if (!backend) {
        return;
    }
    state.Backend = std::move(backend);
    state.Root = root;
    for (Effect& effect : state.Effects) {
        for (int step = 0; step < effect.Steps; ++step) {
            Result<int> loaded = state.Backend->LoadEffect(EffectFile(root, effect, step));
            if (loaded) {
                effect.Handles[static_cast<std::size_t>(step)] = *loaded;
            } else {
                Log::Warning(std::string(loaded.Error().what()) + "; the sound effect '" + effect.Name +
                             "' stays silent");
            }
        }
    }
    if (!state.MusicFile.empty()) {
        if (Result<> loaded = state.Backend->LoadMusic(root / state.MusicFile); loaded) {
            state.MusicLoaded = true;
        } else {
            Log::Warning(std::string(loaded.Error().what()) + "; the game plays without music");
        }
    }
    // Comes before UpdateMusic, so the backend already knows of the pause when the music is
    // started.
    if (state.Paused) {
        state.Backend->SetPaused(true);
    }
    UpdateMusic();
}

// True when the file belongs to a declared sound and was reloaded, or no device is open and the
// next Open will read it; false when no declaration uses it; a failure when it did not load. Both
// paths are normalized, so "sounds/./hit.wav" matches "sounds/hit.wav".
Result<bool> Audio::ReloadFile(const std::string& relativeFile) {
    AudioState& state = State();
    const std::filesystem::path wanted = std::filesystem::path(relativeFile).lexically_normal();
    if (!state.MusicFile.empty() && std::filesystem::path(state.MusicFile).lexically_normal() == wanted) {
        if (!state.Backend) {
            return true;
        }
        const bool playing = state.MusicPlaying;
        if (playing) {
            state.Backend->StopMusic();
            // Cleared so that the UpdateMusic calls below see a difference and start the track
            // again, after a failed load as well.
            state.MusicPlaying = false;
        }
        Result<> loaded = state.Backend->LoadMusic(state.Root / state.MusicFile);
        if (!loaded) {
            // The backend keeps the music it had when the new file does not read.
            UpdateMusic();
            return Result<bool>::Failure(loaded.Error().what());
        }
        state.MusicLoaded = true;
        UpdateMusic();
        return true;
    }
    for (Effect& effect : state.Effects) {
        for (int step = 0; step < effect.Steps; ++step) {
            if (EffectFile(std::filesystem::path(), effect, step).lexically_normal() != wanted) {
                continue;
            }
            if (!state.Backend) {
                return true;
            }
            // The new file is loaded before the old handle is freed, so a failure leaves the old
            // sound in use.
            Result<int> loaded = state.Backend->LoadEffect(EffectFile(state.Root, effect, step));
            if (!loaded) {
                return Result<bool>::Failure(loaded.Error().what());
            }
            int& handle = effect.Handles[static_cast<std::size_t>(step)];
            if (handle != NotLoaded) {
                state.Backend->FreeEffect(handle);
            }
            handle = *loaded;
            return true;
        }
    }
    return false;
}

void Audio::Close() {
    AudioState& state = State();
    if (state.Backend && state.MusicPlaying) {
        state.Backend->StopMusic();
    }
    state.Backend.reset();
    state.MusicLoaded = false;
    state.MusicPlaying = false;
    for (Effect& effect : state.Effects) {
        // The handles came from the backend just destroyed and mean nothing to another one.
        std::fill(effect.Handles.begin(), effect.Handles.end(), NotLoaded);
    }
}

bool Audio::DeviceOpen() { return State().Backend != nullptr; }

void Audio::Play(std::string_view name, int step) {
    AudioState& state = State();
    Effect* effect = Find(name);
    if (!effect) {
        // A program that declares no effects (a tool, an engine test) has no sound to speak of.
        if (!state.Effects.empty() && !state.UnknownNamesLogged.contains(name)) {
            state.UnknownNamesLogged.emplace(name);
            Log::Warning("Audio: no sound effect is declared under the name '" + std::string(name) +
                         "'; nothing plays");
        }
        return;
    }
    // The order matters: with the sound off no slot is taken and nothing is counted.
    if (!state.SoundOn || !TakeFrameSlot(*effect)) {
        return;
    }
    ++effect->Played;
    // A start during a pause is counted but dropped, not played on the resume.
    if (!state.Backend || state.Paused) {
        return;
    }
    // A step out of range plays the nearest one: of 3 steps, 5 plays step 2 and -1 plays step 0.
    const int handle = effect->Handles[static_cast<std::size_t>(std::clamp(step, 0, effect->Steps - 1))];
    if (handle != NotLoaded) {
        state.Backend->PlayEffect(handle, effect->Volume);
    }
}

bool Audio::SoundOn() { return State().SoundOn; }
void Audio::SetSoundOn(bool on) { State().SoundOn = on; }
bool Audio::MusicOn() { return State().MusicOn; }

void Audio::SetMusicOn(bool on) {
    State().MusicOn = on;
    UpdateMusic();
}

void Audio::SetPaused(bool paused) {
    AudioState& state = State();
    if (state.Paused == paused) {
        return;
    }
    state.Paused = paused;
    if (state.Backend) {
        state.Backend->SetPaused(paused);
    }
}

// Lists effects in declaration order and leaves out those never started.
std::vector<std::pair<std::string, std::int64_t>> Audio::Played() {
    std::vector<std::pair<std::string, std::int64_t>> played;
    for (const Effect& effect : State().Effects) {
        if (effect.Played > 0) {
            played.emplace_back(effect.Name, effect.Played);
        }
    }
    return played;
}

void Audio::Reset() {
    // Stops the music while the backend still exists, before the whole state is replaced.
    Close();
    State() = AudioState{};
}

}  // namespace Engine
