/*
 * Puts the player's energy counter behind the calls for spending, paying and timing, and copies
 * its count into the Energy resource. Spending and paying change only the counter; the resource
 * follows when the counter's event reaches OnEnergyValueChanged. The first frame sets the resource
 * outright, which gives the later differences a correct start to add to.
 */
#include "chests/EnergyManager.h"

#include <algorithm>

#include "engine/content/Registry.h"

void EnergyManager::Describe(Engine::ClassBuilder<EnergyManager>& c) {
    c.Field("energyComponent", &EnergyManager::energyComponent)
        .Required()
        .Field("playerResourcesController", &EnergyManager::playerResourcesController)
        .Required()
        .Operation("OnEnergyValueChanged", &EnergyManager::OnEnergyValueChanged);
}

std::int32_t EnergyManager::CurrentEnergy() const { return energyComponent->GetCurrentEnergyTotal(); }

// Nothing is checked here and the counter stops at 0, so ask HasEnoughEnergy first if the full
// amount must be paid.
void EnergyManager::SpendEnergy(std::int32_t amount) { energyComponent->IncrementEnergy(-amount); }

void EnergyManager::OnFirstFrame() {
    playerResourcesController->SetResource(PlayerResourceType::Energy, CurrentEnergy());
}

void EnergyManager::OnEnergyValueChanged(const IntValueChangedEvent& valueChangedEvent) {
    playerResourcesController->IncrementResource(PlayerResourceType::Energy, valueChangedEvent.DeltaValue());
}

std::int32_t EnergyManager::EnergyMaximum() const { return energyComponent->MaxEnergy(); }

void EnergyManager::PayEnergy(std::int32_t amount) { energyComponent->IncrementEnergy(amount); }

bool EnergyManager::EnergyIsFull() const {
    const EnergyComponent* energy = energyComponent.Get();
    // A missing counter reads as full, which also lets SecondsToNextEnergy return before it uses
    // the pointer.
    return !energy || energy->GetCurrentEnergyTotal() >= energy->MaxEnergy();
}

double EnergyManager::SecondsToNextEnergy() const {
    const EnergyComponent* energy = energyComponent.Get();
    if (EnergyIsFull()) {
        return 0.0;
    }
    const double perUnit = energy->SingleEnergyRegenTime();
    // Count 7 of 10 leaves 2 units after the next; at 60 seconds each that is 120, so 130.25
    // seconds to full gives a wait of 10.25.
    const double unitsAfterNext = static_cast<double>(energy->MaxEnergy()) - energy->GetCurrentEnergyTotal() - 1.0;
    const double stillMissing = unitsAfterNext * perUnit;
    return std::max(static_cast<double>(energy->CurrentTimeToMaxEnergy()) - stillMissing, 0.0);
}

std::int32_t EnergyManager::SecondsPerEnergy() const {
    const EnergyComponent* energy = energyComponent.Get();
    if (!energy) {
        return 0;
    }
    // Before creation (a scene `validate` reads) only the scene's value is there.
    return energy->IsCreated() ? energy->SingleEnergyRegenTime() : energy->BaseSingleEnergyRegenTime();
}
