/*
 * Derives the level from the controller's XP total at each call and pays for levels newly reached.
 * The level itself is not stored; highestLevelPaid is the mark that separates paid levels from
 * unpaid ones. An XP update either lifts that mark without a reward or walks it up one level at a
 * time in PayLevelsReached. The table has to be read before the mark is first computed, because
 * each level lookup goes through it.
 */
#include "resources/PlayerLevel.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "engine/core/Log.h"
#include "sound/GameSounds.h"

void PlayerLevel::Describe(Engine::ClassBuilder<PlayerLevel>& c) {
    c.Field("playerLevelDataAsset", &PlayerLevel::playerLevelDataAsset)
        .Required()
        .Field("playerResourcesController", &PlayerLevel::playerResourcesController)
        .Required()
        .Field("levelProgressEvent", &PlayerLevel::levelProgressEvent)
        .Field("levelReachedEvent", &PlayerLevel::levelReachedEvent)
        .Operation("OnPlayerResourceUpdate", &PlayerLevel::OnPlayerResourceUpdate);
}

void PlayerLevel::ReadTable() {
    if (const PlayerLevelDataAsset* asset = playerLevelDataAsset.get()) {
        table = PlayerLevelTable::From(*asset);
        const std::string file = asset->Path() + ".asset.json";
        // A fault in the field "levels" gets no "left out" ending, as it names no single entry.
        for (const PlayerLevelFault& fault : table.Faults()) {
            Engine::Log::Error(file + ": " + fault.Field + ": " + fault.What +
                               (fault.Field == "levels" ? "" : "; the level is left out"));
        }
    } else {
        Engine::Log::Error("PlayerLevel on '" + Owner().Path() +
                           "': playerLevelDataAsset names no level table; the player stays at level 1");
    }
}

// Levels that the newly read table gives for XP already held count as paid, without a reward. The
// mark does not drop if the new table gives a lower level.
void PlayerLevel::TakeTable() {
    ReadTable();
    highestLevelPaid = std::max(highestLevelPaid, Level());
    AnnounceProgress();
}

void PlayerLevel::OnCreated() {
    const std::string where = "PlayerLevel on '" + Owner().Path() + "'";
    ReadTable();
    if (PlayerResourcesController* resources = playerResourcesController.Get()) {
        resourcesListener = resources->PlayerResourceUpdate().CodeListeners.Add(
            Engine::WeakCallback(this, &PlayerLevel::OnPlayerResourceUpdate));
    } else {
        Engine::Log::Error(where + ": playerResourcesController is not set; the level stays at 1 and pays nothing");
    }
    // The resources controller was created first: the XP total it holds counts as paid.
    highestLevelPaid = std::max(highestLevelPaid, Level());
    AnnounceProgress();
}

void PlayerLevel::OnDestroyed() {
    if (PlayerResourcesController* resources = playerResourcesController.Get()) {
        resources->PlayerResourceUpdate().CodeListeners.Remove(resourcesListener);
    }
}

std::int32_t PlayerLevel::XPTotal() const {
    const PlayerResourcesController* resources = playerResourcesController.Get();
    return resources ? resources->GetResourceValue(PlayerResourceType::XP) : 0;
}

std::int32_t PlayerLevel::Level() const { return table.LevelFor(XPTotal()); }

PlayerLevelInfo PlayerLevel::Info() const {
    // The total is read once, so the level and both thresholds belong to the same XP value.
    const std::int32_t xp = XPTotal();
    const std::int32_t level = table.LevelFor(xp);
    return PlayerLevelInfo(level, xp, table.XPOf(level), table.XPForNext(level));
}

// Replaces the mark instead of only raising it: with a mark of 6 and XP giving level 3, restoring
// 4 leaves 4 and restoring 2 leaves 3. The saved XP total should be in place first, since Level()
// reads the current one.
void PlayerLevel::RestoreHighestLevelPaid(std::int32_t level) {
    highestLevelPaid = std::max(level, Level());
    AnnounceProgress();
}

void PlayerLevel::OnPlayerResourceUpdate(const PlayerResourceUpdateInfo& info) {
    if (info.PlayerResourceType != PlayerResourceType::XP) {
        return;
    }
    // Announced before the paying check, so XP gained as a reward also updates the progress view.
    AnnounceProgress();
    // Equal old and new values mark a set of the total, not earned XP.
    if (info.IntValueChangedEvent.PreviousValue == info.IntValueChangedEvent.NewValue) {
        highestLevelPaid = std::max(highestLevelPaid, Level());
        return;
    }
    PayLevelsReached();
}

void PlayerLevel::PayLevelsReached() {
    if (paying) {
        return;
    }
    paying = true;
    // Level() is read again on each pass: from mark 1 with XP for level 3, it pays 2, then 3, and
    // goes on to 4 if a reward in XP reaches it.
    while (highestLevelPaid < Level()) {
        // Counted before the payment, so code that reads HighestLevelPaid during it already sees
        // this level.
        ++highestLevelPaid;
        const PlayerLevelStep* step = table.Step(highestLevelPaid);
        PlayerResourcesController* resources = playerResourcesController.Get();
        // A level with no reward still plays the sound and raises the event below.
        if (step && resources && step->RewardAmount != 0) {
            resources->IncrementResource(step->RewardResource, step->RewardAmount);
        }
        const std::int32_t reached = highestLevelPaid;  // listeners get a value of their own
        Engine::Audio::Play(GameSounds::LevelUp);
        levelReachedEvent.Invoke(reached);
    }
    paying = false;
}

void PlayerLevel::AnnounceProgress() { levelProgressEvent.Invoke(Info()); }
