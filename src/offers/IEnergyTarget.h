#pragma once

#include <cstdint>

/// What the rewarded-video offer needs of the player's energy: how much there is, the most there
/// can be, and a way to pay some in. The component that keeps the energy implements it, and the
/// offer's scene-set field names that component.
class IEnergyTarget {
public:
    virtual ~IEnergyTarget() = default;
    virtual std::int32_t EnergyNow() const = 0;
    virtual std::int32_t EnergyMaximum() const = 0;
    /// Pays `amount` units in, as a reward.
    virtual void PayEnergy(std::int32_t amount) = 0;
};
