#include "Zelk/ActiveSceneSubscription.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Zelk {

void ActiveSceneSubscription::Subscribe(const char* owner, Handler handler) {
    Cancel();
    if (!Engine::World::Exists()) {
        Engine::Log::Warning(std::string(owner) +
                             ": no world exists at start-up, so active-scene changes will not be seen.");
        return;
    }
    alive_ = std::make_shared<bool>(true);
    world_ = &Engine::World::Current();
    id_ = world_->ActiveSceneChangedAction.Add(
        [alive = alive_, handler = std::move(handler)](Engine::Scene* previous, Engine::Scene* next) {
            if (*alive) {
                handler(previous, next);
            }
        });
}

void ActiveSceneSubscription::CancelFrom(Engine::World& raising) {
    if (IsSubscribed() && &raising == world_) {
        raising.ActiveSceneChangedAction.Remove(id_);
    }
    Cancel();
}

void ActiveSceneSubscription::Cancel() {
    if (alive_) {
        *alive_ = false;
    }
    alive_.reset();
    world_ = nullptr;
    id_ = 0;
}

}  // namespace Zelk
