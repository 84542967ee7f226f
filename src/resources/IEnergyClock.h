#pragma once

#include <cstdint>

/// What the HUD's energy countdown needs of the player's energy: whether it is full, and how long
/// until its next unit. The component that keeps the energy implements it, and the countdown's
/// scene-set field names that component.
class IEnergyClock {
public:
    virtual ~IEnergyClock() = default;
    virtual bool EnergyIsFull() const = 0;
    /// Seconds of play until the next unit, exactly (0 when full).
    virtual double SecondsToNextEnergy() const = 0;
    /// Seconds of play one unit takes: the longest wait the countdown shows.
    virtual std::int32_t SecondsPerEnergy() const = 0;
};
