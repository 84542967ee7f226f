#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Zelk/Save/SerializableDateTime.h"
#include "Zelk/Serialization/ReflectionJsonFwd.h"

// The player's progress as the saved game holds it: plain records that the framework's reflection
// JSON serializer writes member by member, in the order described. Types and resources are kept by
// their content names, so a save reads the same whatever order the catalogue loads in.

/// One merge item on the board: its type id, 0-based level, tile and lock.
struct SavedItem {
    std::string type;
    std::int32_t level = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool locked = false;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedItem>& c);
};

/// The board's size (checked against the scene's) and its items, oldest first: the registry's
/// order, which decides which items a mission takes.
struct SavedBoard {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<SavedItem> items;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedBoard>& c);
};

/// A counter that refills with play time (the energy, a chest's stock): the seconds it still needs
/// to be full, from which its count follows.
struct SavedCounter {
    float timeToFull = 0.0f;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedCounter>& c);
};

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

/// One resource total.
struct SavedResource {
    std::string resource;
    std::int32_t value = 0;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedResource>& c);
};

/// The whole saved game.
struct PlayerProgress {
    /// The layout of this record; a save of a later layout is not read.
    static constexpr std::int32_t CurrentVersion = 1;

    std::int32_t version = CurrentVersion;
    /// When it was saved, in universal time, to whole seconds: time away is counted from here.
    Zelk::Save::SerializableDateTime savedAt;
    /// The shared random generator restarts from this seed: the generator is reseeded with it
    /// when the save is taken, so the restored game draws what the saved one would have.
    std::uint32_t randomSeed = 0;
    SavedBoard board;
    std::vector<SavedResource> resources;
    SavedCounter energy;
    /// One per chest, in the chest manager's order.
    std::vector<SavedCounter> chests;
    SavedMissions missions;

    /// The members a save must have; a record read without one of them is cut short.
    static const std::vector<std::string>& RequiredMembers();

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<PlayerProgress>& c);
};
