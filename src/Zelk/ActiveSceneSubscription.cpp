/*
 * Keeps at most one handler on the current world's active-scene event, replacing it on each call.
 */
#include "Zelk/ActiveSceneSubscription.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Zelk {

void ActiveSceneSubscription::Subscribe(const char* owner, Handler handler) {
    // Precedes the world check, so a call that finds no world still drops the earlier
    // subscription.
    Cancel();
    if (!Engine::World::Exists()) {
        Engine::Log::Warning(std::string(owner) +
                             ": no world exists at start-up, so active-scene changes will not be seen.");
        return;
    }
    subscription = Engine::World::Current().ActiveSceneChangedAction.Subscribe(std::move(handler));
}

}  // namespace Zelk
