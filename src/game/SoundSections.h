#pragma once

#include <optional>

#include <nlohmann/json.hpp>

namespace Engine {
class Scene;
}  // namespace Engine

/// The sound's part of the runner's state dump, registered by RegisterSoundSections:
///
///   "audio":    {"device", "sound", "music", "played": {NAME: COUNT}} (effects played so far,
///               counted also without a device)
///   "settings": {"shown", "openPos", "soundPos", "musicPos", "closePos"} of the scene's settings
///               panel (a position is that of the button bound to the panel's operation, null
///               without one), left out without a panel
namespace RunnerHooks {

void RegisterSoundSections();

nlohmann::json AudioSection();
std::optional<nlohmann::json> SettingsSection(const Engine::Scene& scene);

}  // namespace RunnerHooks
