/*
 * Combines the settings of the enabled canvas groups on an object and its ancestors into one
 * effective value. Alpha multiplies along the chain, while interactable and blocksPointer hold
 * only if every group visited agrees. An object with no group above it gets alpha 1 and true for
 * both flags.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/content/Registry.h"
#include "engine/core/SceneObject.h"

namespace Engine {

namespace {

// Visits every enabled group on the object and its ancestors, nearest first; stops when the
// visitor answers false.
template <class F>
void ForEachGroupUpward(const SceneObject& object, F&& visit) {
    for (const SceneObject* current = &object; current; current = current->Parent()) {
        for (std::size_t i = 0; i < current->ComponentCount(); ++i) {
            const Component& component = current->ComponentAt(i);
            // A disabled group is skipped as if absent; it does not cut off the groups above it.
            if (component.Kind() != ComponentKind::CanvasGroup || !component.Enabled()) {
                continue;
            }
            if (!visit(static_cast<const CanvasGroup&>(component))) {
                return;
            }
        }
    }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    ForEachGroupUpward(object, [&](const CanvasGroup& group) {
        // Each factor is kept in 0..1, so two out-of-range values cannot cancel out.
        const float own = group.Alpha();
        // Alphas 0.5 and 2 give 0.5 here, not 1.
        alpha *= own < 0.0f ? 0.0f : (own > 1.0f ? 1.0f : own);
        // Once the product is 0 no ancestor can raise it, so the walk ends.
        return alpha > 0.0f;
    });
    return alpha;
}

bool CanvasGroup::EffectiveInteractable(const SceneObject& object) {
    bool interactable = true;
    ForEachGroupUpward(object, [&](const CanvasGroup& group) {
        // Overwriting is enough: the first false ends the walk and stays as the result, so true
        // survives only when no group said false.
        interactable = group.Interactable();
        return interactable;
    });
    return interactable;
}

bool CanvasGroup::EffectiveBlocksPointer(const SceneObject& object) {
    bool blocks = true;
    ForEachGroupUpward(object, [&](const CanvasGroup& group) {
        blocks = group.BlocksPointer();
        return blocks;
    });
    return blocks;
}

void CanvasGroup::Describe(ClassBuilder<CanvasGroup>& c) {
    c.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksPointer", &CanvasGroup::blocksPointer);
}

}  // namespace Engine
