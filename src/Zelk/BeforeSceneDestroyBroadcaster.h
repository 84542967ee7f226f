#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

/// Placed on a scene object by the designer: raises BeforeSceneDestroyedEvent when the component
/// is destroyed (its object destroyed by code, or its scene unloaded). Code subscribes to the
/// list of a given instance.
class BeforeSceneDestroyBroadcaster : public Engine::Component {
public:
    Engine::CallbackList<> BeforeSceneDestroyedEvent;

    static void Describe(Engine::ClassBuilder<BeforeSceneDestroyBroadcaster>&);

protected:
    void OnDestroyed() override;
};
