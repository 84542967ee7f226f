/*
 * Reports the audio state and the settings panel as JSON for the state dump. The audio section
 * reads Engine::Audio directly and does not depend on the scene, while the settings section
 * searches the active scene anew at each dump. Button positions are found through the click
 * bindings rather than object names, so a button can be moved or renamed without a change here.
 */
#include "game/SoundSections.h"

#include "engine/automation/StateDump.h"
#include "engine/core/Audio.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "sound/SettingsPanel.h"

namespace RunnerHooks {
namespace {

using Json = nlohmann::json;

// The first panel in root order wins. The true argument takes in hidden objects, without which a
// closed panel would be missed.
const SettingsPanel* FindPanel(const Engine::Scene& scene) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (const auto* panel = scene.Root(i).GetComponentInChildren<SettingsPanel>(true)) {
            return panel;
        }
    }
    return nullptr;
}

/// Where the button that runs the panel's operation sits (hidden buttons too: the switches sit on
/// the panel, which shows only once opened), or null.
Json ButtonPosition(const Engine::Scene& scene, const SettingsPanel& panel, const char* operation) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (const Engine::Button* button : scene.Root(i).GetComponentsInChildren<Engine::Button>(true)) {
            for (const Engine::SceneEventBinding& binding : button->onClickEvent.bindings) {
                // Both have to match: another object may offer an operation of the same name, such
                // as Open.
                if (binding.target.Get() == &panel && binding.operation == operation) {
                    const Engine::Vector3 at = button->Owner().WorldPosition();
                    return Json::array({Engine::StateDump::Round(at.x), Engine::StateDump::Round(at.y)});
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

Json AudioSection() {
    // Starts as an empty object so that the dump shows {} rather than null when no effect has been
    // played.
    Json played = Json::object();
    for (const auto& [name, count] : Engine::Audio::Played()) {
        played[name] = count;
    }
    return Json{{"device", Engine::Audio::DeviceOpen()},
                {"sound", Engine::Audio::SoundOn()},
                {"music", Engine::Audio::MusicOn()},
                {"played", std::move(played)}};
}

std::optional<Json> SettingsSection(const Engine::Scene& scene) {
    const SettingsPanel* panel = FindPanel(scene);
    if (!panel) {
        return std::nullopt;
    }
    return Json{{"shown", panel->IsShown()},
                {"openPos", ButtonPosition(scene, *panel, "Open")},
                {"soundPos", ButtonPosition(scene, *panel, "ToggleSound")},
                {"musicPos", ButtonPosition(scene, *panel, "ToggleMusic")},
                {"closePos", ButtonPosition(scene, *panel, "Close")}};
}

void RegisterSoundSections() {
    Engine::StateDump::Register("audio", [](Engine::World&) -> std::optional<Json> { return AudioSection(); });
    Engine::StateDump::Register("settings", [](Engine::World& world) { return SettingsSection(world.ActiveScene()); });
}

}  // namespace RunnerHooks
