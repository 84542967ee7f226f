/*
 * Builds a mission asset and wires the mission components by writing their fields directly, so
 * that a test can set up a manager, its slots and the board display without loading a scene. The
 * asset goes into the manager; reward and requirement elements go into a collect option and a
 * slot, and the slots into the display. Nothing is validated here, and list fields are appended
 * to, so wire each component once.
 */
#pragma once

#include <memory>
#include <vector>

#include "merge/PlayerMergeItemsManager.h"
#include "missions/SellMissionBoardDisplay.h"
#include "missions/SellMissionElements.h"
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
        // The path has a use beyond loading: the manager's error about a bad entry quotes it.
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
    static void SetReward(SellMissionRewardElement& element, PlayerResourceType type, Engine::TextLabel* label) {
        element.resourceType = type;
        element.textValue.Reset(label);
    }
    static void SetCollect(SellMissionCollectElement& collect, std::vector<SellMissionRewardElement*> rewards,
                           Engine::SceneObject* blocker) {
        for (SellMissionRewardElement* reward : rewards) {
            // Appends without clearing: a second call on the same collect would keep the earlier
            // rewards in front of the new ones.
            collect.sellMissionRewardElements.emplace_back(reward);
        }
        collect.overlayBlocker.Reset(blocker);
    }
    static void SetRequirement(SellMissionRequirementElement& element, Engine::TextLabel* quantity, Engine::Image* image,
                               Engine::SceneObject* frame, Engine::SceneObject* tick) {
        element.textQuantity.Reset(quantity);
        element.imageItem.Reset(image);
        element.parentRectTransform.Reset(frame);
        element.completeObject.Reset(tick);
    }
    static void SetSlot(SellMissionElement& slot, std::vector<SellMissionRequirementElement*> requirements,
                        SellMissionCollectElement* collect) {
        for (SellMissionRequirementElement* requirement : requirements) {
            // List position carries meaning: the element at index 0 shows the mission's first
            // requirement, index 1 the second.
            slot.sellMissionRequirementElements.emplace_back(requirement);
        }
        slot.sellMissionCollectElement.Reset(collect);
    }
    static void SetDisplay(SellMissionBoardDisplay& display, SellMissionManager* manager,
                           std::vector<SellMissionElement*> slots, Engine::SceneObject* panel) {
        display.sellMissionManager.Reset(manager);
        for (SellMissionElement* slot : slots) {
            // Slots are filled in this order, so the first one gets the first mission on offer.
            display.sellMissionElements.emplace_back(slot);
        }
        display.panelObject.Reset(panel);
    }
    // Hands out the manager's own list, not a copy: writing to it runs no manager code, so the
    // offer stays as it was and no update is raised.
    static std::vector<std::int32_t>& Completed(SellMissionManager& manager) { return manager.completedMissions; }
};
