/*
 * Wires chests, their manager and the energy manager for a test by assigning their members
 * directly from plain pointers. Each helper overwrites every field it touches in one call, so a
 * second call replaces the first setup instead of adding to it.
 */
#pragma once

#include <vector>

#include "chests/Chest.h"
#include "chests/ChestManager.h"
#include "chests/EnergyManager.h"

/// Sets the scene-set fields of the chest classes, as a scene file would.
struct ChestsTestAccess {
    static void SetChest(Chest& chest, std::vector<MergeItemTypeId> types, EnergyComponent* stock,
                         Engine::AnimationPlayer* animation) {
        // The list arrives by value, so moving it leaves a caller's own vector intact.
        chest.spawnedItemTypes = std::move(types);
        chest.energyComponent.Reset(stock);
        chest.animationComponentOpen.Reset(animation);
    }
    static void SetManager(ChestManager& manager, Engine::SceneObject* parent, ItemSpawner* spawner,
                           EnergyManager* energy) {
        manager.parentChests.Reset(parent);
        manager.itemSpawner.Reset(spawner);
        manager.energyManager.Reset(energy);
    }
    static void SetEnergyManager(EnergyManager& manager, EnergyComponent* energy,
                                 PlayerResourcesController* resources) {
        manager.energyComponent.Reset(energy);
        manager.playerResourcesController.Reset(resources);
    }
};
