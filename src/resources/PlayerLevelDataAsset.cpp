/*
 * Turns the level entries a designer wrote into a checked table and answers level and XP questions
 * from it. From walks the entries once and sorts them into numbered steps and faults. The lookups
 * read only the steps, so they work the same whether or not some entries were faulty. They depend
 * on two things From keeps: XP strictly rises from step to step, and the step at index i is level
 * i + 2.
 */
#include "resources/PlayerLevelDataAsset.h"

#include <algorithm>

#include "engine/content/Registry.h"

void PlayerLevelData::Describe(Engine::ClassBuilder<PlayerLevelData>& c) {
    c.Field("xp", &PlayerLevelData::xp)
        .Field("rewardResource", &PlayerLevelData::rewardResource)
        .Field("rewardAmount", &PlayerLevelData::rewardAmount);
}

void PlayerLevelDataAsset::Describe(Engine::ClassBuilder<PlayerLevelDataAsset>& c) {
    c.Field("levels", &PlayerLevelDataAsset::levels);
}

namespace {

// Joins the names with ", " for the fault text; the separator is left out while the string is
// still empty, so none leads the list.
std::string KnownResources() {
    std::string known;
    for (const auto& [type, name] : Engine::EnumNames<PlayerResourceType>::Values()) {
        known += (known.empty() ? "" : ", ") + name;
    }
    return known;
}

}  // namespace

PlayerLevelTable PlayerLevelTable::From(const PlayerLevelDataAsset& asset) {
    PlayerLevelTable table;
    const auto& levels = asset.Levels();
    if (levels.empty()) {
        table.faults.push_back({"levels", "the table lists no level, so the player stays at level 1"});
        return table;
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const PlayerLevelData& entry = levels[i];
        const std::string at = "levels[" + std::to_string(i) + "]";
        // Entry 0 is written as level 2, hence i + 2. This number can differ from the one a step
        // gets: with XP 100, 50, 200 the second entry is left out, and the third, level 4 as
        // written, becomes level 3.
        const std::string written = " (level " + std::to_string(i + 2) + " as written)";
        const std::size_t faultsBefore = table.faults.size();
        // The last accepted step sets the bar, so in 100, 50, 70 both 50 and 70 are compared with
        // 100 and fail. Before the first step the bar is 0, which makes 1 the lowest XP that
        // passes.
        const std::int32_t floor = table.steps.empty() ? 0 : table.steps.back().Xp;
        if (entry.XP() <= floor) {
            table.faults.push_back(
                {at + ".xp", "the XP " + std::to_string(entry.XP()) + written + " is not above " +
                                 (table.steps.empty() ? std::string("0, the XP every player starts with at level 1")
                                                      : std::to_string(floor) + ", the XP of level " +
                                                            std::to_string(table.steps.back().Level)) +
                                 ": the table must increase"});
        }
        std::optional<PlayerResourceType> resource;
        for (const auto& [type, name] : Engine::EnumNames<PlayerResourceType>::Values()) {
            if (name == entry.RewardResource()) {
                resource = type;
            }
        }
        if (!resource) {
            table.faults.push_back({at + ".rewardResource", "the reward names the unknown resource '" +
                                                                entry.RewardResource() + "'" + written +
                                                                " (known: " + KnownResources() + ")"});
        }
        if (entry.RewardAmount() < 0) {
            table.faults.push_back(
                {at + ".rewardAmount", "the reward " + std::to_string(entry.RewardAmount()) + written + " is below 0"});
        }
        // An unchanged fault count means this entry passed all three checks, which run
        // independently so that one entry can report several faults. It also proves that resource
        // holds a value, so it can be dereferenced.
        if (table.faults.size() == faultsBefore) {
            table.steps.push_back(PlayerLevelStep{table.TopLevel() + 1, entry.XP(), *resource, entry.RewardAmount()});
        }
    }
    return table;
}

std::int32_t PlayerLevelTable::LevelFor(std::int32_t xp) const {
    // Finds the first step whose XP is above the total; the steps before it are the ones reached.
    // With steps at 100 and 250, a total of 99 gives level 1, 100 gives 2 and 250 gives 3.
    const auto reached =
        std::upper_bound(steps.begin(), steps.end(), xp,
                         [](std::int32_t total, const PlayerLevelStep& step) { return total < step.Xp; });
    return static_cast<std::int32_t>(reached - steps.begin()) + 1;
}

const PlayerLevelStep* PlayerLevelTable::Step(std::int32_t level) const {
    if (level < 2 || level > TopLevel()) {
        return nullptr;
    }
    return &steps[static_cast<std::size_t>(level - 2)];
}

std::int32_t PlayerLevelTable::XPOf(std::int32_t level) const {
    const PlayerLevelStep* step = Step(level);
    return step ? step->Xp : 0;
}

std::optional<std::int32_t> PlayerLevelTable::XPForNext(std::int32_t level) const {
    // Levels below 1 count as level 1, so they get the XP of level 2 instead of none.
    if (const PlayerLevelStep* next = Step(std::max(level, 1) + 1)) {
        return next->Xp;
    }
    return std::nullopt;
}
