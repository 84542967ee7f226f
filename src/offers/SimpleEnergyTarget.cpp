/*
 * Binds the energy count and its maximum to the field names scenes set.
 */
#include "offers/SimpleEnergyTarget.h"

#include "engine/content/Registry.h"

void SimpleEnergyTarget::Describe(Engine::ClassBuilder<SimpleEnergyTarget>& c) {
    c.Field("energy", &SimpleEnergyTarget::energy).Field("maximumEnergy", &SimpleEnergyTarget::maximumEnergy);
}
