#pragma once

#include "resources/UiTextCountUp.h"

/// Sets the scene-set fields of the resources classes, as a scene file would.
struct ResourcesTestAccess {
    static void SetCountUp(UiTextCountUp& number, float speed, std::int32_t maxDeltaForInstant,
                           Engine::TextLabel* label) {
        number.countSpeed = speed;
        number.maxDeltaForInstant = maxDeltaForInstant;
        number.textComponent.Reset(label);
    }
};
