#include "missions/SellMissionBoardDisplay.h"

#include "data/MergeItemDataAccessor.h"
#include "engine/content/Registry.h"
#include "missions/SellMissionManager.h"

void SellMissionBoardDisplay::Describe(Engine::ClassBuilder<SellMissionBoardDisplay>& c) {
    c.Field("sellMissionManager", &SellMissionBoardDisplay::sellMissionManager)
        .Field("sellMissionElements", &SellMissionBoardDisplay::sellMissionElements)
        .Field("panelObject", &SellMissionBoardDisplay::panelObject)
        .Operation("Open", &SellMissionBoardDisplay::Open)
        .Operation("Close", &SellMissionBoardDisplay::Close);
}

void SellMissionBoardDisplay::OnCreated() {
    elementListeners.clear();
    for (const Engine::Ref<SellMissionElement>& element : sellMissionElements) {
        if (SellMissionElement* live = element.Get()) {
            elementListeners.push_back(live->completeOptionSelectedAction.Add(
                Engine::WeakCallback(this, &SellMissionBoardDisplay::OnCompleteOptionSelected)));
        } else {
            elementListeners.push_back(0);
        }
    }
    if (SellMissionManager* manager = sellMissionManager.Get()) {
        updatedListener = manager->updatedActiveMissionsAction.Add(
            Engine::WeakCallback(this, &SellMissionBoardDisplay::OnUpdatedActiveMissions));
    }
}

void SellMissionBoardDisplay::OnDestroyed() {
    for (std::size_t i = 0; i < sellMissionElements.size() && i < elementListeners.size(); ++i) {
        if (SellMissionElement* live = sellMissionElements[i].Get()) {
            live->completeOptionSelectedAction.Remove(elementListeners[i]);
        }
    }
    if (SellMissionManager* manager = sellMissionManager.Get()) {
        manager->updatedActiveMissionsAction.Remove(updatedListener);
    }
}

void SellMissionBoardDisplay::Display(bool display) {
    Panel()->SetShown(display);
    if (display) {
        UpdateBoardMissions();
    }
}

bool SellMissionBoardDisplay::IsShown() const { return Panel()->IsShownSelf(); }

void SellMissionBoardDisplay::OnUpdatedActiveMissions() { UpdateBoardMissions(); }

void SellMissionBoardDisplay::OnCompleteOptionSelected(SellMissionElement* element) {
    if (SellMissionManager* manager = sellMissionManager.Get(); manager && element) {
        manager->RequestCompleteMission(element->MissionId());
    }
}

SellMissionRequirementDisplayInfo SellMissionBoardDisplay::ConvertRequirementToDisplayInfo(
    const SellMissionRequirement& requirement, bool isCompleted) {
    const MergeItemVariantData& level = MergeItemDataAccessor::GetVariantData(requirement.TypeId(), requirement.Level());
    return SellMissionRequirementDisplayInfo(level.Sprite(), level.DisplayAngle(), requirement.Quantity(), isCompleted);
}

void SellMissionBoardDisplay::UpdateBoardMissions() {
    const SellMissionManager* manager = sellMissionManager.Get();
    if (!manager) {
        return;
    }
    const auto& offered = manager->ActiveMissions();
    for (std::size_t i = 0; i < sellMissionElements.size(); ++i) {
        SellMissionElement* slot = sellMissionElements[i].Get();
        if (!slot) {
            continue;
        }
        if (i >= offered.size()) {
            slot->Display(false);
            continue;
        }
        const SellMission& mission = *offered[i];
        const std::map<std::int32_t, bool> met = manager->GetRequirementsCompletedForMission(mission.MissionId());
        std::vector<SellMissionRequirementDisplayInfo> records;
        records.reserve(mission.Requirements().size());
        for (std::size_t k = 0; k < mission.Requirements().size(); ++k) {
            const auto answer = met.find(static_cast<std::int32_t>(k));
            records.push_back(
                ConvertRequirementToDisplayInfo(mission.Requirements()[k], answer != met.end() && answer->second));
        }
        const bool canComplete = manager->CanCompleteMission(mission.MissionId());
        slot->UpdateDisplay(mission.MissionId(),
                            SellMissionDisplayInfo(mission.MissionId(), canComplete, std::move(records),
                                                   mission.SellMissionRewards()));
        slot->Display(true);
    }
}
