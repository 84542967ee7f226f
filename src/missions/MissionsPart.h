#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Zelk/Serialization/ReflectionJsonFwd.h"
#include "progress/GameParts.h"

// The sell missions as the game's parts see them (GameParts): the save's "missions", the state
// dump's "missions" and "missionBoard", and `validate`'s checks of the authored missions and of the
// rewards' resources.

struct SavedRequirement {
    std::string type;
    std::int32_t level = 0;
    std::int32_t quantity = 1;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedRequirement>& c);
};

/// One resource of a reward, in the reward's order.
struct SavedReward {
    std::string resource;
    std::int32_t amount = 0;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedReward>& c);
};

/// A mission as it was made (random missions cannot be made again), with the reward it promised.
struct SavedMission {
    std::int32_t id = 0;
    std::vector<SavedRequirement> requirements;
    std::vector<SavedReward> rewards;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedMission>& c);
};

/// Every mission made so far (an id is a position in `all`), those on offer in display order,
/// and those completed in the order they were.
struct SavedMissions {
    std::vector<SavedMission> all;
    std::vector<std::int32_t> offered;
    std::vector<std::int32_t> completed;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedMissions>& c);
};

GamePart MissionsPart();
