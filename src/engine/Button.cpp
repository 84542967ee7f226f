/*
 * Passes a pointer click on to the click event, but only while the button, its object and its
 * canvas groups allow interaction.
 */
#include "engine/Button.h"

#include "engine/CanvasGroup.h"
#include "engine/SceneObject.h"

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
