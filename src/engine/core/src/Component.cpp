#include "engine/core/Component.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/ComponentLifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->IsShown(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (World* world = owner_ ? owner_->OwnerScene().OwnerWorld() : nullptr) {
        world->NoteActivityChange();
        // A drawing component switched on or off shows or hides what it draws.
        if (kind_ != ComponentKind::Plain && owner_->IsShown()) {
            world->NoteCanvasChanged();
        }
    }
}

void Component::MarkCanvasChanged() const {
    if (enabled_ && owner_ && owner_->shownInHierarchy_ && owner_->inWorld_) {
        World::Current().NoteCanvasChanged();
    }
}

const FrameTime& Component::WorldTime() const {
    static const FrameTime none;
    const World* world = owner_ ? owner_->OwnerScene().OwnerWorld() : nullptr;
    return world ? world->Time() : none;
}

const std::string& Component::ClassName() const {
    static const std::string unregistered = "Component";
    return componentClass_ ? componentClass_->name : unregistered;
}

void Component::Destroy() {
    if (pendingDestroy_ || destroyed_) {
        return;
    }
    pendingDestroy_ = true;
    if (owner_ && owner_->OwnerScene().MakesCalls()) {
        owner_->OwnerScene().OwnerWorld()->ScheduleDestroy(*this);
    } else {
        ComponentLifecycle::FreeNow(*this);
    }
}

}  // namespace Engine
