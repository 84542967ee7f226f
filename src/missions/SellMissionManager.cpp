/*
 * Carries missions from being authored or drawn at random, through the offer, to being paid out.
 * Creation reads the authored list and then fills the offer; completing a mission takes its items,
 * replaces it in the offer and credits the reward before listeners are told. The offer holds
 * pointers into allMissions, which works because appending to a deque leaves its existing elements
 * in place. Clearing or replacing that list ends those pointers, so the offer must be rebuilt
 * straight afterwards.
 */
#include "missions/SellMissionManager.h"

#include <algorithm>
#include <string>

#include "data/MergeItemDataAccessor.h"
#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "merge/PlayerMergeItemsManager.h"
#include "missions/SellMissionRewardsCalculator.h"
#include "resources/PlayerResourcesController.h"
#include "sound/GameSounds.h"

void SellMissionManager::Describe(Engine::ClassBuilder<SellMissionManager>& c) {
    c.Field("sellMissionDataAsset", &SellMissionManager::sellMissionDataAsset)
        .Required()
        .Field("activeMissionsAtOneTime", &SellMissionManager::activeMissionsAtOneTime)
        .Field("playerMergeItemsManager", &SellMissionManager::playerMergeItemsManager)
        .Required()
        .Field("sellMissionRewardsCalculator", &SellMissionManager::sellMissionRewardsCalculator)
        .Required()
        .Field("playerResourcesController", &SellMissionManager::playerResourcesController)
        .Required();
}

namespace {

/// Why an authored requirement cannot be met, or empty.
std::string CheckRequirement(const SellMissionRequirement& requirement) {
    // The type comes first because the level check needs its level count: a type with 4 levels
    // accepts 0 to 3.
    const MergeItemVariantDataAsset* type = MergeItemDataAccessor::FindMergeItemData(requirement.TypeId());
    if (!type) {
        return "names the unknown item type '" + requirement.TypeId().ItemId() + "'";
    }
    if (requirement.Level() < 0 || requirement.Level() >= type->TotalLevels()) {
        return "asks for level " + std::to_string(requirement.Level()) + " of '" + requirement.TypeId().ItemId() +
               "', which has levels 0 to " + std::to_string(type->TotalLevels() - 1);
    }
    if (requirement.Quantity() < 1) {
        return "asks for a quantity of " + std::to_string(requirement.Quantity()) + " (at least 1 is needed)";
    }
    return {};
}

}  // namespace

void SellMissionManager::OnCreated() {
    // Has to come before the offer is set up, which looks its missions up in allMissions.
    ReadAuthoredMissions();
    if (FirstTimePlaying()) {
        FirstTimeInitializeMissions();
    }
}

void SellMissionManager::ReadAuthoredMissions() {
    allMissions.clear();
    const SellMissionRewardsCalculator& calculator = *sellMissionRewardsCalculator;
    const std::string asset = "mission asset '" + sellMissionDataAsset->Path() + "'";
    const auto& datas = sellMissionDataAsset->SellMissionDatas();
    for (std::size_t i = 0; i < datas.size(); ++i) {
        const auto& requirements = datas[i].Requirements();
        std::string fault = requirements.empty() ? "lists no requirement" : "";
        // Stops at the first fault, so a rejected mission logs one error.
        for (std::size_t k = 0; k < requirements.size() && fault.empty(); ++k) {
            if (std::string reason = CheckRequirement(requirements[k]); !reason.empty()) {
                fault = "requirements[" + std::to_string(k) + "] " + reason;
            }
        }
        if (!fault.empty()) {
            Engine::Log::Error(asset + ": sellMissionDatas[" + std::to_string(i) + "] " + fault +
                               "; the mission is left out");
            continue;
        }
        // Numbered by the missions kept, not by i, so that an id stays equal to its position. If
        // entry 1 of three is left out, entries 0 and 2 get ids 0 and 1, while the log names the
        // entry's place in the asset.
        const auto id = static_cast<std::int32_t>(allMissions.size());
        allMissions.emplace_back(id, requirements, calculator.GetRewardsForMission(requirements));
    }
}

void SellMissionManager::FirstTimeInitializeMissions() {
    activeMissions.clear();
    for (std::int32_t id = 0; id < activeMissionsAtOneTime; ++id) {
        // With one authored mission and an offer of three, id 0 comes from the list and the next
        // two passes append random missions 1 and 2.
        if (GetMission(id)) {
            AddToActiveMissions(id);
        } else {
            // Fewer authored missions than the offer: random ones fill it, with ids still the
            // positions in the list of all missions.
            AddNextMission();
        }
    }
}

