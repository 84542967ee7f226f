#include "engine/frontend/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/content/Limits.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr int Channels = 16;
// The rate the game's sounds are made at, so reading them converts no rate (a tenth of the time);
// the sound system brings the device's own rate.
constexpr int SampleRate = 22050;
// About 23 ms: short enough that an effect starts with its tap.
constexpr int BufferSamples = 512;

/// Runs `open` with standard error caught and answers what was printed there, one line joined to
/// the next by " | ": the sound libraries under SDL (ALSA's among them) print their complaints to
/// standard error, and a player's terminal stays quiet. The caller puts it in the log.
template <class Open>
std::string CatchStandardError(Open open) {
    std::fflush(stderr);
    FILE* caught = std::tmpfile();
    const int saved = caught ? ::dup(STDERR_FILENO) : -1;
    if (saved < 0 || ::dup2(::fileno(caught), STDERR_FILENO) < 0) {
        if (saved >= 0) {
            ::close(saved);
        }
        if (caught) {
            std::fclose(caught);
        }
        open();
        return {};
    }
    open();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::rewind(caught);
    std::string said;
    char line[512];
    // A bounded amount: a library that prints pages adds no more than this to the log line.
    while (said.size() < 2000 && std::fgets(line, sizeof line, caught)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        if (!text.empty()) {
            said += (said.empty() ? "" : " | ") + text;
        }
    }
    std::fclose(caught);
    return said;
}

/// SDL2_mixer, opened when a window run first wants sound: linked in, it and the decoders it
/// brings (FLAC, MP3, MIDI, ...) would be loaded by every start of the program, headless and
/// offscreen runs too, which never play a sound.
struct Mixer {
#define MB_MIXER_CALL(name) decltype(&::name) name = nullptr;
    MB_MIXER_CALL(Mix_Init)
    MB_MIXER_CALL(Mix_Quit)
    MB_MIXER_CALL(Mix_OpenAudio)
    MB_MIXER_CALL(Mix_CloseAudio)
    MB_MIXER_CALL(Mix_AllocateChannels)
    MB_MIXER_CALL(Mix_LoadWAV_RW)
    MB_MIXER_CALL(Mix_FreeChunk)
    MB_MIXER_CALL(Mix_VolumeChunk)
    MB_MIXER_CALL(Mix_PlayChannel)
    MB_MIXER_CALL(Mix_HaltChannel)
    MB_MIXER_CALL(Mix_Pause)
    MB_MIXER_CALL(Mix_Resume)
    MB_MIXER_CALL(Mix_LoadMUS_RW)
    MB_MIXER_CALL(Mix_FreeMusic)
    MB_MIXER_CALL(Mix_PlayMusic)
    MB_MIXER_CALL(Mix_HaltMusic)
    MB_MIXER_CALL(Mix_VolumeMusic)
    MB_MIXER_CALL(Mix_PauseMusic)
    MB_MIXER_CALL(Mix_ResumeMusic)
#undef MB_MIXER_CALL
};

/// The library's calls, or null (with `problem` saying why) when it cannot be opened. Opened once
/// and kept for the life of the process: its threads may outlive a closed device briefly.
const Mixer* OpenMixer(std::string& problem) {
    static Mixer mixer;
    static std::string failure;
    static const bool opened = [] {
        void* library = nullptr;
        for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}) {
            if ((library = SDL_LoadObject(name))) {
                break;
            }
        }
        if (!library) {
            failure = std::string("SDL2_mixer cannot be loaded (") + SDL_GetError() + ")";
            return false;
        }
        bool all = true;
        auto find = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(SDL_LoadFunction(library, name));
            if (!call && all) {
                all = false;
                failure = std::string("SDL2_mixer lacks ") + name + " (" + SDL_GetError() + ")";
            }
        };
#define MB_MIXER_FIND(name) find(mixer.name, #name);
        MB_MIXER_FIND(Mix_Init)
        MB_MIXER_FIND(Mix_Quit)
        MB_MIXER_FIND(Mix_OpenAudio)
        MB_MIXER_FIND(Mix_CloseAudio)
        MB_MIXER_FIND(Mix_AllocateChannels)
        MB_MIXER_FIND(Mix_LoadWAV_RW)
        MB_MIXER_FIND(Mix_FreeChunk)
        MB_MIXER_FIND(Mix_VolumeChunk)
        MB_MIXER_FIND(Mix_PlayChannel)
        MB_MIXER_FIND(Mix_HaltChannel)
        MB_MIXER_FIND(Mix_Pause)
        MB_MIXER_FIND(Mix_Resume)
        MB_MIXER_FIND(Mix_LoadMUS_RW)
        MB_MIXER_FIND(Mix_FreeMusic)
        MB_MIXER_FIND(Mix_PlayMusic)
        MB_MIXER_FIND(Mix_HaltMusic)
        MB_MIXER_FIND(Mix_VolumeMusic)
        MB_MIXER_FIND(Mix_PauseMusic)
        MB_MIXER_FIND(Mix_ResumeMusic)
#undef MB_MIXER_FIND
        return all;
    }();
    if (!opened) {
        problem = failure;
        return nullptr;
    }
    return &mixer;
}

int MixerVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class MixerBackend : public AudioBackend {
public:
    explicit MixerBackend(const Mixer& mixer) : mix(mixer) {}
    ~MixerBackend() override {
        mix.Mix_HaltChannel(-1);
        mix.Mix_HaltMusic();
        for (Mix_Chunk* chunk : chunks) {
            if (chunk) {
                mix.Mix_FreeChunk(chunk);
            }
        }
        if (music) {
            mix.Mix_FreeMusic(music);
        }
        mix.Mix_CloseAudio();
        mix.Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    Result<int> LoadEffect(const std::filesystem::path& file) override {
        auto bytes = Files::Read(file, Limits::MaxSoundFileBytes);
        if (!bytes) {
            return Result<int>::Failure(bytes.Error().what());
        }
        if (bytes->empty()) {
            return Result<int>::Failure(file.string() + ": the file is empty, not a sound");
        }
        SDL_RWops* stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        Mix_Chunk* chunk = stream ? mix.Mix_LoadWAV_RW(stream, 1) : nullptr;
        if (!chunk) {
            return Result<int>::Failure(file.string() + ": not a sound the mixer can read (" + Mix_GetError() + ")");
        }
        chunks.push_back(chunk);
        return static_cast<int>(chunks.size() - 1);
    }

    void PlayEffect(int effect, float volume) override {
        if (effect < 0 || static_cast<std::size_t>(effect) >= chunks.size()) {
            return;
        }
        Mix_Chunk* chunk = chunks[static_cast<std::size_t>(effect)];
        if (!chunk) {
            return;
        }
        mix.Mix_VolumeChunk(chunk, MixerVolume(volume));
        // -1 when every channel is busy: the effect is dropped, which a burst may well do.
        (void)mix.Mix_PlayChannel(-1, chunk, 0);
    }

    Result<> LoadMusic(const std::filesystem::path& file) override {
        auto bytes = Files::Read(file, Limits::MaxSoundFileBytes);
        if (!bytes) {
            return Result<>::Failure(bytes.Error().what());
        }
        if (bytes->empty()) {
            return Result<>::Failure(file.string() + ": the file is empty, not music");
        }
        // The music read before plays on until the new file has read well (it is read again
        // while the game runs).
        auto newBytes = std::make_unique<std::string>(std::move(*bytes));
        SDL_RWops* stream = SDL_RWFromConstMem(newBytes->data(), static_cast<int>(newBytes->size()));
        Mix_Music* music = stream ? mix.Mix_LoadMUS_RW(stream, 1) : nullptr;
        if (!music) {
            return Result<>::Failure(file.string() + ": not music the mixer can read (" + Mix_GetError() + ")");
        }
        if (this->music) {
            mix.Mix_HaltMusic();
            mix.Mix_FreeMusic(this->music);
        }
        this->music = music;
        musicBytes = std::move(newBytes);
        return Result<>::Success();
    }

    void PlayMusic(float volume) override {
        if (!music) {
            return;
        }
        mix.Mix_VolumeMusic(MixerVolume(volume));
        if (mix.Mix_PlayMusic(music, -1) != 0) {
            Log::Warning(std::string("The music cannot start: ") + Mix_GetError());
        }
    }

    void StopMusic() override { mix.Mix_HaltMusic(); }

    void FreeEffect(int effect) override {
        if (effect < 0 || static_cast<std::size_t>(effect) >= chunks.size()) {
            return;
        }
        // Halts the channels that play it first.
        mix.Mix_FreeChunk(chunks[static_cast<std::size_t>(effect)]);
        chunks[static_cast<std::size_t>(effect)] = nullptr;
    }

    void SetPaused(bool paused) override {
        if (paused) {
            mix.Mix_Pause(-1);
            mix.Mix_PauseMusic();
        } else {
            mix.Mix_Resume(-1);
            mix.Mix_ResumeMusic();
        }
    }

private:
    const Mixer& mix;
    std::vector<Mix_Chunk*> chunks;
    Mix_Music* music = nullptr;
    // The mixer reads the music from here as it plays (on the heap, so it stays where it is).
    std::unique_ptr<std::string> musicBytes;
};

}  // namespace

std::unique_ptr<AudioBackend> MixerAudio::Open() {
    std::string problem;
    const Mixer* mixer = OpenMixer(problem);
    if (!mixer) {
        Log::Info("No sound: " + problem + "; the game plays silently");
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Merge Board");
    const std::string said = CatchStandardError([&problem, mixer] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            problem = std::string("the audio system cannot start (") + SDL_GetError() + ")";
            return;
        }
        // Ogg Vorbis for the music; WAV, which effects use, needs no decoder library.
        mixer->Mix_Init(MIX_INIT_OGG);
        if (mixer->Mix_OpenAudio(SampleRate, MIX_DEFAULT_FORMAT, 2, BufferSamples) != 0) {
            problem = std::string("no audio device can be opened (") + Mix_GetError() + ")";
            mixer->Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    });
    const std::string details = said.empty() ? "" : " [the sound libraries said: " + said + "]";
    if (!problem.empty()) {
        // One line, and no error: a machine without sound plays on silently.
        Log::Info("No sound: " + problem + "; the game plays silently" + details);
        return nullptr;
    }
    if (!said.empty()) {
        Log::Info("The audio device is open" + details);
    }
    mixer->Mix_AllocateChannels(Channels);
    return std::make_unique<MixerBackend>(*mixer);
}

}  // namespace Engine
