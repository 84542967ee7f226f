/*
 * Holds an authored mission as a plain list of requirements, readable through a const reference,
 * and a record pairing such a mission with a reward map.
 */
#pragma once

#include <vector>

#include "engine/core/ClassRegistry.h"
#include "missions/SellMissionRequirement.h"
#include "missions/SellMissionRewards.h"

/// One authored mission.
class SellMissionData {
public:
    SellMissionData() = default;
    // Explicit, so a bare list of requirements does not turn into a mission unnoticed.
    explicit SellMissionData(std::vector<SellMissionRequirement> requirements) : requirements(std::move(requirements)) {}

    const std::vector<SellMissionRequirement>& Requirements() const { return requirements; }

    static void Describe(Engine::ClassBuilder<SellMissionData>& c);

private:
    std::vector<SellMissionRequirement> requirements;
};

/// A completed mission with what it paid (no part of the game makes one).
class SellMissionCompleteInfo {
public:
    // Takes both by value and moves them in, so the record owns its data.
    SellMissionCompleteInfo(SellMissionData missionData, SellMissionRewards::RewardMap rewards)
        : MissionData(std::move(missionData)), Rewards(std::move(rewards)) {}

    SellMissionData MissionData;
    SellMissionRewards::RewardMap Rewards;
};
