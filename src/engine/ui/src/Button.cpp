#include "engine/ui/Button.h"

#include "engine/content/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine {

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::EffectiveInteractable(Owner());
}

void Button::OnPointerClick(const PointerEventData& /*data*/) {
    if (IsInteractable()) {
        onClickEvent.Invoke();
    }
}

void Button::Describe(ClassBuilder<Button>& c) {
    c.Field("interactable", &Button::interactable).Field("onClickEvent", &Button::onClickEvent);
}

}  // namespace Engine
