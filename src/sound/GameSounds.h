#pragma once

#include <string_view>

/// The names of the game's sound effects, as the game plays them:
///
///     Engine::Audio::Play(GameSounds::Purchase);
///     Engine::Audio::Play(GameSounds::Merge, newLevel);   // pitched up with the level
///
/// Each is a file of content/sounds/ (made by tools/art/make_sounds.py); the merge has one file
/// per pitch step (merge_0.wav, ...). A scene plays one through a SoundEffect component, and every
/// button clicks with Button (Engine::Button::SetClickSound).
namespace GameSounds {

inline constexpr std::string_view Pickup = "pickup";
inline constexpr std::string_view Drop = "drop";
inline constexpr std::string_view Merge = "merge";
inline constexpr std::string_view Spawn = "spawn";
inline constexpr std::string_view ChestOpen = "chest_open";
inline constexpr std::string_view MissionCollected = "mission";
inline constexpr std::string_view Purchase = "purchase";
inline constexpr std::string_view Sale = "sale";
inline constexpr std::string_view LevelUp = "level_up";
inline constexpr std::string_view Button = "button";

/// The merge's pitch steps: a merge into level L plays step L - 1, the highest levels share the
/// top step.
inline constexpr int MergeSteps = 8;
/// The background loop, relative to the resources folder, and its (quiet) volume.
inline constexpr std::string_view MusicFile = "sounds/music.ogg";
inline constexpr float MusicVolume = 0.35f;

/// Declares every effect above and the music with Engine::Audio, and Button as every button's
/// click (RegisterGameClasses calls it).
void Declare();

}  // namespace GameSounds
