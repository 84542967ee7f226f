#pragma once

#include <memory>
#include <vector>

#include "engine/content/AnimationClip.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/AnimationPlayer.h"
#include "engine/ui/CanvasGroup.h"
#include "missions/SellMissionDisplayInfo.h"
#include "missions/SellMissionElements.h"

class MissionRewardFlights;
class SellMission;
class SellMissionManager;
class SellMissionRequirement;

/// The mission board: fills its fixed slots with the missions on offer. A snapshot, refreshed
/// when shown and after every completed mission.
///
/// The panel it shows and hides is panelObject (its own object when unset), so the component can
/// sit on an object that stays shown and hears completions while the panel is closed. Buttons
/// bind Open and Close (scene events of buttons carry no argument); code calls Display, or OpenAt
/// to open the board at one order (its slot highlighted until the board changes or closes). While
/// shown, the back button closes it through Close (after an advert and the panels over it), and
/// so does a tap on its dim, outside the panel (OnOutsideTapped).
///
/// With a transition player and its clips the panel opens and closes with a short transition: Open
/// shows the panel and plays openClip; Close plays closeClip and hides the panel when it ends.
/// The board counts as closed from the moment Close is called (IsShown), and while the clip plays
/// out the panel lets pointer hits through (panelGroup), so a tap right after closing reaches what
/// lies beneath. Without them the panel shows and hides at once.
///
/// A collect press completes the mission through the manager as before; when it completes, the
/// slot plays its completion and, with rewardFlights, the reward's icons fly to the HUD, whose
/// numbers wait for them (the totals are paid at once).
///
/// When created it adds its handler to every slot's completeOptionSelectedAction, then to the
/// manager's updatedActiveMissionsAction.
class SellMissionBoardDisplay : public Engine::Component {
public:
    /// Shows (and refreshes) or hides the panel, with the transition when there is one.
    void Display(bool display);
    void Open() { Display(true); }
    /// The one way the board closes (its close button, the back button, a tap on the dim).
    void Close() { Display(false); }
    /// A tap on the dim around the panel.
    void OnOutsideTapped() { Close(); }
    /// Opens the board (when closed) and highlights the slot of this order.
    void OpenAt(std::int32_t missionId);
    void UpdateBoardMissions();

    /// Open: shown and not closing.
    bool IsShown() const;
    /// Playing its closing transition.
    bool IsClosing() const { return closing; }
    const std::vector<Engine::Ref<SellMissionElement>>& Elements() const { return sellMissionElements; }
    Engine::SceneObject* Panel() const { return panelObject.Get() ? panelObject.Get() : &Owner(); }
    Engine::AnimationPlayer* TransitionPlayer() const { return transitionPlayer.Get(); }
    MissionRewardFlights* RewardFlights() const { return rewardFlights.Get(); }

    bool WantsEveryFrame() const override { return true; }
    /// Every frame while the closing transition plays out, else never.
    double NextFrameDue() const override { return closing ? 0.0 : NeverDue; }

    static void Describe(Engine::ClassBuilder<SellMissionBoardDisplay>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    void Play(const std::shared_ptr<Engine::AnimationClip>& clip);
    void FinishClosing();
    void ClearHighlights();

    void OnUpdatedActiveMissions();
    void OnCompleteOptionSelected(SellMissionElement* element);
    static SellMissionRequirementDisplayInfo ConvertRequirementToDisplayInfo(const SellMissionRequirement& requirement,
                                                                             bool isCompleted);

    Engine::Ref<SellMissionManager> sellMissionManager;
    std::vector<Engine::Ref<SellMissionElement>> sellMissionElements;
    Engine::Ref<Engine::SceneObject> panelObject;
    Engine::Ref<Engine::AnimationPlayer> transitionPlayer;
    std::shared_ptr<Engine::AnimationClip> openClip;
    std::shared_ptr<Engine::AnimationClip> closeClip;
    /// Lets pointer hits through the panel while it closes.
    Engine::Ref<Engine::CanvasGroup> panelGroup;
    Engine::Ref<MissionRewardFlights> rewardFlights;

    bool closing = false;

    Engine::Subscription updatedSubscription;
    std::vector<Engine::Subscription> elementSubscriptions;
    Engine::Subscription backButton;
};
