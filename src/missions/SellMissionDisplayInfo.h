/*
 * Plain records that carry the contents of a mission slot to the elements that draw them. They
 * take sprites, lists and rewards by value and move them in, and hold no link back to the mission,
 * so a change on the board shows only once new records are built and displayed.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/Sprite.h"
#include "missions/SellMissionRewards.h"

/// What one requirement element shows: the picture of the required level, turned, the quantity
/// and whether the board already satisfies it.
class SellMissionRequirementDisplayInfo {
public:
    SellMissionRequirementDisplayInfo(std::shared_ptr<Engine::Sprite> sprite, float spriteRotation,
                                      std::int32_t quantity, bool hasCompletedRequirement)
        : Sprite(std::move(sprite)),
          SpriteRotation(spriteRotation),
          Quantity(quantity),
          HasCompletedRequirement(hasCompletedRequirement) {}

    std::shared_ptr<Engine::Sprite> Sprite;
    /// Degrees.
    float SpriteRotation;
    std::int32_t Quantity;
    bool HasCompletedRequirement;
};

/// What one mission slot shows.
class SellMissionDisplayInfo {
public:
    // The leading :: is needed because the plain name SellMissionRewards means the member inside
    // this class.
    SellMissionDisplayInfo(std::int32_t missionId, bool canCompleteMission,
                           std::vector<SellMissionRequirementDisplayInfo> requirementDisplayInfos,
                           ::SellMissionRewards sellMissionRewards)
        : MissionId(missionId),
          CanCompleteMission(canCompleteMission),
          RequirementDisplayInfos(std::move(requirementDisplayInfos)),
          SellMissionRewards(std::move(sellMissionRewards)) {}

    std::int32_t MissionId;
    bool CanCompleteMission;
    // Order matters: the slot gives record j to its requirement element j.
    std::vector<SellMissionRequirementDisplayInfo> RequirementDisplayInfos;
    ::SellMissionRewards SellMissionRewards;
};