const SellMission* SellMissionManager::GetMission(std::int32_t missionId) const {
    if (missionId < 0 || static_cast<std::size_t>(missionId) >= allMissions.size()) {
        return nullptr;
    }
    return &allMissions[static_cast<std::size_t>(missionId)];
}

bool SellMissionManager::IsOffered(std::int32_t missionId) const {
    return std::any_of(activeMissions.begin(), activeMissions.end(),
                       [&](const SellMission* mission) { return mission->MissionId() == missionId; });
}

void SellMissionManager::AddToActiveMissions(std::int32_t missionId) {
    // A full offer refuses the mission with an error, whereas an id out of range is passed over
    // silently. An id already on offer is not detected, so callers must pass each id once.
    if (static_cast<std::int32_t>(activeMissions.size()) >= activeMissionsAtOneTime) {
        Engine::Log::Error("Can't add mission. Can't have more than " + std::to_string(activeMissionsAtOneTime) +
                           " active missions at one time.");
        return;
    }
    if (const SellMission* mission = GetMission(missionId)) {
        activeMissions.push_back(mission);
    }
}

// Takes the lowest id that is neither completed nor on offer, and makes a random mission only when
// none is left. It does not check the offer's limit, so callers make room first. If no mission can
// be made, the offer keeps its size.
void SellMissionManager::AddNextMission() {
    const SellMission* next = nullptr;
    for (const SellMission& mission : allMissions) {
        const bool completed = std::find(completedMissions.begin(), completedMissions.end(), mission.MissionId()) !=
                               completedMissions.end();
        if (!completed && !IsOffered(mission.MissionId())) {
            next = &mission;
            break;
        }
    }
    if (!next) {
        next = CreateRandomMission();
    }
    if (next) {
        activeMissions.push_back(next);
    }
}

const SellMission* SellMissionManager::CreateRandomMission() {
    // The upper bound of Range is exclusive, as the index draw below relies on. Below six
    // completed missions this gives one requirement of level 1 or 2 and quantity 1; from six on,
    // one or two requirements of level 2 or 3 and quantity 2.
    const bool early = completedMissions.size() < 6;
    const std::int32_t hi = early ? 2 : 3;
    const std::int32_t lo = early ? 1 : 2;

    // Only types that have a level a random mission may ask for; levels are drawn among the
    // levels the chosen type has.
    std::vector<const MergeItemVariantDataAsset*> eligible;
    for (const MergeItemTypeId& id : MergeItemDataAccessor::MergeItemTypes()) {
        const MergeItemVariantDataAsset* type = MergeItemDataAccessor::FindMergeItemData(id);
        // Levels start at 0, so level lo exists only in a type with more than lo levels: for lo 2,
        // at least three.
        if (type && type->TotalLevels() > lo) {
            eligible.push_back(type);
        }
    }
    if (eligible.empty()) {
        Engine::Log::Error("SellMissionManager on '" + Owner().Path() + "': no item type has level " +
                           std::to_string(lo) + " or above; no random mission can be made");
        return nullptr;
    }
    std::int32_t count = Engine::Random::Range(1, hi);
    // Each requirement uses a different type, so there can be no more of them than eligible types.
    // Without this cap the redraw loop below could run forever.
    count = std::min<std::int32_t>(count, static_cast<std::int32_t>(eligible.size()));

    std::vector<SellMissionRequirement> requirements;
    std::vector<const MergeItemVariantDataAsset*> used;
    for (std::int32_t r = 0; r < count; ++r) {
        const MergeItemVariantDataAsset* type = nullptr;
        // Draws again until the type is new to this mission; this ends as long as eligible lists
        // each type once.
        do {
            type = eligible[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(eligible.size())))];
        } while (std::find(used.begin(), used.end(), type) != used.end());
        used.push_back(type);
        // Keeps the draw within the type's levels: with hi 3 and a type of three levels, top is 2,
        // so only level 2 can come up when lo is 2.
        const std::int32_t top = std::min(hi, type->TotalLevels() - 1);
        const std::int32_t level = Engine::Random::Range(lo, top + 1);
        const std::int32_t quantity = Engine::Random::Range(lo, hi);
        requirements.emplace_back(type->MergeItemTypeId(), level, quantity);
    }
    const auto id = static_cast<std::int32_t>(allMissions.size());
    // Must run before the requirements are moved into the mission on the next line.
    SellMissionRewards rewards = sellMissionRewardsCalculator->GetRewardsForMission(requirements);
    allMissions.emplace_back(id, std::move(requirements), std::move(rewards));
    return &allMissions.back();
}

