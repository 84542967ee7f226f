/*
 * Stores the resource totals and tells listeners about each change. Setting and incrementing both
 * end in Announce, which writes the total and then raises the event; they differ in the previous
 * value they report. IndexOf guards each access to the array.
 */
#include "resources/PlayerResourcesController.h"

#include <stdexcept>
#include <string>

#include "engine/content/Registry.h"

namespace {

std::size_t IndexOf(PlayerResourceType type) {
    // A negative type value becomes a huge unsigned one, so the single comparison below refuses
    // both ends of the range.
    const auto index = static_cast<std::size_t>(type);
    if (index >= 4) {
        throw std::out_of_range("unknown player resource type " + std::to_string(static_cast<int>(type)));
    }
    return index;
}

}  // namespace

void PlayerResourcesController::Describe(Engine::ClassBuilder<PlayerResourcesController>& c) {
    c.Field("playerResourceUpdateInfoEvent", &PlayerResourcesController::playerResourceUpdateInfoEvent);
}

void PlayerResourcesController::OnCreated() {
    // All totals are cleared before the first event, so a listener that reads another resource
    // during it finds 0.
    Resources.fill(0);
    for (const auto& [type, name] : Engine::EnumNames<PlayerResourceType>::Values()) {
        SetResource(type, 0);
    }
}

std::int32_t PlayerResourcesController::GetResourceValue(PlayerResourceType resourceType) const {
    return Resources[IndexOf(resourceType)];
}

void PlayerResourcesController::SetResource(PlayerResourceType resourceType, std::int32_t value) {
    Resources[IndexOf(resourceType)] = value;
    Announce(resourceType, IntValueChangedEvent(value, value));
}

void PlayerResourcesController::IncrementResource(PlayerResourceType resourceType, std::int32_t increment) {
    const std::int32_t previous = GetResourceValue(resourceType);
    // The sum is made in unsigned arithmetic, where overflow wraps; in signed arithmetic it would
    // be undefined. 2147483647 plus 1 gives -2147483648.
    const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(previous) + static_cast<std::uint32_t>(increment));
    Announce(resourceType, IntValueChangedEvent(previous, next));
}

void PlayerResourcesController::Announce(PlayerResourceType type, IntValueChangedEvent change) {
    // The store has to come before the event: a listener may change the same resource in response,
    // and storing afterwards would overwrite that change.
    Resources[IndexOf(type)] = change.NewValue;
    playerResourceUpdateInfoEvent.Invoke(PlayerResourceUpdateInfo(type, change));
}
