#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneEvent.h"
#include "resources/PlayerLevelDataAsset.h"
#include "resources/PlayerLevelInfo.h"
#include "resources/PlayerResourceUpdateInfo.h"
#include "resources/PlayerResourcesController.h"

/// The player's level. It follows from the XP total alone, through the designer's level table
/// (playerLevelDataAsset), so a restored game shows the level its XP gives.
///
/// XP earned in play that reaches a level not reached before pays that level's reward through the
/// resources controller (the HUD counts it up) and raises levelReachedEvent with the level. The
/// highest level paid is kept (and saved), so XP that counts down and comes back never pays a level
/// twice. A set of the XP total (the start of a game, a restore) pays nothing: the level it gives
/// counts as paid.
///
/// Every change of the XP total raises levelProgressEvent, to which the HUD's level view is bound.
///
/// When created it checks the table: an entry that does not increase, names an unknown resource or
/// pays below 0 is logged as an error naming the file and the entry, and left out.
class PlayerLevel : public Engine::Component {
public:
    using LevelReachedEvent = Engine::SceneEvent<std::int32_t>;
    using LevelProgressEvent = Engine::SceneEvent<PlayerLevelInfo>;

    /// The level the XP total gives now.
    std::int32_t Level() const;
    /// The highest level whose reward was paid (or that a set of the XP total gave); 1 at the start.
    std::int32_t HighestLevelPaid() const { return highestLevelPaid; }
    /// The level, the XP total and the XP of this level and the next.
    PlayerLevelInfo Info() const;
    /// The table as played (the asset's good entries).
    const PlayerLevelTable& Table() const { return table; }
    std::int32_t XPTotal() const;
    const PlayerLevelDataAsset* DataAsset() const { return playerLevelDataAsset.get(); }
    PlayerResourcesController* ResourcesController() const { return playerResourcesController.Get(); }

    /// Restores the highest level paid of a saved game; never below the level the XP total gives.
    void RestoreHighestLevelPaid(std::int32_t level);

    /// Reacts to changes of the XP total; the other resources pass by.
    void OnPlayerResourceUpdate(const PlayerResourceUpdateInfo& info);

    /// Raised once for each level reached for the first time, in order, after its reward is paid;
    /// the argument is the level. Code listens through CodeListeners.
    LevelReachedEvent& LevelReached() { return levelReachedEvent; }
    LevelProgressEvent& LevelProgress() { return levelProgressEvent; }

    static void Describe(Engine::ClassBuilder<PlayerLevel>& c);

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    /// Pays every level from the one after the highest paid up to the one the XP total gives.
    void PayLevelsReached();
    void AnnounceProgress();

    std::shared_ptr<PlayerLevelDataAsset> playerLevelDataAsset;
    Engine::Ref<PlayerResourcesController> playerResourcesController;
    LevelProgressEvent levelProgressEvent;
    LevelReachedEvent levelReachedEvent;

    PlayerLevelTable table;
    std::int32_t highestLevelPaid = 1;
    /// A reward in XP raises the update event again inside the payment: the outer loop goes on.
    bool paying = false;
    Engine::ListenerId resourcesListener = 0;
};
