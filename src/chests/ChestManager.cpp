#include "chests/ChestManager.h"

#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "engine/core/Random.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "sound/GameSounds.h"

void ChestManager::Describe(Engine::ClassBuilder<ChestManager>& c) {
    c.Field("parentChests", &ChestManager::parentChests)
        .Field("itemSpawner", &ChestManager::itemSpawner)
        .Field("energyManager", &ChestManager::energyManager)
        .Field("chestStateDescriptionEvent", &ChestManager::chestStateDescriptionEvent)
        .Operation("OnTouchDown", &ChestManager::OnTouchDown)
        .Operation("OnSelectedObject", &ChestManager::OnSelectedObject);
}

void ChestManager::OnCreated() {
    chests.clear();
    if (const Engine::SceneObject* parent = parentChests.Get()) {
        for (Chest* chest : parent->GetComponentsInChildren<Chest>()) {
            chests.emplace_back(chest);
        }
    }
}

std::vector<Chest*> ChestManager::Chests() const {
    std::vector<Chest*> found;
    if (!IsCreated()) {
        if (const Engine::SceneObject* parent = parentChests.Get()) {
            found = parent->GetComponentsInChildren<Chest>();
        }
        return found;
    }
    for (const Engine::Ref<Chest>& chest : chests) {
        if (Chest* live = chest.Get()) {
            found.push_back(live);
        }
    }
    return found;
}

void ChestManager::OnTouchDown(Engine::SceneObject* touchedObject) {
    if (!selectedChest.Get()) {
        return;
    }
    if (touchedObject && touchedObject->GetComponent<Chest>() == selectedChest.Get()) {
        return;
    }
    selectedChest.Reset();
    CloseAllChests();
}

void ChestManager::OnSelectedObject(Engine::SceneObject* selectedObject) {
    if (!selectedObject) {
        return;
    }
    const bool firstTimePressing = selectedChest.Get() == nullptr;
    Chest* chest = selectedObject->GetComponent<Chest>();
    // A chest without types was refused at load: it is no chest to press.
    if (chest && chest->SpawnedItemTypes().empty()) {
        chest = nullptr;
    }
    selectedChest.Reset(chest);
    if (chest) {
        OnChestPressed(*chest, firstTimePressing);
    }
}

void ChestManager::OnChestPressed(Chest& chest, bool firstTimePressing) {
    if (firstTimePressing) {
        if (!chest.IsOpen()) {
            Engine::Audio::Play(GameSounds::ChestOpen);
        }
        chest.OpenChest(true);
        TriggerDefaultChestDescriptionEvent(chest);
        return;
    }
    EnergyManager* energy = energyManager.Get();
    ::EnergyComponent* stock = chest.EnergyComponent();
    if (!energy || energy->CurrentEnergy() < 1) {
        chestStateDescriptionEvent.Invoke(NotEnoughEnergyText);
        return;
    }
    if (!stock || stock->GetCurrentEnergyTotal() < 1) {
        chestStateDescriptionEvent.Invoke(ChestEmptyText);
        return;
    }
    ItemSpawner* spawner = itemSpawner.Get();
    const auto& types = chest.SpawnedItemTypes();
    const MergeItemTypeId& type = types[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(types.size())))];
    MergeItem* item = nullptr;
    if (!spawner || !spawner->TrySpawnMergeItemToRandomPosition(item, type, 0, chest.Owner().WorldPosition(), false)) {
        // Nothing was produced, so nothing is spent.
        chestStateDescriptionEvent.Invoke(BoardFullText);
        return;
    }
    Engine::Audio::Play(GameSounds::Spawn);
    TriggerDefaultChestDescriptionEvent(chest);
    energy->SpendEnergy(1);
    stock->IncrementEnergy(-1);
}

void ChestManager::TriggerDefaultChestDescriptionEvent(const Chest& chest) {
    std::string text = "Chest Spawns:\n";
    for (const MergeItemTypeId& type : chest.SpawnedItemTypes()) {
        text += type.ItemId() + ", ";
    }
    text.resize(text.size() - 2);
    chestStateDescriptionEvent.Invoke(text);
}

void ChestManager::CloseAllChests() {
    for (Chest* chest : Chests()) {
        chest->OpenChest(false);
    }
}
