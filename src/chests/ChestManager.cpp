/*
 * Turns touches on the board into chest openings and item spawns. OnTouchDown runs first and ends
 * the selection when the touch landed elsewhere; OnSelectedObject then tells a first press from a
 * repeat one by whether selectedChest is still set. OnChestPressed opens the chest on a first
 * press, and on a repeat one checks energy, stock and board space before it spends anything.
 */
#include "chests/ChestManager.h"

#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "engine/core/Random.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "sound/GameSounds.h"

void ChestManager::Describe(Engine::ClassBuilder<ChestManager>& c) {
    c.Field("parentChests", &ChestManager::parentChests)
        .Required()
        .Field("itemSpawner", &ChestManager::itemSpawner)
        .Required()
        .Field("energyManager", &ChestManager::energyManager)
        .Required()
        .Field("chestStateDescriptionEvent", &ChestManager::chestStateDescriptionEvent)
        .Operation("OnTouchDown", &ChestManager::OnTouchDown)
        .Operation("OnSelectedObject", &ChestManager::OnSelectedObject);
}

void ChestManager::OnCreated() {
    chests.clear();
    for (Chest* chest : parentChests->GetComponentsInChildren<Chest>()) {
        chests.emplace_back(chest);
    }
}

std::vector<Chest*> ChestManager::Chests() const {
    std::vector<Chest*> found;
    // Before creation the cached list is not filled yet, so the chests are looked up under the
    // parent on the spot.
    if (!IsCreated()) {
        if (const Engine::SceneObject* parent = parentChests.Get()) {
            found = parent->GetComponentsInChildren<Chest>();
        }
        return found;
    }
    for (const Engine::Ref<Chest>& chest : chests) {
        // References that no longer resolve are left out, so a position in the result can differ
        // from the one in the cached list.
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
    // A touch on the selected chest keeps the selection, which makes the click that follows count
    // as a repeat press.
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
    // Must be read before selectedChest is replaced below. Going from one chest to another also
    // counts as a first press, because the touch down on the second has already cleared the
    // selection.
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
    EnergyManager& energy = *energyManager;
    ::EnergyComponent& stock = *chest.EnergyComponent();
    // The player's energy is tested before the stock, so when both are used up the energy message
    // is the one shown.
    if (energy.CurrentEnergy() < 1) {
        chestStateDescriptionEvent.Invoke(NotEnoughEnergyText);
        return;
    }
    if (stock.GetCurrentEnergyTotal() < 1) {
        chestStateDescriptionEvent.Invoke(ChestEmptyText);
        return;
    }
    // OnSelectedObject has turned away a chest with no types, so there is at least one entry to
    // draw from.
    const auto& types = chest.SpawnedItemTypes();
    const MergeItemTypeId& type = types[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(types.size())))];
    MergeItem* item = nullptr;
    if (!itemSpawner->TrySpawnMergeItemToRandomPosition(item, type, 0, chest.Owner().WorldPosition(), false)) {
        // Nothing was produced, so nothing is spent.
        chestStateDescriptionEvent.Invoke(BoardFullText);
        return;
    }
    Engine::Audio::Play(GameSounds::Spawn);
    TriggerDefaultChestDescriptionEvent(chest);
    // Both counters were found to hold at least 1 above, so taking one from each cannot overdraw
    // them: 5 energy and 3 stock become 4 and 2.
    energy.SpendEnergy(1);
    stock.IncrementEnergy(-1);
}

std::string ChestManager::SpawnsText(const Chest& chest) {
    std::string text = "Chest Spawns:\n";
    const auto& types = chest.SpawnedItemTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The separator goes before each type except the first, so "a" and "b" read "a, b".
        text += (i ? ", " : "") + types[i].ItemId();
    }
    return text;
}

void ChestManager::TriggerDefaultChestDescriptionEvent(const Chest& chest) {
    chestStateDescriptionEvent.Invoke(SpawnsText(chest));
}

void ChestManager::CloseAllChests() {
    // Goes over the whole list, not just the chest last selected; OpenChest ignores those already
    // closed.
    for (Chest* chest : Chests()) {
        chest->OpenChest(false);
    }
}
