#pragma once

#include <cstdint>

/// What selling needs of the player's energy: a sale of an item valued in energy pays into the
/// energy counter, and its undo takes the energy back. The component that keeps the energy
/// implements it, and the seller's scene-set field names that component.
class IEnergyWallet {
public:
    virtual ~IEnergyWallet() = default;
    /// A counter keeps the energy; without one, the Energy resource is paid like any other.
    virtual bool HasEnergyCounter() const = 0;
    virtual std::int32_t CurrentEnergy() const = 0;
    virtual bool EnergyIsFull() const = 0;
    /// Pays `amount` units in; the counter caps at its maximum.
    virtual void PayEnergy(std::int32_t amount) = 0;
    virtual void SpendEnergy(std::int32_t amount) = 0;
};
