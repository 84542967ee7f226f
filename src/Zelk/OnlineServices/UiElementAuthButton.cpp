/*
 * Fills a sign-in button and passes its presses on. Setup stores the id and hands the rest to the
 * overridable OnSetup; a press raises the button itself, so a handler can read AuthId from it.
 */
#include "Zelk/OnlineServices/UiElementAuthButton.h"

#include "engine/content/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

namespace Zelk::OnlineServices {

void UiElementAuthButton::Setup(std::int32_t id, std::shared_ptr<Engine::Sprite> sprite, const std::string& title,
                                bool isLoggedIn) {
    // Stored before OnSetup runs, so an override can already read AuthId().
    authId = id;
    OnSetup(std::move(sprite), title, isLoggedIn);
}

void UiElementAuthButton::OnSetup(std::shared_ptr<Engine::Sprite> sprite, const std::string& /*title*/,
                                  bool /*isLoggedIn*/) {
    // Without a live icon the sprite is dropped silently.
    if (Engine::Image* icon = authIcon.Get()) {
        icon->SetSprite(std::move(sprite));
    }
}

void UiElementAuthButton::Display(bool display) { Owner().SetShown(display); }

void UiElementAuthButton::OnButtonPressed() { ButtonPressedAction.Raise(this); }

void UiElementAuthButton::Describe(Engine::ClassBuilder<UiElementAuthButton>& c) {
    c.Field("authIcon", &UiElementAuthButton::authIcon).Operation("OnButtonPressed", &UiElementAuthButton::OnButtonPressed);
}

}  // namespace Zelk::OnlineServices
