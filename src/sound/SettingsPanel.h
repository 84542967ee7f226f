#pragma once

#include <memory>
#include <string>

#include "engine/content/Sprite.h"
#include "engine/core/Audio.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

/// The settings panel behind the HUD's gear: a Sound and a Music switch, and Close.
///
/// The switches are the player's and last across runs: they live in the preference store (through
/// the framework's accessor) under SoundOffKey and MusicOffKey, 1 while that switch is off (no
/// key, or 0, is on, so a new player hears the game). When created the panel reads them and hands
/// them to Engine::Audio; a tap on a switch flips it, stores it and hands it over at once.
///
/// Buttons bind Open, Close, ToggleSound and ToggleMusic. Each switch shows onSprite or offSprite
/// in its image and "On" or "Off" in its label (both optional). The panel shown and hidden is
/// panelObject (its own object when unset).
class SettingsPanel : public Engine::Component {
public:
    static constexpr const char* SoundOffKey = "Settings.SoundOff";
    static constexpr const char* MusicOffKey = "Settings.MusicOff";

    void Open() { Display(true); }
    void Close() { Display(false); }
    void Display(bool display);
    bool IsShown() const;

    void ToggleSound() { SetSoundOn(!Engine::Audio::SoundOn()); }
    void ToggleMusic() { SetMusicOn(!Engine::Audio::MusicOn()); }
    void SetSoundOn(bool on);
    void SetMusicOn(bool on);

    Engine::SceneObject* Panel() const { return panelObject.Get() ? panelObject.Get() : &Owner(); }

    static void Describe(Engine::ClassBuilder<SettingsPanel>& c);

protected:
    void OnCreated() override;

private:
    void ShowSwitch(Engine::Image* image, Engine::TextLabel* label, bool on) const;
    void Refresh() const;

    Engine::Ref<Engine::SceneObject> panelObject;
    Engine::Ref<Engine::Image> soundSwitch;
    Engine::Ref<Engine::TextLabel> soundLabel;
    Engine::Ref<Engine::Image> musicSwitch;
    Engine::Ref<Engine::TextLabel> musicLabel;
    std::shared_ptr<Engine::Sprite> onSprite;
    std::shared_ptr<Engine::Sprite> offSprite;
};
