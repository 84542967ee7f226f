#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/PlayerResourceType.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/content/AnimationClip.h"
#include "engine/ui/AnimationPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "missions/SellMissionDisplayInfo.h"

/// The amount of one resource in a slot's collect area.
class SellMissionRewardElement : public Engine::Component {
public:
    PlayerResourceType ResourceType() const { return resourceType; }
    void SetValue(const std::string& value);
    Engine::TextLabel* TextValue() const { return textValue.Get(); }

    static void Describe(Engine::ClassBuilder<SellMissionRewardElement>& c);

private:
    PlayerResourceType resourceType = PlayerResourceType::XP;
    Engine::Ref<Engine::TextLabel> textValue;
};

/// A slot's collect area: one reward element per resource and the blocker that covers (and takes
/// the pointer hits of) the collect option while the mission cannot be completed.
class SellMissionCollectElement : public Engine::Component {
public:
    /// Shows the blocker unless canCollect; writes each reward into the first element of its
    /// resource. A reward without an element is skipped with an error naming the resource.
    void SetDisplayOptions(bool canCollect, const SellMissionRewards& sellMissionRewards);

    Engine::SceneObject* OverlayBlocker() const { return overlayBlocker.Get(); }
    const std::vector<Engine::Ref<SellMissionRewardElement>>& RewardElements() const {
        return sellMissionRewardElements;
    }

    static void Describe(Engine::ClassBuilder<SellMissionCollectElement>& c);

private:
    std::vector<Engine::Ref<SellMissionRewardElement>> sellMissionRewardElements;
    Engine::Ref<Engine::SceneObject> overlayBlocker;
};

/// One requirement in a slot: the picture of the level asked for, "X" and the quantity, and a
/// tick once the board holds enough.
class SellMissionRequirementElement : public Engine::Component {
public:
    void Display(const SellMissionRequirementDisplayInfo& displayInfo);
    void Hide();

    Engine::TextLabel* TextQuantity() const { return textQuantity.Get(); }
    Engine::Image* ImageItem() const { return imageItem.Get(); }
    Engine::SceneObject* CompleteObject() const { return completeObject.Get(); }

    static void Describe(Engine::ClassBuilder<SellMissionRequirementElement>& c);

private:
    Engine::Ref<Engine::TextLabel> textQuantity;
    Engine::Ref<Engine::Image> imageItem;
    /// The frame the picture is fitted to.
    Engine::Ref<Engine::SceneObject> parentRectTransform;
    Engine::Ref<Engine::SceneObject> completeObject;
};

/// One mission slot of the mission board. Its looks beyond the mission (all optional): the
/// highlight shown while the board was opened at its order, and the short completion clip played
/// on the slot when its order is collected (by then the slot shows the next order: the clip's
/// glow covers it while the stamp lands, then fades to show it).
class SellMissionElement : public Engine::Component {
public:
    /// Raised with the element when its collect option is pressed (a field from the start).
    Engine::CallbackList<SellMissionElement*> completeOptionSelectedAction;

    void UpdateDisplay(std::int32_t missionId, const SellMissionDisplayInfo& displayInfo);
    void Display(bool display);
    /// Bound in the scene to the slot's collect option.
    void OnCompleteOptionPressed();

    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return highlightObject.Get() && highlightObject->IsShownSelf(); }
    /// Plays the completion clip from its start (cutting one that plays).
    void PlayCompletion();
    bool IsPlayingCompletion() const;

    std::int32_t MissionId() const { return missionId; }
    const std::vector<Engine::Ref<SellMissionRequirementElement>>& RequirementElements() const {
        return sellMissionRequirementElements;
    }
    SellMissionCollectElement* CollectElement() const { return sellMissionCollectElement.Get(); }

    static void Describe(Engine::ClassBuilder<SellMissionElement>& c);

private:
    std::vector<Engine::Ref<SellMissionRequirementElement>> sellMissionRequirementElements;
    Engine::Ref<SellMissionCollectElement> sellMissionCollectElement;
    Engine::Ref<Engine::SceneObject> highlightObject;
    Engine::Ref<Engine::AnimationPlayer> completionPlayer;
    std::shared_ptr<Engine::AnimationClip> completionClip;
    std::int32_t missionId = -1;
};
