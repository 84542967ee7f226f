#pragma once

#include <array>
#include <cstdint>

#include "data/PlayerResourceType.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "resources/PlayerResourceUpdateInfo.h"

/// The single holder of the player's four resource totals in the board scene. Every change is
/// announced through playerResourceUpdateInfoEvent after the total is stored, so a listener
/// reading GetResourceValue sees the new total.
///
/// Totals are plain 32-bit integers: no bounds, wrapping on overflow; they start at 0 each time
/// the component is created (when created it sets XP, Gold, Gems and Energy to 0, in that order,
/// raising four events).
class PlayerResourcesController : public Engine::Component {
public:
    using PlayerResourceUpdateInfoEvent = Engine::SceneEvent<PlayerResourceUpdateInfo>;

    std::int32_t GetResourceValue(PlayerResourceType resourceType) const;
    /// Replaces the total and announces it as a jump (previous and new both `value`).
    void SetResource(PlayerResourceType resourceType, std::int32_t value);
    /// Adds `increment` (any sign) and announces the change with the true previous value.
    void IncrementResource(PlayerResourceType resourceType, std::int32_t increment);

    /// For code listeners (tests, tools) through its CodeListeners.
    PlayerResourceUpdateInfoEvent& PlayerResourceUpdate() { return playerResourceUpdateInfoEvent; }

    static void Describe(Engine::ClassBuilder<PlayerResourcesController>& c);

protected:
    void OnCreated() override;

private:
    void Announce(PlayerResourceType type, IntValueChangedEvent change);

    /// One entry per resource type, indexed by the type's value, from creation on. The game's
    /// design gives this private field its PascalCase name.
    std::array<std::int32_t, 4> Resources{};  // NOLINT(readability-identifier-naming)
    PlayerResourceUpdateInfoEvent playerResourceUpdateInfoEvent;
};
