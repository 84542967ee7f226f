/*
 * Fills a fixed row of slots with the missions on offer and passes a slot's complete request to
 * the manager. UpdateBoardMissions does the filling, both when the panel is shown and when the
 * manager reports a changed offer. A request does not redraw anything here: the new state comes
 * back through updatedActiveMissionsAction.
 */
#include "missions/SellMissionBoardDisplay.h"

#include "data/MergeItemDataAccessor.h"
#include "engine/content/Registry.h"
#include "missions/SellMissionManager.h"

void SellMissionBoardDisplay::Describe(Engine::ClassBuilder<SellMissionBoardDisplay>& c) {
    c.Field("sellMissionManager", &SellMissionBoardDisplay::sellMissionManager)
        .Required()
        .Field("sellMissionElements", &SellMissionBoardDisplay::sellMissionElements)
        .Field("panelObject", &SellMissionBoardDisplay::panelObject)
        .Operation("Open", &SellMissionBoardDisplay::Open)
        .Operation("Close", &SellMissionBoardDisplay::Close);
}

void SellMissionBoardDisplay::OnCreated() {
    elementSubscriptions.clear();
    for (const Engine::Ref<SellMissionElement>& element : sellMissionElements) {
        if (SellMissionElement* live = element.Get()) {
            elementSubscriptions.push_back(live->completeOptionSelectedAction.Subscribe(
                Engine::WeakCallback(this, &SellMissionBoardDisplay::OnCompleteOptionSelected)));
        }
    }
    updatedSubscription = sellMissionManager->updatedActiveMissionsAction.Subscribe(
        Engine::WeakCallback(this, &SellMissionBoardDisplay::OnUpdatedActiveMissions));
}

void SellMissionBoardDisplay::Display(bool display) {
    Panel()->SetShown(display);
    // Board items may have changed while the panel was closed, and no handler here follows them,
    // so showing always refills the slots.
    if (display) {
        UpdateBoardMissions();
    }
}

bool SellMissionBoardDisplay::IsShown() const { return Panel()->IsShownSelf(); }

// Runs whether or not the panel is shown.
void SellMissionBoardDisplay::OnUpdatedActiveMissions() { UpdateBoardMissions(); }

void SellMissionBoardDisplay::OnCompleteOptionSelected(SellMissionElement* element) {
    if (element) {
        sellMissionManager->RequestCompleteMission(element->MissionId());
    }
}

SellMissionRequirementDisplayInfo SellMissionBoardDisplay::ConvertRequirementToDisplayInfo(
    const SellMissionRequirement& requirement, bool isCompleted) {
    const MergeItemVariantData& level = MergeItemDataAccessor::GetVariantData(requirement.TypeId(), requirement.Level());
    return SellMissionRequirementDisplayInfo(level.Sprite(), level.DisplayAngle(), requirement.Quantity(), isCompleted);
}

void SellMissionBoardDisplay::UpdateBoardMissions() {
    const SellMissionManager* manager = sellMissionManager.Get();
    const auto& offered = manager->ActiveMissions();
    // Walks the slots, not the missions: with three slots and two missions the third slot is
    // hidden, and missions beyond the last slot are not shown.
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
            // The answers are keyed by the requirement's position in the mission; a position
            // without an answer counts as not met.
            const auto answer = met.find(static_cast<std::int32_t>(k));
            records.push_back(
                ConvertRequirementToDisplayInfo(mission.Requirements()[k], answer != met.end() && answer->second));
        }
        const bool canComplete = manager->CanCompleteMission(mission.MissionId());
        // The slot gets its contents before it is shown, so it does not appear with an earlier
        // mission's data.
        slot->UpdateDisplay(mission.MissionId(),
                            SellMissionDisplayInfo(mission.MissionId(), canComplete, std::move(records),
                                                   mission.SellMissionRewards()));
        slot->Display(true);
    }
}
