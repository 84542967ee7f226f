#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/core/SceneObject.h"

namespace Engine {

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::EffectiveInteractable(Owner());
}

void Button::OnPointerClick(const PointerEventData& /*data*/) {
    if (IsInteractable()) {
        onClickEvent.Invoke();
    }
}

}  // namespace Engine
