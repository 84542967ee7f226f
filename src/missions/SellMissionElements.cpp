/*
 * Turns display records into what a mission slot shows. SellMissionElement::UpdateDisplay hands
 * each requirement record to the element at the same index and the rewards to the collect element,
 * which matches them by resource instead. Presses travel the other way, as a callback carrying the
 * slot itself. Optional scene references are tested before use, while the required text labels and
 * collect element are used directly.
 */
#include "missions/SellMissionElements.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "merge/MergeItemDisplayHelper.h"

void SellMissionRewardElement::Describe(Engine::ClassBuilder<SellMissionRewardElement>& c) {
    c.Field("resourceType", &SellMissionRewardElement::resourceType)
        .Field("textValue", &SellMissionRewardElement::textValue)
        .Required();
}

void SellMissionRewardElement::SetValue(const std::string& value) { textValue->SetText(value); }

void SellMissionCollectElement::Describe(Engine::ClassBuilder<SellMissionCollectElement>& c) {
    c.Field("sellMissionRewardElements", &SellMissionCollectElement::sellMissionRewardElements)
        .Field("overlayBlocker", &SellMissionCollectElement::overlayBlocker);
}

void SellMissionCollectElement::SetDisplayOptions(bool canCollect, const SellMissionRewards& sellMissionRewards) {
    if (Engine::SceneObject* blocker = overlayBlocker.Get()) {
        blocker->SetShown(!canCollect);
    }
    // The reward list drives the loop, so amounts are matched by resource and the order of the
    // scene's elements need not follow that of the rewards.
    for (const auto& [type, amount] : sellMissionRewards.Rewards) {
        SellMissionRewardElement* element = nullptr;
        // Empty references are passed over, and the search ends at the first match, so a second
        // element of the same resource is not written.
        for (const Engine::Ref<SellMissionRewardElement>& candidate : sellMissionRewardElements) {
            if (candidate.Get() && candidate->ResourceType() == type) {
                element = candidate.Get();
                break;
            }
        }
        if (!element) {
            Engine::Log::Error("SellMissionCollectElement on '" + Owner().Path() + "': no reward element shows " +
                               PlayerResourceTypeName(type) + "; that reward is not shown");
            continue;
        }
        element->SetValue(std::to_string(amount));
    }
}

void SellMissionRequirementElement::Describe(Engine::ClassBuilder<SellMissionRequirementElement>& c) {
    c.Field("textQuantity", &SellMissionRequirementElement::textQuantity)
        .Required()
        .Field("imageItem", &SellMissionRequirementElement::imageItem)
        .Required()
        .Field("parentRectTransform", &SellMissionRequirementElement::parentRectTransform)
        .Field("completeObject", &SellMissionRequirementElement::completeObject);
}

void SellMissionRequirementElement::Display(const SellMissionRequirementDisplayInfo& displayInfo) {
    MergeItemDisplayHelper::PrepareDisplayedSprite(parentRectTransform.Get(), imageItem.Get(), displayInfo.Sprite,
                                                   displayInfo.SpriteRotation);
    // A quantity of 3 reads "X3".
    textQuantity->SetText("X" + std::to_string(displayInfo.Quantity));
    // Slots are reused between missions, so an element hidden for a shorter mission has to be
    // shown again here.
    Owner().SetShown(true);
    if (Engine::SceneObject* tick = completeObject.Get()) {
        // Set both ways, so that a tick left from the previous mission goes away.
        tick->SetShown(displayInfo.HasCompletedRequirement);
    }
}

void SellMissionRequirementElement::Hide() { Owner().SetShown(false); }

void SellMissionElement::Describe(Engine::ClassBuilder<SellMissionElement>& c) {
    c.Field("sellMissionRequirementElements", &SellMissionElement::sellMissionRequirementElements)
        .Field("sellMissionCollectElement", &SellMissionElement::sellMissionCollectElement)
        .Required()
        .Operation("OnCompleteOptionPressed", &SellMissionElement::OnCompleteOptionPressed);
}

void SellMissionElement::UpdateDisplay(std::int32_t id, const SellMissionDisplayInfo& displayInfo) {
    // Kept because a press passes on only the element; a listener reads MissionId() to learn which
    // mission was meant.
    missionId = id;
    const auto& records = displayInfo.RequirementDisplayInfos;
    // Goes through the elements rather than the records, so leftovers are hidden: with three
    // elements and one record, element 0 displays and elements 1 and 2 hide. Records beyond the
    // last element are not shown.
    for (std::size_t j = 0; j < sellMissionRequirementElements.size(); ++j) {
        SellMissionRequirementElement* element = sellMissionRequirementElements[j].Get();
        if (!element) {
            continue;
        }
        if (j < records.size()) {
            element->Display(records[j]);
        } else {
            element->Hide();
        }
    }
    sellMissionCollectElement->SetDisplayOptions(displayInfo.CanCompleteMission, displayInfo.SellMissionRewards);
}

// Switches the whole slot and leaves its contents and mission id as they were.
void SellMissionElement::Display(bool display) { Owner().SetShown(display); }

void SellMissionElement::OnCompleteOptionPressed() { completeOptionSelectedAction.Raise(this); }
