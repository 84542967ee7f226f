/*
 * Builds two JSON sections for the state dump: one read from Engine::Audio's static state, the
 * other from the SettingsPanel found in the scene. SoundPart only passes the two functions on, so
 * no state is read until a section is called.
 */
#include "sound/SoundPart.h"

#include <nlohmann/json.hpp>

#include "engine/core/Audio.h"
#include "sound/SettingsPanel.h"

namespace {

using Json = nlohmann::json;

bool AudioSection(const Engine::Scene& /*scene*/, Json& out) {
    Json played = Json::object();
    for (const auto& [name, count] : Engine::Audio::Played()) {
        played[name] = count;
    }
    out = Json{{"device", Engine::Audio::DeviceOpen()},
               {"sound", Engine::Audio::SoundOn()},
               {"music", Engine::Audio::MusicOn()},
               {"played", std::move(played)}};
    return true;
}

// Without a panel this returns false and leaves out unwritten, so the result has to be checked
// before out is used; AudioSection needs no scene and returns true.
bool SettingsSection(const Engine::Scene& scene, Json& out) {
    // The switches sit on the panel, which shows only once opened: hidden objects count.
    const SettingsPanel* panel = GameParts::FindInScene<SettingsPanel>(scene, true);
    if (!panel) {
        return false;
    }
    out = Json{{"shown", panel->IsShown()},
               {"openPos", GameParts::ButtonPosition(scene, panel, "Open")},
               {"soundPos", GameParts::ButtonPosition(scene, panel, "ToggleSound")},
               {"musicPos", GameParts::ButtonPosition(scene, panel, "ToggleMusic")},
               {"closePos", GameParts::ButtonPosition(scene, panel, "Close")}};
    return true;
}

}  // namespace

GamePart SoundPart() {
    return {.Name = "sound", .Dump = {{"audio", &AudioSection}, {"settings", &SettingsSection}}};
}
