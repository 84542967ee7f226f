#include "missions/SellMissionBoardDisplay.h"

#include "Zelk/UI/BackOrder.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/content/Registry.h"
#include "missions/MissionRewardFlights.h"
#include "missions/SellMissionManager.h"

void SellMissionBoardDisplay::Describe(Engine::ClassBuilder<SellMissionBoardDisplay>& c) {
    c.Field("sellMissionManager", &SellMissionBoardDisplay::sellMissionManager)
        .Required()
        .Field("sellMissionElements", &SellMissionBoardDisplay::sellMissionElements)
        .Field("panelObject", &SellMissionBoardDisplay::panelObject)
        .Field("transitionPlayer", &SellMissionBoardDisplay::transitionPlayer)
        .Field("openClip", &SellMissionBoardDisplay::openClip)
        .Field("closeClip", &SellMissionBoardDisplay::closeClip)
        .Field("panelGroup", &SellMissionBoardDisplay::panelGroup)
        .Field("rewardFlights", &SellMissionBoardDisplay::rewardFlights)
        .Operation("Open", &SellMissionBoardDisplay::Open)
        .Operation("Close", &SellMissionBoardDisplay::Close)
        .Operation("OnOutsideTapped", &SellMissionBoardDisplay::OnOutsideTapped);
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
    backButton = Zelk::UI::JoinBackButton(
        *this, Zelk::UI::BackOrder::MissionBoard, [this] { return IsShown(); }, [this] { Close(); });
}

void SellMissionBoardDisplay::Display(bool display) {
    Engine::SceneObject* panel = Panel();
    if (display) {
        const bool opening = !panel->IsShownSelf() || closing;
        closing = false;
        if (Engine::CanvasGroup* group = panelGroup.Get()) {
            group->SetBlocksPointer(true);
        }
        panel->SetShown(true);
        UpdateBoardMissions();
        if (opening) {
            Play(openClip);
        }
        return;
    }
    ClearHighlights();
    if (!panel->IsShownSelf() || closing) {
        return;
    }
    if (!transitionPlayer.Get() || !closeClip) {
        panel->SetShown(false);
        return;
    }
    closing = true;
    if (Engine::CanvasGroup* group = panelGroup.Get()) {
        group->SetBlocksPointer(false);
    }
    Play(closeClip);
}

void SellMissionBoardDisplay::OpenAt(std::int32_t missionId) {
    if (!IsShown()) {
        Display(true);
    }
    for (const Engine::Ref<SellMissionElement>& reference : sellMissionElements) {
        if (SellMissionElement* slot = reference.Get()) {
            slot->SetHighlighted(slot->Owner().IsShownSelf() && slot->MissionId() == missionId);
        }
    }
}

void SellMissionBoardDisplay::Play(const std::shared_ptr<Engine::AnimationClip>& clip) {
    Engine::AnimationPlayer* player = transitionPlayer.Get();
    if (!player || !clip) {
        return;
    }
    player->Stop();
    player->Play(clip);
    player->Sample();
}

void SellMissionBoardDisplay::OnEveryFrame() {
    if (!closing) {
        return;
    }
    const Engine::AnimationPlayer* player = transitionPlayer.Get();
    if (!player || !player->IsPlaying() || player->CurrentClip() != closeClip) {
        FinishClosing();
    }
}

void SellMissionBoardDisplay::FinishClosing() {
    closing = false;
    Panel()->SetShown(false);
}

void SellMissionBoardDisplay::ClearHighlights() {
    for (const Engine::Ref<SellMissionElement>& reference : sellMissionElements) {
        if (SellMissionElement* slot = reference.Get()) {
            slot->SetHighlighted(false);
        }
    }
}

bool SellMissionBoardDisplay::IsShown() const { return Panel()->IsShownSelf() && !closing; }

void SellMissionBoardDisplay::OnUpdatedActiveMissions() { UpdateBoardMissions(); }

void SellMissionBoardDisplay::OnCompleteOptionSelected(SellMissionElement* element) {
    if (!element) {
        return;
    }
    SellMissionManager& manager = *sellMissionManager;
    const std::int32_t id = element->MissionId();
    const SellMission* mission = manager.OfferedMission(id);
    MissionRewardFlights* flights = rewardFlights.Get();
    // The pills hold the reward back before it is paid, so their numbers wait for the icons.
    if (flights && mission && manager.CanCompleteMission(id)) {
        flights->Prepare(mission->SellMissionRewards());
    }
    const std::size_t before = manager.CompletedMissions().size();
    try {
        manager.RequestCompleteMission(id);
    } catch (...) {
        if (flights) {
            flights->Cancel();
        }
        throw;
    }
    const bool completed = manager.CompletedMissions().size() > before;
    if (flights) {
        if (completed) {
            flights->Launch(*element);
        } else {
            flights->Cancel();
        }
    }
    if (completed) {
        element->PlayCompletion();
    }
}

SellMissionRequirementDisplayInfo SellMissionBoardDisplay::ConvertRequirementToDisplayInfo(
    const SellMissionRequirement& requirement, bool isCompleted) {
    const MergeItemVariantData& level = MergeItemDataAccessor::GetVariantData(requirement.TypeId(), requirement.Level());
    return SellMissionRequirementDisplayInfo(level.Sprite(), level.DisplayAngle(), requirement.Quantity(), isCompleted);
}

void SellMissionBoardDisplay::UpdateBoardMissions() {
    // The orders move between slots: a highlight would point at another order.
    ClearHighlights();
    const SellMissionManager* manager = sellMissionManager.Get();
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
