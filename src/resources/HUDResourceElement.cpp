#include "resources/HUDResourceElement.h"

#include "engine/content/Registry.h"

void HUDResourceElement::Describe(Engine::ClassBuilder<HUDResourceElement>& c) {
    c.Field("resourceType", &HUDResourceElement::resourceType)
        .Field("textCountUp", &HUDResourceElement::textCountUp)
        .Required()
        .Operation("OnPlayerResourceUpdate", &HUDResourceElement::OnPlayerResourceUpdate);
}

void HUDResourceElement::OnPlayerResourceUpdate(const PlayerResourceUpdateInfo& info) {
    if (info.PlayerResourceType == resourceType) {
        ValueChange(info.IntValueChangedEvent);
    }
}

void HUDResourceElement::ValueChange(const IntValueChangedEvent& change) {
    textCountUp->SetTargetValue(change.NewValue, change.PreviousValue == change.NewValue);
    OnValueChange(change);
}

void HUDResourceElement::SetValue(std::int32_t value) { textCountUp->SetTargetValue(value, true); }
