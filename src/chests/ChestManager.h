#pragma once

#include <string>
#include <vector>

#include "board/IBoardInputSubscriber.h"
#include "chests/Chest.h"
#include "chests/EnergyManager.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"

class ItemSpawner;

/// Handles the taps on the chests. The first tap on a closed chest opens it and names what it
/// produces; each further tap on the open chest spends one unit of the player's energy and one of
/// the chest's stock and sends a level-0 item of one of its types to a random free tile. A touch
/// anywhere else closes all chests. OnTouchDown and OnSelectedObject are bound in the scene to
/// the board input handler's TouchDownEvent and SelectedObjectEvent (raised in that order).
///
/// Texts for the player go through chestStateDescriptionEvent. A tap while the board is full
/// spends nothing and says so (BoardFullText).
class ChestManager : public Engine::Component, public IBoardInputSubscriber {
public:
    using StringEvent = Engine::SceneEvent<std::string>;

    static constexpr const char* NotEnoughEnergyText = "Not enough energy to spawn item";
    static constexpr const char* ChestEmptyText = "Chest is empty. Wait for it to refill";
    static constexpr const char* BoardFullText = "Board is full. Merge items to make room";

    void OnTouchDown(Engine::SceneObject* touchedObject) override;
    void OnSelectedObject(Engine::SceneObject* selectedObject) override;

    /// The chests found at creation (while the game runs); collected afresh during authoring.
    std::vector<Chest*> Chests() const;
    Chest* SelectedChest() const { return selectedChest.Get(); }
    StringEvent& ChestStateDescription() { return chestStateDescriptionEvent; }

    /// What the info panel shows of an open chest: "Chest Spawns:" and its types on a line below.
    static std::string SpawnsText(const Chest& chest);

    static void Describe(Engine::ClassBuilder<ChestManager>& c);

protected:
    void OnCreated() override;

private:
    friend struct ChestsTestAccess;

    void OnChestPressed(Chest& chest, bool firstTimePressing);
    void TriggerDefaultChestDescriptionEvent(const Chest& chest);
    void CloseAllChests();

    Engine::Ref<Engine::SceneObject> parentChests;
    std::vector<Engine::Ref<Chest>> chests;
    Engine::Ref<ItemSpawner> itemSpawner;
    Engine::Ref<EnergyManager> energyManager;
    StringEvent chestStateDescriptionEvent;
    Engine::Ref<Chest> selectedChest;
};
