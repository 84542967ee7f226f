#pragma once

#include <cstdint>

#include "chests/EnergyComponent.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "offers/IEnergyTarget.h"
#include "resources/IEnergyClock.h"
#include "resources/IntValueChangedEvent.h"
#include "resources/PlayerResourcesController.h"

/// The player's energy: answers and spends for the chests, and mirrors the counter into the
/// Energy resource (set to the count on its first frame, then every change of the counter added;
/// OnEnergyValueChanged is bound in the scene to the counter's energyTotalChangedEvent). The link
/// goes one way: a change of the Energy resource made elsewhere does not reach the counter.
/// It is also what the rewarded-video offer pays into, and the clock of the HUD's energy countdown.
class EnergyManager : public Engine::Component, public IEnergyTarget, public IEnergyClock {
public:
    std::int32_t CurrentEnergy() const;
    bool HasEnoughEnergy(std::int32_t amount) const { return CurrentEnergy() >= amount; }
    void SpendEnergy(std::int32_t amount);
    void OnEnergyValueChanged(const IntValueChangedEvent& valueChangedEvent);

    EnergyComponent* Energy() const { return energyComponent.Get(); }

    std::int32_t EnergyNow() const override { return CurrentEnergy(); }
    std::int32_t EnergyMaximum() const override;
    /// Through the counter, so the Energy resource and the HUD follow; the counter caps at its
    /// maximum.
    void PayEnergy(std::int32_t amount) override;

    bool EnergyIsFull() const override;
    /// The counter's time to full less what will still be missing after the next unit: the wait
    /// GetTimeToNextEnergyGain rounds, unrounded.
    double SecondsToNextEnergy() const override;
    std::int32_t SecondsPerEnergy() const override;

    static void Describe(Engine::ClassBuilder<EnergyManager>& c);

protected:
    void OnFirstFrame() override;

private:
    friend struct ChestsTestAccess;

    Engine::Ref<EnergyComponent> energyComponent;
    Engine::Ref<PlayerResourcesController> playerResourcesController;
};
