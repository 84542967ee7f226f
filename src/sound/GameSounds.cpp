#include "sound/GameSounds.h"

#include <string>

#include "engine/core/Audio.h"
#include "engine/ui/Button.h"

namespace GameSounds {

void Declare() {
    using Engine::Audio;
    // Volumes balance the effects against each other: the frequent ones (a pick-up, a click) sit
    // under the rare rewards.
    Audio::DeclareEffect(Pickup, 1, 0.55f);
    Audio::DeclareEffect(Drop, 1, 0.55f);
    Audio::DeclareEffect(Merge, MergeSteps, 0.8f);
    Audio::DeclareEffect(Spawn, 1, 0.7f);
    Audio::DeclareEffect(ChestOpen, 1, 0.8f);
    Audio::DeclareEffect(MissionCollected, 1, 0.9f);
    Audio::DeclareEffect(Purchase, 1, 0.9f);
    Audio::DeclareEffect(Sale, 1, 0.85f);
    Audio::DeclareEffect(LevelUp, 1, 1.0f);
    Audio::DeclareEffect(Button, 1, 0.5f);
    Audio::DeclareMusic(std::string(MusicFile), MusicVolume);
    Engine::Button::SetClickSound(std::string(Button));
}

}  // namespace GameSounds
