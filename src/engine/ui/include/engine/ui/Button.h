#pragma once

#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {

/// A button: a click on its object (which needs something that takes pointer hits, usually an
/// Image) raises onClickEvent, whose listeners the designer binds in the scene. A button that is
/// not interactable itself, or lies under a canvas group that is not, ignores clicks. Every click
/// plays the UI's click sound first (SetClickSound; none until the game names one).
class Button : public Component, public IPointerClickReceiver {
public:
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    /// Interactable itself, enabled, shown, and every canvas group above it interactable.
    bool IsInteractable() const;

    /// The sound effect every button's click plays (by its Engine::Audio name); empty for none.
    static const std::string& ClickSound();
    static void SetClickSound(std::string effect);

    /// Raises onClickEvent when the button is interactable.
    void OnPointerClick(const PointerEventData& data) override;

    /// Raised on each click; designer-bound listeners first, then code listeners.
    SceneEvent<> onClickEvent;

    static void Describe(ClassBuilder<Button>&);

private:
    bool interactable = true;
};

}  // namespace Engine
