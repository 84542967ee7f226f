/*
 * Computes what a mission pays: its requirements are reduced to one integer weight, which each
 * resource's multiplier turns into a rounded amount. The multipliers are shared by all missions
 * and their order sets the order of the rewards. Repeated resources are dropped at creation and
 * skipped again during calculation, so a reward names each resource once.
 */
#include "missions/SellMissionRewardsCalculator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"

namespace {

/// A float amount as a 32-bit total: out-of-range values stop at the limits (a plain cast would be
/// undefined), and a multiplier that is not a number pays nothing.
std::int32_t ToAmount(float amount) {
    if (std::isnan(amount)) {
        return 0;
    }
    // The lowest 32-bit value is exact as a float, but the highest would round up to 2^31, which
    // no longer fits, so the upper limit is written out.
    constexpr float Low = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    constexpr float High = 2147483520.0f;  // the largest float below 2^31
    return static_cast<std::int32_t>(std::clamp(amount, Low, High));
}

}  // namespace

void SellMissionRewardsCalculator::ResourceWeightMultiplier::Describe(
    Engine::ClassBuilder<ResourceWeightMultiplier>& c) {
    c.Field("resourceType", &ResourceWeightMultiplier::resourceType)
        .Field("multiplier", &ResourceWeightMultiplier::multiplier);
}

void SellMissionRewardsCalculator::Describe(Engine::ClassBuilder<SellMissionRewardsCalculator>& c) {
    c.Field("resourceWeightMultipliers", &SellMissionRewardsCalculator::resourceWeightMultipliers);
}

void SellMissionRewardsCalculator::OnCreated() {
    // Entries are compared only with those already kept, which preserves the order and lets the
    // first of each resource win.
    std::vector<ResourceWeightMultiplier> kept;
    for (std::size_t i = 0; i < resourceWeightMultipliers.size(); ++i) {
        const ResourceWeightMultiplier& entry = resourceWeightMultipliers[i];
        bool seen = false;
        for (const ResourceWeightMultiplier& earlier : kept) {
            seen = seen || earlier.resourceType == entry.resourceType;
        }
        if (seen) {
            Engine::Log::Error("SellMissionRewardsCalculator on '" + Owner().Path() + "': resourceWeightMultipliers[" +
                               std::to_string(i) + "] names " + PlayerResourceTypeName(entry.resourceType) +
                               " again; the first multiplier of it is kept");
            continue;
        }
        kept.push_back(entry);
    }
    resourceWeightMultipliers = std::move(kept);
}

std::int32_t SellMissionRewardsCalculator::GetSellMissionWeighting(
    const std::vector<SellMissionRequirement>& sellMissionRequirements) {
    // 32-bit arithmetic that wraps rather than overflowing.
    std::uint32_t weight = 0;
    for (const SellMissionRequirement& requirement : sellMissionRequirements) {
        // Level 2 times quantity 3 adds 6, while a level 0 requirement adds nothing whatever its
        // quantity.
        weight += static_cast<std::uint32_t>(requirement.Level()) * static_cast<std::uint32_t>(requirement.Quantity());
    }
    return static_cast<std::int32_t>(weight);
}

SellMissionRewards SellMissionRewardsCalculator::GetRewardsForMission(
    const std::vector<SellMissionRequirement>& sellMissionRequirements) const {
    const std::int32_t weight = GetSellMissionWeighting(sellMissionRequirements);
    SellMissionRewards::RewardMap rewards;
    for (const ResourceWeightMultiplier& entry : resourceWeightMultipliers) {
        // Needed besides the check at creation, because SetResourceWeightMultipliers replaces the
        // list without looking for repeats.
        bool listed = false;
        for (const auto& [type, amount] : rewards) {
            listed = listed || type == entry.resourceType;
        }
        if (listed) {
            continue;
        }
        // In the default rounding mode ties go to the even number: with a multiplier of 0.5,
        // weight 5 gives 2.5 and pays 2, while weight 7 gives 3.5 and pays 4.
        const float amount = std::nearbyint(entry.multiplier * static_cast<float>(weight));
        rewards.emplace_back(entry.resourceType, ToAmount(amount));
    }
    return SellMissionRewards(std::move(rewards));
}
