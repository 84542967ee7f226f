#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/PlayerResourceType.h"
#include "engine/content/Asset.h"
#include "engine/core/ClassRegistry.h"

/// One level of the player's level table as the designer writes it: the XP total at which the
/// level is reached and what reaching it pays.
class PlayerLevelData {
public:
    PlayerLevelData() = default;
    PlayerLevelData(std::int32_t xp, std::string rewardResource, std::int32_t rewardAmount)
        : xp(xp), rewardResource(std::move(rewardResource)), rewardAmount(rewardAmount) {}

    std::int32_t XP() const { return xp; }
    /// A resource's name ("Gems"); a text rather than the enumeration, so that an unknown name
    /// leaves out its level instead of the whole table.
    const std::string& RewardResource() const { return rewardResource; }
    std::int32_t RewardAmount() const { return rewardAmount; }

    static void Describe(Engine::ClassBuilder<PlayerLevelData>& c);

private:
    std::int32_t xp = 0;
    std::string rewardResource = "Gems";
    std::int32_t rewardAmount = 0;
};

/// The player's levels: `levels[0]` is level 2, `levels[1]` level 3 and so on; every player starts
/// at level 1 with 0 XP. The XP of each level is above the one before it.
class PlayerLevelDataAsset : public Engine::Asset {
public:
    PlayerLevelDataAsset() = default;
    explicit PlayerLevelDataAsset(std::vector<PlayerLevelData> levels) : levels(std::move(levels)) {}

    const std::vector<PlayerLevelData>& Levels() const { return levels; }

    static void Describe(Engine::ClassBuilder<PlayerLevelDataAsset>& c);

private:
    std::vector<PlayerLevelData> levels;
};

/// A level of the table that passed its checks.
struct PlayerLevelStep {
    std::int32_t Level = 2;
    /// The XP total at which it is reached.
    std::int32_t Xp = 0;
    PlayerResourceType RewardResource = PlayerResourceType::Gems;
    std::int32_t RewardAmount = 0;
};

/// A fault of one entry (or of the whole table) of a level asset.
struct PlayerLevelFault {
    std::string Field;  ///< "levels[2].xp", or "levels" for the whole table
    std::string What;
};

/// The level table as the game plays it: the asset's entries that passed their checks, in order,
/// numbered from level 2 on, and what was wrong with the others. A bad entry is left out and the
/// entries after it are compared with the last good one.
class PlayerLevelTable {
public:
    PlayerLevelTable() = default;
    /// Checks every entry of the asset.
    static PlayerLevelTable From(const PlayerLevelDataAsset& asset);

    const std::vector<PlayerLevelStep>& Steps() const { return steps; }
    const std::vector<PlayerLevelFault>& Faults() const { return faults; }

    /// The level an XP total gives: 1 below the first step's XP, else the highest step reached.
    std::int32_t LevelFor(std::int32_t xp) const;
    /// The highest level of the table (1 without steps).
    std::int32_t TopLevel() const { return static_cast<std::int32_t>(steps.size()) + 1; }
    /// The step that reaches `level` (2 up to TopLevel()), or none.
    const PlayerLevelStep* Step(std::int32_t level) const;
    /// The XP total at which `level` starts (0 for level 1 and below).
    std::int32_t XPOf(std::int32_t level) const;
    /// The XP total of the level after `level`, or none at the top.
    std::optional<std::int32_t> XPForNext(std::int32_t level) const;

private:
    std::vector<PlayerLevelStep> steps;
    std::vector<PlayerLevelFault> faults;
};
