#pragma once

#include <memory>
#include <vector>

#include "merge/PlayerMergeItemsManager.h"
#include "missions/SellMissionDataAsset.h"
#include "missions/SellMissionManager.h"
#include "missions/SellMissionRewardsCalculator.h"
#include "resources/PlayerResourcesController.h"

/// Sets the scene-set fields of the mission classes, as a scene file would.
struct MissionsTestAccess {
    static std::shared_ptr<SellMissionDataAsset> Asset(std::vector<SellMissionData> missions,
                                                       const std::string& path = "missions/Test") {
        auto asset = std::make_shared<SellMissionDataAsset>();
        asset->sellMissionDatas = std::move(missions);
        asset->SetPath(path);
        return asset;
    }
    static void SetManager(SellMissionManager& manager, std::shared_ptr<SellMissionDataAsset> asset, int atOneTime,
                           PlayerMergeItemsManager* registry, SellMissionRewardsCalculator* calculator,
                           PlayerResourcesController* resources) {
        manager.sellMissionDataAsset = std::move(asset);
        manager.activeMissionsAtOneTime = atOneTime;
        manager.playerMergeItemsManager.Reset(registry);
        manager.sellMissionRewardsCalculator.Reset(calculator);
        manager.playerResourcesController.Reset(resources);
    }
    static std::vector<std::int32_t>& Completed(SellMissionManager& manager) { return manager.completedMissions; }
};
