/*
 * Checks how a sell mission's requirements become rewards. Each test gives a fresh calculator its
 * multipliers, asks for the rewards of a list built by the helper, and compares the whole reward
 * map, so an extra or absent resource fails too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "missions/SellMissionRewardsCalculator.h"

namespace {

using Multiplier = SellMissionRewardsCalculator::ResourceWeightMultiplier;
using Rewards = SellMissionRewards::RewardMap;

// Each requirement asks for the same item type, so the cases differ only in level and quantity.
std::vector<SellMissionRequirement> Requirements(std::vector<std::pair<int, int>> levelAndQuantity) {
    std::vector<SellMissionRequirement> requirements;
    for (const auto& [level, quantity] : levelAndQuantity) {
        requirements.emplace_back(MergeItemTypeId("leaf"), level, quantity);
    }
    return requirements;
}

TEST(SellMissionRewards, WeightTimesEachMultiplierRoundedHalfToEvenInMultiplierOrder) {
    struct Case {
        std::vector<std::pair<int, int>> Requirements;
        std::vector<Multiplier> Multipliers;
        ::Rewards Rewards;
    };
    // The weight sums level times quantity: 2*1 + 3*2 = 8, so 1.5 gives 12 and 0.25 gives 2. The
    // Gems cases pin halves going to the even number: 2.5 falls to 2, 1.5 rises to 2.
    const std::vector<Case> cases = {
        {{{2, 1}, {3, 2}},
         {{PlayerResourceType::XP, 1.5f}, {PlayerResourceType::Gold, 0.25f}},
         {{PlayerResourceType::XP, 12}, {PlayerResourceType::Gold, 2}}},
        {{{5, 1}}, {{PlayerResourceType::Gems, 0.5f}}, {{PlayerResourceType::Gems, 2}}},
        {{{3, 1}}, {{PlayerResourceType::Gems, 0.5f}}, {{PlayerResourceType::Gems, 2}}},
        {{{0, 4}, {0, 1}},
         {{PlayerResourceType::Gold, 3.0f}, {PlayerResourceType::XP, 2.0f}},
         {{PlayerResourceType::Gold, 0}, {PlayerResourceType::XP, 0}}},
        {{{2, 2}}, {}, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SellMissionRewardsCalculator calculator;
        calculator.SetResourceWeightMultipliers(cases[i].Multipliers);
        EXPECT_EQ(calculator.GetRewardsForMission(Requirements(cases[i].Requirements)).Rewards, cases[i].Rewards)
            << "case " << i;
    }
    EXPECT_EQ(SellMissionRewardsCalculator::GetSellMissionWeighting(Requirements({{2, 1}, {3, 2}})), 8);
}

TEST(SellMissionRewards, AResourceNamedTwiceIsPaidOnceByItsFirstMultiplier) {
    SellMissionRewardsCalculator calculator;
    // The weight is 2, so the first multiplier pays 2; the last would pay 10 and the sum 12.
    calculator.SetResourceWeightMultipliers({{PlayerResourceType::XP, 1.0f}, {PlayerResourceType::XP, 5.0f}});
    EXPECT_EQ(calculator.GetRewardsForMission(Requirements({{2, 1}})).Rewards, (Rewards{{PlayerResourceType::XP, 2}}));
}

}  // namespace
