#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "missions/SellMission.h"
#include "missions/SellMissionDataAsset.h"

class PlayerMergeItemsManager;
class PlayerResourcesController;
class SellMissionRewardsCalculator;

/// The missions of a game: every mission made so far (a mission's id is its position in that
/// list), the few on offer, and the completed ones. Starts with the designer's missions in their
/// order and, once they are used up (or when there are fewer than the offer), makes random ones.
///
/// When created it reads the authored missions: one naming an unknown type, a level its type
/// lacks or a quantity below 1 is logged as an error naming the asset and the entry, and left out
/// before ids are given. Then it offers the first activeMissionsAtOneTime missions.
///
/// Requirements of one mission that name the same type and level count together: the mission is
/// complete, and those requirements ticked, only when the board holds enough for all of them.
class SellMissionManager : public Engine::Component {
public:
    /// Raised after a mission was completed and the offer changed, and after a restore.
    Engine::CallbackList<> updatedActiveMissionsAction;

    /// The most requirements a random mission asks for (two, once six missions are completed).
    static constexpr std::int32_t MostRandomRequirements = 2;

    /// The missions on offer, in display order.
    const std::vector<const SellMission*>& ActiveMissions() const { return activeMissions; }
    const std::deque<SellMission>& AllMissions() const { return allMissions; }
    const std::vector<std::int32_t>& CompletedMissions() const { return completedMissions; }
    std::int32_t ActiveMissionsAtOneTime() const { return activeMissionsAtOneTime; }

    /// The mission on offer with this id, or none.
    const SellMission* OfferedMission(std::int32_t missionId) const;
    /// The most requirements any mission of this game may ask for: the authored ones, those made so
    /// far and the random ones to come. Answers from the scene-set fields, also before creation.
    std::int32_t LargestMissionSize() const;
    const SellMissionDataAsset* MissionDataAsset() const { return sellMissionDataAsset.get(); }

    /// The unlocked items the board holds of the requirement's type and level (every mission counts
    /// the whole board).
    std::int32_t HeldFor(const SellMissionRequirement& requirement) const;
    /// The unlocked items the board must hold of the requirement's type and level: the sum of the
    /// quantities of every requirement of the mission that names the same type and level.
    static std::int32_t NeededOf(const SellMission& mission, const SellMissionRequirement& requirement);

    bool CanCompleteMission(std::int32_t missionId) const;
    /// For each requirement index, whether the board holds enough for it.
    std::map<std::int32_t, bool> GetRequirementsCompletedForMission(std::int32_t missionId) const;
    /// Completes the mission when it is on offer and can be completed: takes the items (oldest
    /// first), offers the next mission, pays the reward, then raises updatedActiveMissionsAction.
    void RequestCompleteMission(std::int32_t missionId);
    /// Makes a random mission and adds it to the list of all missions; none (with an error
    /// logged) when no item type has the levels a random mission asks for.
    const SellMission* CreateRandomMission();

    /// Takes over the missions of a saved game: every mission made (mission i at position i), the
    /// ids on offer in display order and the completed ones. The caller has checked them (ids in
    /// range, none twice, no more on offer than activeMissionsAtOneTime). A smaller offer is filled
    /// up as completing a mission fills it.
    void RestoreMissions(std::deque<SellMission> missions, const std::vector<std::int32_t>& offered,
                         std::vector<std::int32_t> completed);

    /// Live editing: the designer's mission list was read again. Each mission made so far that is
    /// not completed and stands at a place the list has becomes that entry (its requirements, and
    /// its reward computed anew); entries past the missions made are added to them; completed
    /// missions stay as they were. The offer keeps its ids (filled up should it be short), and
    /// updatedActiveMissionsAction is raised so the displays show it.
    void TakeAuthoredMissions();

    static void Describe(Engine::ClassBuilder<SellMissionManager>& c);

protected:
    void OnCreated() override;

private:
    /// Always true: nothing is saved, so every start sets the offer up afresh.
    bool FirstTimePlaying() const { return true; }
    void FirstTimeInitializeMissions();
    void AddNextMission();
    void AddToActiveMissions(std::int32_t missionId);
    /// The mission at this position of the list of all missions, or none.
    const SellMission* GetMission(std::int32_t missionId) const;
    bool IsOffered(std::int32_t missionId) const;
    void ReadAuthoredMissions();
    /// The designer's missions that can be met, with ids from 0 in list order (the others logged).
    std::deque<SellMission> AuthoredMissions() const;

    std::shared_ptr<SellMissionDataAsset> sellMissionDataAsset;
    std::deque<SellMission> allMissions;
    std::vector<const SellMission*> activeMissions;
    std::int32_t activeMissionsAtOneTime = 3;
    Engine::Ref<PlayerMergeItemsManager> playerMergeItemsManager;
    Engine::Ref<SellMissionRewardsCalculator> sellMissionRewardsCalculator;
    Engine::Ref<PlayerResourcesController> playerResourcesController;
    std::vector<std::int32_t> completedMissions;
};
