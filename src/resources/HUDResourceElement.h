#pragma once

#include <cstdint>

#include "data/PlayerResourceType.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "resources/IntValueChangedEvent.h"
#include "resources/PlayerResourceUpdateInfo.h"
#include "resources/UiTextCountUp.h"

/// One resource on the HUD: a counting number bound in the scene to the resources controller's
/// update event. A set of the total (previous equal to new) is shown at once; other changes count.
///
/// An amount can be held back from the number while its reward is still on its way to the pill
/// (HoldBack, before the amount is paid): the number shows the total less what is held, and counts
/// up to the rest when the amount lands (Land), while the pill pulses. The total itself is paid at
/// once; only what the number shows waits.
class HUDResourceElement : public Engine::Component {
public:
    /// Reacts only to its own resource type.
    void OnPlayerResourceUpdate(const PlayerResourceUpdateInfo& info);
    void ValueChange(const IntValueChangedEvent& change);
    /// Jumps to `value`.
    void SetValue(std::int32_t value);

    /// Keeps `amount` (above 0) of the coming payments off the number until it lands.
    void HoldBack(std::int32_t amount);
    /// The held amount has arrived: the number counts up to it and the pill pulses.
    void Land(std::int32_t amount);
    /// What the number keeps back now.
    std::int32_t HeldBack() const { return heldBack; }
    /// The last total announced to this element.
    std::int32_t Total() const { return total; }
    /// Where a reward for this resource lands: flightTarget, or the pill itself.
    const Engine::SceneObject& FlightTarget() const { return flightTarget.Get() ? *flightTarget.Get() : Owner(); }
    bool IsPulsing() const { return pulseLeft > 0.0f; }

    PlayerResourceType ResourceType() const { return resourceType; }
    UiTextCountUp* TextCountUp() const { return textCountUp.Get(); }

    bool WantsEveryFrame() const override { return true; }
    /// Every frame while the pill pulses, else never.
    double NextFrameDue() const override { return IsPulsing() ? 0.0 : NeverDue; }

    static void Describe(Engine::ClassBuilder<HUDResourceElement>& c);

protected:
    void OnEveryFrame() override;
    void OnHidden() override;

    /// Run after each change; an extension point for derived elements.
    virtual void OnValueChange(const IntValueChangedEvent& /*change*/) {}

    PlayerResourceType resourceType = PlayerResourceType::XP;
    Engine::Ref<UiTextCountUp> textCountUp;
    /// The icon a reward flies to (the pill when unset).
    Engine::Ref<Engine::SceneObject> flightTarget;
    /// How far the pill grows at the top of a pulse (1 for none), and how long a pulse lasts.
    float pulseScale = 1.15f;
    float pulseSeconds = 0.35f;

private:
    void EndPulse();

    std::int32_t total = 0;
    std::int32_t heldBack = 0;
    float pulseLeft = 0.0f;
    Engine::Vector3 restScale{1.0f, 1.0f, 1.0f};
};
