#include "engine/frontend/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/content/Limits.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr int Channels = 16;
constexpr int SampleRate = 44100;
// About 23 ms at 44.1 kHz: short enough that an effect starts with its tap.
constexpr int BufferSamples = 1024;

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

int MixerVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class MixerBackend : public AudioBackend {
public:
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (Mix_Chunk* chunk : chunks_) {
            Mix_FreeChunk(chunk);
        }
        if (music_) {
            Mix_FreeMusic(music_);
        }
        Mix_CloseAudio();
        Mix_Quit();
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
        Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
        if (!chunk) {
            return Result<int>::Failure(file.string() + ": not a sound the mixer can read (" + Mix_GetError() + ")");
        }
        chunks_.push_back(chunk);
        return static_cast<int>(chunks_.size() - 1);
    }

    void PlayEffect(int effect, float volume) override {
        if (effect < 0 || static_cast<std::size_t>(effect) >= chunks_.size()) {
            return;
        }
        Mix_Chunk* chunk = chunks_[static_cast<std::size_t>(effect)];
        Mix_VolumeChunk(chunk, MixerVolume(volume));
        // -1 when every channel is busy: the effect is dropped, which a burst may well do.
        (void)Mix_PlayChannel(-1, chunk, 0);
    }

    Result<> LoadMusic(const std::filesystem::path& file) override {
        auto bytes = Files::Read(file, Limits::MaxSoundFileBytes);
        if (!bytes) {
            return Result<>::Failure(bytes.Error().what());
        }
        if (music_) {
            Mix_HaltMusic();
            Mix_FreeMusic(music_);
            music_ = nullptr;
        }
        if (bytes->empty()) {
            return Result<>::Failure(file.string() + ": the file is empty, not music");
        }
        musicBytes_ = std::move(*bytes);
        SDL_RWops* stream = SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size()));
        music_ = stream ? Mix_LoadMUS_RW(stream, 1) : nullptr;
        if (!music_) {
            musicBytes_.clear();
            return Result<>::Failure(file.string() + ": not music the mixer can read (" + Mix_GetError() + ")");
        }
        return Result<>::Success();
    }

    void PlayMusic(float volume) override {
        if (!music_) {
            return;
        }
        Mix_VolumeMusic(MixerVolume(volume));
        if (Mix_PlayMusic(music_, -1) != 0) {
            Log::Warning(std::string("The music cannot start: ") + Mix_GetError());
        }
    }

    void StopMusic() override { Mix_HaltMusic(); }

    void SetPaused(bool paused) override {
        if (paused) {
            Mix_Pause(-1);
            Mix_PauseMusic();
        } else {
            Mix_Resume(-1);
            Mix_ResumeMusic();
        }
    }

private:
    std::vector<Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
    // The mixer reads the music from here as it plays.
    std::string musicBytes_;
};

}  // namespace

std::unique_ptr<AudioBackend> MixerAudio::Open() {
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Merge Board");
    std::string problem;
    const std::string said = CatchStandardError([&problem] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            problem = std::string("the audio system cannot start (") + SDL_GetError() + ")";
            return;
        }
        // Ogg Vorbis for the music; WAV, which effects use, needs no decoder library.
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(SampleRate, MIX_DEFAULT_FORMAT, 2, BufferSamples) != 0) {
            problem = std::string("no audio device can be opened (") + Mix_GetError() + ")";
            Mix_Quit();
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
    Mix_AllocateChannels(Channels);
    return std::make_unique<MixerBackend>();
}

}  // namespace Engine
