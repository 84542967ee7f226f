/*
 * Lets the player turn sound and music on or off and remembers the choice. Engine::Audio holds the
 * current state and the switches are drawn from it, so a change goes to Audio first, then to the
 * preferences, and Refresh comes last.
 */
#include "sound/SettingsPanel.h"

#include "Zelk/Save/CloudAccessorGoogle.h"
#include "engine/content/Registry.h"

void SettingsPanel::Describe(Engine::ClassBuilder<SettingsPanel>& c) {
    c.Field("panelObject", &SettingsPanel::panelObject)
        .Field("soundSwitch", &SettingsPanel::soundSwitch)
        .Field("soundLabel", &SettingsPanel::soundLabel)
        .Field("musicSwitch", &SettingsPanel::musicSwitch)
        .Field("musicLabel", &SettingsPanel::musicLabel)
        .Field("onSprite", &SettingsPanel::onSprite)
        .Field("offSprite", &SettingsPanel::offSprite)
        .Operation("Open", &SettingsPanel::Open)
        .Operation("Close", &SettingsPanel::Close)
        .Operation("ToggleSound", &SettingsPanel::ToggleSound)
        .Operation("ToggleMusic", &SettingsPanel::ToggleMusic);
}

void SettingsPanel::OnCreated() {
    Zelk::Save::CloudAccessorGoogle preferences;
    // The preference is an off flag: 0 means on, and other values mean off.
    Engine::Audio::SetSoundOn(preferences.GetInt(SoundOffKey) == 0);
    Engine::Audio::SetMusicOn(preferences.GetInt(MusicOffKey) == 0);
    Refresh();
}

void SettingsPanel::Display(bool display) {
    Panel()->SetShown(display);
    if (display) {
        // Redraws on opening, since the audio state may have changed while the panel was hidden.
        Refresh();
    }
}

bool SettingsPanel::IsShown() const { return Panel()->IsShownSelf(); }

void SettingsPanel::SetSoundOn(bool on) {
    Engine::Audio::SetSoundOn(on);
    Zelk::Save::CloudAccessorGoogle().SetInt(SoundOffKey, on ? 0 : 1);
    Refresh();
}

void SettingsPanel::SetMusicOn(bool on) {
    Engine::Audio::SetMusicOn(on);
    Zelk::Save::CloudAccessorGoogle().SetInt(MusicOffKey, on ? 0 : 1);
    Refresh();
}

void SettingsPanel::ShowSwitch(Engine::Image* image, Engine::TextLabel* label, bool on) const {
    if (image) {
        // Without a sprite for this state the image keeps its old picture, and the label still
        // tells the state.
        if (const auto& sprite = on ? onSprite : offSprite) {
            image->SetSprite(sprite);
        }
    }
    if (label) {
        label->SetText(on ? "On" : "Off");
    }
}

// Reads Audio and not the preferences, so the setters have to update Audio before calling this.
void SettingsPanel::Refresh() const {
    ShowSwitch(soundSwitch.Get(), soundLabel.Get(), Engine::Audio::SoundOn());
    ShowSwitch(musicSwitch.Get(), musicLabel.Get(), Engine::Audio::MusicOn());
}
