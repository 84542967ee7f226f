#pragma once

#include <cstdint>
#include <vector>

#include "data/PlayerResourceType.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "missions/SellMissionRequirement.h"
#include "missions/SellMissionRewards.h"

/// A mission's reward from its requirements: the weight (the sum of level x quantity, levels
/// from 0) times one multiplier per resource, rounded half to even, in the multipliers' order.
///
/// When created it drops a second multiplier of a resource already listed (the first is kept),
/// logging an error naming the object and the entry.
class SellMissionRewardsCalculator : public Engine::Component {
public:
    struct ResourceWeightMultiplier {
        PlayerResourceType resourceType = PlayerResourceType::XP;
        float multiplier = 0.0f;

        static void Describe(Engine::ClassBuilder<ResourceWeightMultiplier>& c);
    };

    SellMissionRewards GetRewardsForMission(const std::vector<SellMissionRequirement>& sellMissionRequirements) const;
    static std::int32_t GetSellMissionWeighting(const std::vector<SellMissionRequirement>& sellMissionRequirements);

    const std::vector<ResourceWeightMultiplier>& ResourceWeightMultipliers() const { return resourceWeightMultipliers; }
    void SetResourceWeightMultipliers(std::vector<ResourceWeightMultiplier> multipliers) {
        resourceWeightMultipliers = std::move(multipliers);
    }

    static void Describe(Engine::ClassBuilder<SellMissionRewardsCalculator>& c);

protected:
    void OnCreated() override;

private:
    std::vector<ResourceWeightMultiplier> resourceWeightMultipliers;
};
