#pragma once

#include <functional>
#include <memory>

#include "engine/core/CallbackList.h"

namespace Engine {
class Scene;
class World;
}  // namespace Engine

namespace Zelk {

/// A static service's subscription to the current world's active-scene-changed event.
///
/// Static services subscribe once from their start-up hook and live longer than any world (tests
/// make one world after another), so the listener holds a shared flag instead of the service:
/// Cancel makes it inert at once, whether or not its world still exists, and never reaches into a
/// world that may have gone.
class ActiveSceneSubscription {
public:
    using Handler = std::function<void(Engine::Scene* previous, Engine::Scene* next)>;

    /// Subscribes to the current world (cancelling an earlier subscription); does nothing, with a
    /// warning naming `owner`, when no world exists yet.
    void Subscribe(const char* owner, Handler handler);
    /// From inside the handler only: removes the listener from the world raising it.
    void CancelFrom(Engine::World& raising);
    /// Makes the listener inert; safe at any time.
    void Cancel();
    bool IsSubscribed() const { return alive_ && *alive_; }

private:
    std::shared_ptr<bool> alive_;
    Engine::ListenerId id_ = 0;
    Engine::World* world_ = nullptr;
};

}  // namespace Zelk
