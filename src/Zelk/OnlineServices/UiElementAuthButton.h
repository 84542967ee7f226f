#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Image;
class Sprite;
}  // namespace Engine

namespace Zelk::OnlineServices {

/// A button that shows one sign-in provider and reports presses. Its OnButtonPressed operation
/// is bound in the scene to the button's click. It holds no sign-in logic.
class UiElementAuthButton : public Engine::Component {
public:
    /// Raised with this button on each press.
    Engine::CallbackList<UiElementAuthButton*> ButtonPressedAction;

    std::int32_t AuthId() const { return authId; }

    /// Stores the provider id, then lets OnSetup show it.
    void Setup(std::int32_t authId, std::shared_ptr<Engine::Sprite> sprite, const std::string& title,
               bool isLoggedIn);
    /// Shows or hides the button's object.
    virtual void Display(bool display);
    /// Bound in the scene to the click.
    void OnButtonPressed();

    Engine::Image* AuthIcon() const { return authIcon.Get(); }

    static void Describe(Engine::ClassBuilder<UiElementAuthButton>&);

protected:
    /// Sets the icon's sprite; the title and the signed-in flag are for buttons that override it.
    virtual void OnSetup(std::shared_ptr<Engine::Sprite> sprite, const std::string& title, bool isLoggedIn);

private:
    std::int32_t authId = 0;
    /// Scene-set: shows the provider's icon.
    Engine::Ref<Engine::Image> authIcon;
};

}  // namespace Zelk::OnlineServices
