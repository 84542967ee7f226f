#include "chests/EnergyManager.h"

#include "engine/content/Registry.h"

void EnergyManager::Describe(Engine::ClassBuilder<EnergyManager>& c) {
    c.Field("energyComponent", &EnergyManager::energyComponent)
        .Required()
        .Field("playerResourcesController", &EnergyManager::playerResourcesController)
        .Required()
        .Operation("OnEnergyValueChanged", &EnergyManager::OnEnergyValueChanged);
}

std::int32_t EnergyManager::CurrentEnergy() const { return energyComponent->GetCurrentEnergyTotal(); }

void EnergyManager::SpendEnergy(std::int32_t amount) { energyComponent->IncrementEnergy(-amount); }

void EnergyManager::OnFirstFrame() {
    playerResourcesController->SetResource(PlayerResourceType::Energy, CurrentEnergy());
}

void EnergyManager::OnEnergyValueChanged(const IntValueChangedEvent& valueChangedEvent) {
    playerResourcesController->IncrementResource(PlayerResourceType::Energy, valueChangedEvent.DeltaValue());
}

std::int32_t EnergyManager::EnergyMaximum() const { return energyComponent->MaxEnergy(); }

void EnergyManager::PayEnergy(std::int32_t amount) { energyComponent->IncrementEnergy(amount); }
