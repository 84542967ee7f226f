/*
 * Moves a float value toward an integer target and writes it to a label. SetTargetValue either
 * jumps or leaves the work to OnEveryFrame, which closes part of the gap per call. Both write
 * through Show, which filters out repeats.
 */
#include "resources/UiTextCountUp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/World.h"

namespace {

// Clamps in double, which holds both limits exactly; casting an out-of-range value would be
// undefined. 2147483648.0 becomes 2147483647.
std::int32_t ToInt(double value) {
    constexpr double Low = std::numeric_limits<std::int32_t>::min();
    constexpr double High = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, Low, High));
}

}  // namespace

void UiTextCountUp::Describe(Engine::ClassBuilder<UiTextCountUp>& c) {
    c.Field("countSpeed", &UiTextCountUp::countSpeed)
        .Field("textComponent", &UiTextCountUp::textComponent)
        .Required()
        .Field("maxDeltaForInstant", &UiTextCountUp::maxDeltaForInstant);
}

void UiTextCountUp::SetTargetValue(std::int32_t target, bool instant) {
    targetValue = target;
    const float difference = std::fabs(static_cast<float>(target) - currentValue);
    // Strictly below: with the default of 2, a difference of 1 jumps and 2 counts.
    if (instant || difference < static_cast<float>(maxDeltaForInstant)) {
        currentValue = static_cast<float>(target);
        Show(target, false);
    }
}

void UiTextCountUp::Reset() {
    currentValue = 0.0f;
    targetValue = 0;
    Show(0, true);
}

// Toward 10, 9.2 gives 10; toward 3, 3.7 gives 3.
std::int32_t UiTextCountUp::RoundedTowardTarget() const {
    const double value = currentValue;
    return ToInt(static_cast<double>(targetValue) < value ? std::floor(value) : std::ceil(value));
}

void UiTextCountUp::OnEveryFrame() {
    if (!IsCounting()) {
        return;
    }
    // The cap of 1 prevents overshooting after a long frame: 8 x 0.2 s gives 1.6, taken as 1.
    const float f = std::clamp(countSpeed * WorldTime().DeltaTime, 0.0f, 1.0f);
    currentValue += (static_cast<float>(targetValue) - currentValue) * f;
    // Rounded toward the target, the count reaches it in finite time: take it exactly then, so
    // the element goes idle instead of creeping on below (or above) it.
    const std::int32_t shown = RoundedTowardTarget();
    if (shown == targetValue) {
        currentValue = static_cast<float>(targetValue);
    }
    Show(shown, false);
}

void UiTextCountUp::Show(std::int32_t value, bool force) {
    // Before the first write shownValue is already 0, so hasShown is what lets an initial 0 reach
    // the label.
    if (!force && hasShown && value == shownValue) {
        return;
    }
    shownValue = value;
    hasShown = true;
    textComponent->SetText(std::to_string(value));
}