void SellMissionManager::RestoreMissions(std::deque<SellMission> missions, const std::vector<std::int32_t>& offered,
                                         std::vector<std::int32_t> completed) {
    // The old missions are gone after this, so activeMissions must not be read until it is cleared
    // below.
    allMissions = std::move(missions);
    completedMissions = std::move(completed);
    activeMissions.clear();
    for (const std::int32_t id : offered) {
        AddToActiveMissions(id);
    }
    // A game saved with a smaller offer than the scene's now gets the offer filled up.
    while (static_cast<std::int32_t>(activeMissions.size()) < activeMissionsAtOneTime) {
        const std::size_t before = activeMissions.size();
        AddNextMission();
        // No mission could be added, and trying again would loop forever, so the offer stays
        // short.
        if (activeMissions.size() == before) {
            break;
        }
    }
}

// Adds up requirements that share type and level, counting a negative quantity as 0. If a mission
// asks for 1 and then 2 of the same item, both need 3; with 2 held, neither is met.
std::int32_t SellMissionManager::NeededOf(const SellMission& mission, const SellMissionRequirement& requirement) {
    std::int32_t needed = 0;
    for (const SellMissionRequirement& other : mission.Requirements()) {
        if (other.Level() == requirement.Level() && other.TypeId() == requirement.TypeId()) {
            needed += std::max<std::int32_t>(other.Quantity(), 0);
        }
    }
    return needed;
}

bool SellMissionManager::CanCompleteMission(std::int32_t missionId) const {
    const SellMission* mission = GetMission(missionId);
    if (!mission) {
        return false;
    }
    for (const SellMissionRequirement& requirement : mission->Requirements()) {
        // Compares with the combined need, because removal later takes the quantity of each
        // requirement in turn from the same items.
        if (playerMergeItemsManager->GetTotalMatchingItems(requirement.TypeId(), requirement.Level()) <
            NeededOf(*mission, requirement)) {
            return false;
        }
    }
    return true;
}

std::map<std::int32_t, bool> SellMissionManager::GetRequirementsCompletedForMission(std::int32_t missionId) const {
    std::map<std::int32_t, bool> completed;
    const SellMission* mission = GetMission(missionId);
    if (!mission) {
        return completed;
    }
    const auto& requirements = mission->Requirements();
    for (std::size_t k = 0; k < requirements.size(); ++k) {
        const std::int32_t held =
            playerMergeItemsManager->GetTotalMatchingItems(requirements[k].TypeId(), requirements[k].Level());
        // Keyed by the requirement's index, with an entry for unmet ones too; an unknown mission
        // id gives an empty map.
        completed[static_cast<std::int32_t>(k)] = held >= NeededOf(*mission, requirements[k]);
    }
    return completed;
}

void SellMissionManager::RequestCompleteMission(std::int32_t missionId) {
    // Only a mission on offer can be completed: a stale or made-up id does nothing.
    if (!IsOffered(missionId) || !CanCompleteMission(missionId)) {
        return;
    }
    const SellMission& mission = *GetMission(missionId);
    for (const SellMissionRequirement& requirement : mission.Requirements()) {
        playerMergeItemsManager->RemoveItemFromActive(requirement.TypeId(), requirement.Level(),
                                                      requirement.Quantity());
    }
    // Recorded before the next mission is chosen, so that AddNextMission cannot pick this one
    // again and a random mission already counts it: the sixth completion moves to the higher
    // ranges.
    completedMissions.push_back(missionId);
    Engine::Audio::Play(GameSounds::MissionCollected);
    // Frees the place that AddNextMission fills. Later missions move up one and the new one goes
    // last.
    std::erase_if(activeMissions, [&](const SellMission* offered) { return offered->MissionId() == missionId; });
    AddNextMission();
    // The mission has left the offer but stays in allMissions, so its rewards can still be read
    // even if AddNextMission has appended to that list.
    for (const auto& [type, amount] : mission.SellMissionRewards().Rewards) {
        playerResourcesController->IncrementResource(type, amount);
    }
    // Raised last, so listeners find the new offer in place and the reward credited.
    updatedActiveMissionsAction.Raise();
}
