/*
 * Answers whether a component is live, names its class and starts its destruction. Destroy may be
 * called repeatedly: the pending flag, set before anything else happens, makes later calls return
 * at once.
 */
#include "engine/Component.h"

#include "engine/ComponentLifecycle.h"
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace Engine {

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->IsShown(); }

const std::string& Component::ClassName() const {
    static const std::string unregistered = "Component";
    return class_ ? class_->name : unregistered;
}

void Component::Destroy() {
    if (pendingDestroy_ || destroyed_) {
        return;
    }
    pendingDestroy_ = true;
    // Only a scene that makes component calls goes through its world's schedule.
    if (owner_ && owner_->OwnerScene().MakesCalls()) {
        owner_->OwnerScene().OwnerWorld()->ScheduleDestroy(*this);
    } else {
        ComponentLifecycle::FreeNow(*this);
    }
}

}  // namespace Engine
