#pragma once

#include <cstdint>

#include "data/PlayerResourceType.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "resources/IntValueChangedEvent.h"
#include "resources/PlayerResourceUpdateInfo.h"
#include "resources/UiTextCountUp.h"

/// One resource on the HUD: a counting number bound in the scene to the resources controller's
/// update event. A set of the total (previous equal to new) is shown at once; other changes count.
class HUDResourceElement : public Engine::Component {
public:
    /// Reacts only to its own resource type.
    void OnPlayerResourceUpdate(const PlayerResourceUpdateInfo& info);
    void ValueChange(const IntValueChangedEvent& change);
    /// Jumps to `value`.
    void SetValue(std::int32_t value);

    PlayerResourceType ResourceType() const { return resourceType; }
    UiTextCountUp* TextCountUp() const { return textCountUp.Get(); }

    static void Describe(Engine::ClassBuilder<HUDResourceElement>& c);

protected:
    /// Run after each change; an extension point for derived elements.
    virtual void OnValueChange(const IntValueChangedEvent& /*change*/) {}

    PlayerResourceType resourceType = PlayerResourceType::XP;
    Engine::Ref<UiTextCountUp> textCountUp;
};
