#pragma once

#include <cstdint>
#include <vector>

#include "missions/SellMissionRequirement.h"
#include "missions/SellMissionRewards.h"

/// A sell mission: its id (its position in the mission manager's list of all missions), what it
/// asks for, and its reward, computed once when the mission is made. Never changes afterwards.
class SellMission {
public:
    SellMission(std::int32_t missionId, std::vector<SellMissionRequirement> requirements,
                ::SellMissionRewards sellMissionRewards)
        : missionId(missionId), requirements(std::move(requirements)), rewards(std::move(sellMissionRewards)) {}

    std::int32_t MissionId() const { return missionId; }
    const std::vector<SellMissionRequirement>& Requirements() const { return requirements; }
    const ::SellMissionRewards& SellMissionRewards() const { return rewards; }

private:
    std::int32_t missionId;
    std::vector<SellMissionRequirement> requirements;
    ::SellMissionRewards rewards;
};
