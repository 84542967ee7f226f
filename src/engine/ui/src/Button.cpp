/*
 * Turns a pointer click into the button's event, provided the button is enabled and no canvas
 * group above it forbids interaction. One click sound name is shared by all buttons.
 */
#include "engine/ui/Button.h"

#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine {

namespace {

std::string& ClickSoundName() {
    static std::string name;
    return name;
}

}  // namespace

const std::string& Button::ClickSound() { return ClickSoundName(); }
void Button::SetClickSound(std::string effect) { ClickSoundName() = std::move(effect); }

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::EffectiveInteractable(Owner());
}

void Button::OnPointerClick(const PointerEventData& /*data*/) {
    if (IsInteractable()) {
        // The sound is requested before the handlers run, so a handler that changes the name
        // affects later clicks only.
        if (const std::string& sound = ClickSound(); !sound.empty()) {
            Audio::Play(sound);
        }
        onClickEvent.Invoke();
    }
}

void Button::Describe(ClassBuilder<Button>& c) {
    c.Field("interactable", &Button::interactable).Field("onClickEvent", &Button::onClickEvent);
}

}  // namespace Engine
