#pragma once

#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"

/// A number on a text label that counts smoothly toward its target: each frame it covers the
/// fraction countSpeed x frame time of the remaining difference. Differences below
/// maxDeltaForInstant, and instant requests, are shown at once.
///
/// The shown number is the value rounded toward the target (up while counting up, down while
/// counting down), so a count ends on the target itself: once the rounded value is the target the
/// element takes it exactly and goes idle. An idle element does nothing per frame, and the label
/// is set only when the shown number changes.
class UiTextCountUp : public Engine::Component {
public:
    /// Counts toward `targetValue`, or jumps there when `instant` is true or the difference is
    /// below maxDeltaForInstant.
    void SetTargetValue(std::int32_t targetValue, bool instant);
    /// Current and target 0, "0" shown at once.
    void Reset();

    /// Counting: the shown value is not yet the target.
    bool IsCounting() const { return currentValue != static_cast<float>(targetValue); }
    std::int32_t TargetValue() const { return targetValue; }
    float CurrentValue() const { return currentValue; }
    /// The number shown now.
    std::int32_t ShownValue() const { return shownValue; }
    Engine::TextLabel* TextComponent() const { return textComponent.Get(); }

    bool WantsEveryFrame() const override { return true; }
    /// Every frame while counting.
    double NextFrameDue() const override { return IsCounting() ? 0.0 : NeverDue; }

    static void Describe(Engine::ClassBuilder<UiTextCountUp>& c);

protected:
    void OnEveryFrame() override;

private:
    friend struct ResourcesTestAccess;

    /// currentValue rounded toward the target, as an integer.
    std::int32_t RoundedTowardTarget() const;
    /// Shows `value` when it differs from what is shown (or always with `force`).
    void Show(std::int32_t value, bool force);

    /// Fraction of the remaining difference covered per second.
    float countSpeed = 8.0f;
    Engine::Ref<Engine::TextLabel> textComponent;
    float currentValue = 0.0f;
    std::int32_t targetValue = 0;
    std::int32_t maxDeltaForInstant = 2;

    std::int32_t shownValue = 0;
    bool hasShown = false;
};
