#pragma once

#include <cstdint>

/// A change of an integer value: the energy counter's, a resource total's, a HUD number's.
class IntValueChangedEvent {
public:
    IntValueChangedEvent(std::int32_t previousValue, std::int32_t newValue)
        : PreviousValue(previousValue), NewValue(newValue) {}

    std::int32_t PreviousValue;
    std::int32_t NewValue;

    /// NewValue - PreviousValue, wrapping as the totals do (two's complement), never undefined.
    std::int32_t DeltaValue() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(NewValue) - static_cast<std::uint32_t>(PreviousValue));
    }
};
