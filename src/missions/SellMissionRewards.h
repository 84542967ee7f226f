#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "data/PlayerResourceType.h"

/// What a mission pays: an amount per resource, enumerated in the order the entries were added
/// (the order of the calculator's multipliers).
class SellMissionRewards {
public:
    using RewardMap = std::vector<std::pair<PlayerResourceType, std::int32_t>>;

    SellMissionRewards() = default;
    explicit SellMissionRewards(RewardMap rewards) : Rewards(std::move(rewards)) {}

    RewardMap Rewards;

    /// The amount paid in this resource, or none when the reward does not name it.
    std::optional<std::int32_t> Find(PlayerResourceType type) const {
        for (const auto& [resource, amount] : Rewards) {
            if (resource == type) {
                return amount;
            }
        }
        return std::nullopt;
    }
};
