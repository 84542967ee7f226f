#pragma once

#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "missions/SellMissionDisplayInfo.h"
#include "missions/SellMissionElements.h"

class SellMission;
class SellMissionManager;
class SellMissionRequirement;

/// The mission board: fills its fixed slots with the missions on offer. A snapshot, refreshed
/// when shown and after every completed mission.
///
/// The panel it shows and hides is panelObject (its own object when unset), so the component can
/// sit on an object that stays shown and hears completions while the panel is closed. Buttons
/// bind Open and Close (scene events of buttons carry no argument); code calls Display.
///
/// When created it adds its handler to every slot's completeOptionSelectedAction, then to the
/// manager's updatedActiveMissionsAction.
class SellMissionBoardDisplay : public Engine::Component {
public:
    /// Shows (and refreshes) or hides the panel.
    void Display(bool display);
    void Open() { Display(true); }
    void Close() { Display(false); }
    void UpdateBoardMissions();

    bool IsShown() const;
    const std::vector<Engine::Ref<SellMissionElement>>& Elements() const { return sellMissionElements; }
    Engine::SceneObject* Panel() const { return panelObject.Get() ? panelObject.Get() : &Owner(); }

    static void Describe(Engine::ClassBuilder<SellMissionBoardDisplay>& c);

protected:
    void OnCreated() override;

private:
    friend struct MissionsTestAccess;

    void OnUpdatedActiveMissions();
    void OnCompleteOptionSelected(SellMissionElement* element);
    static SellMissionRequirementDisplayInfo ConvertRequirementToDisplayInfo(const SellMissionRequirement& requirement,
                                                                             bool isCompleted);

    Engine::Ref<SellMissionManager> sellMissionManager;
    std::vector<Engine::Ref<SellMissionElement>> sellMissionElements;
    Engine::Ref<Engine::SceneObject> panelObject;

    Engine::Subscription updatedSubscription;
    std::vector<Engine::Subscription> elementSubscriptions;
};
