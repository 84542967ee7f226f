#pragma once

#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "offers/IEnergyTarget.h"

/// A plain energy count with a maximum, for scenes without the game's energy counter (the offer's
/// own test scene). A reward may take the count above the maximum, as rewards do.
class SimpleEnergyTarget : public Engine::Component, public IEnergyTarget {
public:
    std::int32_t EnergyNow() const override { return energy; }
    std::int32_t EnergyMaximum() const override { return maximumEnergy; }
    void PayEnergy(std::int32_t amount) override { energy += amount; }
    void SetEnergy(std::int32_t value) { energy = value; }

    static void Describe(Engine::ClassBuilder<SimpleEnergyTarget>& c);

private:
    std::int32_t energy = 0;
    std::int32_t maximumEnergy = 40;
};
