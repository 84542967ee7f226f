#pragma once

#include "resources/HUDResourceElement.h"
#include "resources/UiTextCountUp.h"

/// Sets the scene-set fields of the resources classes, as a scene file would.
struct ResourcesTestAccess {
    static void SetCountUp(UiTextCountUp& number, float speed, std::int32_t maxDeltaForInstant,
                           Engine::TextLabel* label) {
        number.countSpeed = speed;
        number.maxDeltaForInstant = maxDeltaForInstant;
        number.textComponent.Reset(label);
    }
    static void SetElement(HUDResourceElement& element, PlayerResourceType type, UiTextCountUp* number) {
        element.resourceType = type;
        element.textCountUp.Reset(number);
    }
};
