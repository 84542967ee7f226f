#pragma once

#include <functional>

#include "engine/core/CallbackList.h"

namespace Engine {
class Scene;
}  // namespace Engine

namespace Zelk {

/// A static service's subscription to the current world's active-scene-changed event.
///
/// Static services subscribe once from their start-up hook and live longer than any world (tests
/// make one world after another). The subscription leaves its world's list when cancelled, also
/// from inside the handler (the handler then runs no more), and finds nothing to leave once the
/// world has gone.
class ActiveSceneSubscription {
public:
    using Handler = std::function<void(Engine::Scene* previous, Engine::Scene* next)>;

    /// Subscribes to the current world (cancelling an earlier subscription); does nothing, with a
    /// warning naming `owner`, when no world exists yet.
    void Subscribe(const char* owner, Handler handler);
    /// Leaves the list; safe at any time, also from inside the handler.
    void Cancel() { subscription.Reset(); }
    bool IsSubscribed() const { return subscription.Holds(); }

private:
    Engine::Subscription subscription;
};

}  // namespace Zelk
