#pragma once

#include <memory>

#include "engine/core/Audio.h"

namespace Engine {

/// The sound of a window run through SDL2_mixer: the audio backend that Engine::Audio plays on.
///
/// Effects are read whole and converted to the device's format when loaded, so playing one only
/// hands it to a free channel of the mixer (16 of them); the music is read whole too and decoded
/// by the mixer's own thread as it plays, so neither waits on the disk during a frame. Headless
/// and offscreen runs never open one.
class MixerAudio {
public:
    /// Opens the default audio device. On a machine without one (no sound card, no sound server)
    /// it logs one line and answers null: the game then plays silently, which is no error.
    static std::unique_ptr<AudioBackend> Open();
};

}  // namespace Engine
