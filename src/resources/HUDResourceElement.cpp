/*
 * Keeps a resource's announced total apart from the part of it still held back, and gives the
 * counting text the difference as its target. Update events move the total, while HoldBack and
 * Land move the held part. A landing also starts a scale pulse, which the frame callback plays in
 * unscaled time.
 */
#include "resources/HUDResourceElement.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/World.h"

void HUDResourceElement::Describe(Engine::ClassBuilder<HUDResourceElement>& c) {
    c.Field("resourceType", &HUDResourceElement::resourceType)
        .Field("textCountUp", &HUDResourceElement::textCountUp)
        .Required()
        .Field("flightTarget", &HUDResourceElement::flightTarget)
        .Field("pulseScale", &HUDResourceElement::pulseScale)
        .Field("pulseSeconds", &HUDResourceElement::pulseSeconds)
        .Operation("OnPlayerResourceUpdate", &HUDResourceElement::OnPlayerResourceUpdate);
}

void HUDResourceElement::OnPlayerResourceUpdate(const PlayerResourceUpdateInfo& info) {
    if (info.PlayerResourceType == resourceType) {
        ValueChange(info.IntValueChangedEvent);
    }
}

void HUDResourceElement::ValueChange(const IntValueChangedEvent& change) {
    total = change.NewValue;
    textCountUp->SetTargetValue(total - heldBack, change.PreviousValue == change.NewValue);
    OnValueChange(change);
}

void HUDResourceElement::SetValue(std::int32_t value) {
    total = value;
    textCountUp->SetTargetValue(total - heldBack, true);
}

// The number itself is not touched here, so the hold must come before the payment. From a total of
// 10, holding 5 and then paying 5 keeps the target at 10, and Land(5) takes it to 15.
void HUDResourceElement::HoldBack(std::int32_t amount) {
    if (amount > 0) {
        heldBack += amount;
    }
}

void HUDResourceElement::Land(std::int32_t amount) {
    if (amount <= 0) {
        return;
    }
    // Landing more than is held stops at 0; below it, the number would show more than the total.
    heldBack = std::max(heldBack - amount, 0);
    textCountUp->SetTargetValue(total - heldBack, false);
    if (pulseSeconds > 0.0f && pulseScale != 1.0f) {
        // During a pulse the pill is already enlarged; taking that scale as the rest scale would
        // leave it bigger for good. A second landing only restarts the time.
        if (!IsPulsing()) {
            restScale = Owner().LocalScale();
        }
        pulseLeft = pulseSeconds;
    }
}

void HUDResourceElement::OnEveryFrame() {
    if (!IsPulsing()) {
        return;
    }
    pulseLeft -= WorldTime().UnscaledDeltaTime;
    if (pulseLeft <= 0.0f) {
        EndPulse();
        return;
    }
    // Up and back down once: a half sine over the pulse.
    const float phase = 1.0f - pulseLeft / pulseSeconds;
    // With pulseScale 1.15 the factor is 1 at both ends and 1.15 at half time.
    const float grow = 1.0f + (pulseScale - 1.0f) * std::sin(phase * 3.14159265f);
    Owner().SetLocalScale({restScale.X * grow, restScale.Y * grow, restScale.Z});
}

// A pill hidden in mid-pulse gets its rest scale back now, so it does not reappear enlarged.
void HUDResourceElement::OnHidden() {
    if (IsPulsing()) {
        EndPulse();
    }
}

void HUDResourceElement::EndPulse() {
    pulseLeft = 0.0f;
    Owner().SetLocalScale(restScale);
}
