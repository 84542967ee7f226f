/*
 * Switches a component on or off, tells its world when that affects what is active or drawn, and
 * ends the component's life. A component reaches its world through its owner and the owner's
 * scene, and either link may be absent. Each method therefore has an answer for a component that
 * stands alone.
 */
#include "engine/core/Component.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/ComponentLifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {

bool Component::IsActiveAndEnabled() const { return enabled && owner && owner->IsShown(); }

void Component::SetEnabled(bool enabled) {
    if (this->enabled == enabled) {
        return;
    }
    this->enabled = enabled;
    // Without an owner or a world just the flag changes. The flag is stored first, so the world is
    // told once the new state holds.
    if (World* world = owner ? owner->OwnerScene().OwnerWorld() : nullptr) {
        world->NoteActivityChange();
        // A drawing component switched on or off shows or hides what it draws.
        if (kind != ComponentKind::Plain && owner->IsShown()) {
            world->NoteCanvasChanged();
        }
    }
}

void Component::MarkCanvasChanged() const {
    if (enabled && owner && owner->shownInHierarchy && owner->inWorld) {
        World::Current().NoteCanvasChanged();
    }
}

const FrameTime& Component::WorldTime() const {
    static const FrameTime none;
    const World* world = owner ? owner->OwnerScene().OwnerWorld() : nullptr;
    return world ? world->Time() : none;
}

const std::string& Component::ClassName() const {
    static const std::string unregistered = "Component";
    return componentClass ? componentClass->Name : unregistered;
}

void Component::Destroy() {
    if (pendingDestroy || destroyed) {
        return;
    }
    pendingDestroy = true;
    if (owner && owner->OwnerScene().MakesCalls()) {
        owner->OwnerScene().OwnerWorld()->ScheduleDestroy(*this);
    } else {
        // No member is touched after this call, as the component may be gone.
        ComponentLifecycle::FreeNow(*this);
    }
}

}  // namespace Engine
