#pragma once

#include <vector>

#include "chests/EnergyComponent.h"
#include "data/MergeItemTypeId.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/AnimationPlayer.h"

/// A chest beside the board: the item types it produces (each equally likely), its own stock (an
/// EnergyComponent) and its open/close animation (the player's default clip, forwards to open and
/// backwards to close). Lies under the chest manager's parentChests, on the object that takes the
/// pointer hit.
///
/// When created it checks its types against the item catalogue: an unknown type is logged as an
/// error naming the chest object and left out; a chest left with no type is logged as an error
/// and produces nothing (a press on it does nothing).
class Chest : public Engine::Component {
public:
    const std::vector<MergeItemTypeId>& SpawnedItemTypes() const { return spawnedItemTypes; }
    ::EnergyComponent* EnergyComponent() const { return energyComponent.Get(); }
    bool IsOpen() const { return isOpen; }
    Engine::AnimationPlayer* AnimationComponentOpen() const { return animationComponentOpen.Get(); }

    /// Opens or closes the chest, starting its animation from the fully closed or open pose.
    void OpenChest(bool open);

    static void Describe(Engine::ClassBuilder<Chest>& c);

protected:
    void OnCreated() override;

private:
    std::vector<MergeItemTypeId> spawnedItemTypes;
    Engine::Ref<::EnergyComponent> energyComponent;
    bool isOpen = false;
    Engine::Ref<Engine::AnimationPlayer> animationComponentOpen;
};
