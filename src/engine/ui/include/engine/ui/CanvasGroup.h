#pragma once

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

namespace Engine {

/// Alpha and pointer flags for an object and everything beneath it. Nested groups multiply their
/// alpha and combine their flags (off anywhere above means off).
class CanvasGroup : public Component {
public:
    CanvasGroup() : Component(ComponentKind::CanvasGroup) {}
    float Alpha() const { return alpha; }
    void SetAlpha(float value) {
        if (alpha != value) {
            alpha = value;
            MarkCanvasChanged();
        }
    }
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    /// Off: pointer hits pass through this object and its descendants to what lies beneath.
    bool BlocksPointer() const { return blocksPointer; }
    void SetBlocksPointer(bool value) { blocksPointer = value; }

    /// Combined over the object and its ancestors' groups.
    static float EffectiveAlpha(const SceneObject& object);
    static bool EffectiveInteractable(const SceneObject& object);
    static bool EffectiveBlocksPointer(const SceneObject& object);

    static void Describe(ClassBuilder<CanvasGroup>&);

private:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksPointer = true;
};

}  // namespace Engine
