#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace Engine {

/// What makes the sound: the SDL mixer of a window run (engine/frontend/MixerAudio.h), a fake in
/// tests. Audio calls it on the main thread only. Files are read in the Load calls, at start, so
/// no other call waits on a disk or a decoder.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Reads one effect's file whole and answers its handle; the error names the file and says
    /// what is wrong (missing, not audio).
    virtual Result<int> LoadEffect(const std::filesystem::path& file) = 0;
    /// Starts a loaded effect on a free channel at this volume (0 to 1); with every channel busy
    /// the effect is dropped.
    virtual void PlayEffect(int effect, float volume) = 0;
    /// Opens the music file for playing in a loop; the error names the file.
    virtual Result<> LoadMusic(const std::filesystem::path& file) = 0;
    /// Starts the loaded music looping at this volume (0 to 1), or stops it.
    virtual void PlayMusic(float volume) = 0;
    virtual void StopMusic() = 0;
    /// Holds or lets go on everything playing (the app in the background and back).
    virtual void SetPaused(bool paused) = 0;
};

/// The game's sound: short effects played by name, and one music loop, through a backend.
///
/// The game declares its effects and its music (their files in the resources folder) at start-up;
/// Open hands over a device and reads them all, once. Without a device (headless and offscreen
/// runs, or a machine without one) nothing is read and everything plays silently, but Played()
/// still counts, so a run tells the same story on every machine. A file that is missing or not
/// audio is one warning naming it, and that effect or the music stays silent.
///
/// A burst is capped: one frame (of the current world) starts at most MostEffectsPerFrame
/// effects, and each effect at most once; further plays in that frame are dropped and not
/// counted. Playing allocates nothing once an effect has played once. Main thread only.
class Audio {
public:
    static constexpr int MostEffectsPerFrame = 4;
    /// The most pitch steps an effect may have.
    static constexpr int MostSteps = 32;

    /// An effect the game plays under `name`, read from `sounds/NAME.wav` in the resources folder,
    /// or with more than one pitch step from `sounds/NAME_0.wav` up to `NAME_<steps - 1>.wav`
    /// (step 0 the lowest).
    /// `volume` is 0 to 1. Declaring a name again replaces it. Declare before Open.
    static void DeclareEffect(std::string_view name, int steps = 1, float volume = 1.0f);
    /// The music loop's file (relative to the resources folder) and its volume; an empty file
    /// means no music.
    static void DeclareMusic(std::string file, float volume);

    /// Takes the device and reads every declared effect and the music from the resources folder
    /// `root`, then starts the music when it is on. A null backend means no device: nothing is read.
    static void Open(std::unique_ptr<AudioBackend> backend, const std::filesystem::path& root);
    /// Stops everything and gives the device back (also before a second Open).
    static void Close();
    /// Whether a device is open.
    static bool DeviceOpen();

    /// Plays the effect at its pitch step `step` (clamped to the steps it has), unless sound is
    /// off or the frame's cap is reached. An undeclared name plays nothing and is logged once
    /// (unless nothing is declared at all: a program without sound).
    static void Play(std::string_view name, int step = 0);

    /// The player's switches: effects, and the music loop (which stops and starts at once).
    static bool SoundOn();
    static void SetSoundOn(bool on);
    static bool MusicOn();
    static void SetMusicOn(bool on);
    /// The app in the background holds everything playing; back in front it goes on.
    static void SetPaused(bool paused);

    /// Effects played so far by name, in declaration order, leaving out those never played.
    static std::vector<std::pair<std::string, std::int64_t>> Played();

    /// No device, no declarations, nothing played, sound and music on (tests).
    static void Reset();
};

}  // namespace Engine
