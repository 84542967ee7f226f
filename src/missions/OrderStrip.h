#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Sprite.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

class PlayerMergeItemsManager;
class SellMission;
class SellMissionBoardDisplay;
class SellMissionManager;

/// One requirement of an order in the strip: the picture of the level asked for, "have/need" (what
/// the board holds, up to what is needed) and a tick once the board holds enough.
class OrderStripRequirementCell : public Engine::Component {
public:
    void Display(const std::string& typeId, std::int32_t level, const std::shared_ptr<Engine::Sprite>& sprite,
                 float spriteRotation, std::int32_t have, std::int32_t need);
    void Hide();

    bool IsShown() const { return Owner().IsShownSelf(); }
    const std::string& TypeId() const { return typeId; }
    std::int32_t Level() const { return level; }
    std::int32_t Have() const { return have; }
    std::int32_t Need() const { return need; }
    Engine::Image* ImageItem() const { return imageItem.Get(); }
    Engine::TextLabel* TextProgress() const { return textProgress.Get(); }
    Engine::SceneObject* CompleteObject() const { return completeObject.Get(); }

    static void Describe(Engine::ClassBuilder<OrderStripRequirementCell>& c);

private:
    Engine::Ref<Engine::Image> imageItem;
    /// The frame the picture is fitted to.
    Engine::Ref<Engine::SceneObject> parentRectTransform;
    Engine::Ref<Engine::TextLabel> textProgress;
    Engine::Ref<Engine::SceneObject> completeObject;

    std::string typeId;
    std::int32_t level = -1;
    std::int32_t have = -1;
    std::int32_t need = -1;
    std::shared_ptr<Engine::Sprite> shownSprite;
};

/// One order in the strip: a cell per requirement and the lit look (readyObject) shown while the
/// order can be collected. A press (OnEntryPressed, bound in the scene to the entry's button)
/// raises entryPressedAction with the entry. With a cellSpacing above 0 the cells an order uses
/// are set side by side that far apart, centred in the entry (a one-item order sits in the middle).
class OrderStripEntry : public Engine::Component {
public:
    /// Raised with the entry when it is pressed (a field from the start).
    Engine::CallbackList<OrderStripEntry*> entryPressedAction;

    void OnEntryPressed();

    std::int32_t MissionId() const { return missionId; }
    bool IsReady() const { return ready; }
    bool IsShown() const { return Owner().IsShownSelf(); }
    const std::vector<Engine::Ref<OrderStripRequirementCell>>& RequirementCells() const { return requirementCells; }
    Engine::SceneObject* ReadyObject() const { return readyObject.Get(); }
    /// The cells that are set (unset entries of the list do not count).
    std::int32_t CellCount() const;

    static void Describe(Engine::ClassBuilder<OrderStripEntry>& c);

private:
    friend class OrderStrip;

    void Show(std::int32_t id, bool isReady);
    void Hide();
    /// Centres the first `used` cells.
    void Arrange(std::size_t used);

    std::vector<Engine::Ref<OrderStripRequirementCell>> requirementCells;
    Engine::Ref<Engine::SceneObject> readyObject;
    float cellSpacing = 0.0f;

    std::int32_t missionId = -1;
    bool ready = false;
};

/// The orders in view: a strip beside the board with one entry per order on offer, in the offer's
/// order, each showing what the board holds of every requirement and lit while the order can be
/// collected; a tap on an entry opens the mission board at that order. Also keeps the badge of the
/// Orders button: how many orders can be collected now, hidden at 0.
///
/// Counts as the missions do: every order counts the whole board, so two orders asking for the
/// same item are both met by one such item. Unlike the mission board (a snapshot), the strip
/// follows the board: it looks again in the frame after an item came, went or the offer changed,
/// and an idle frame does nothing.
///
/// When created it checks its layout against the offer: fewer usable entries than the manager
/// offers at once, or an entry with fewer cells than the largest mission asks for, is an error in
/// the log naming the file, object and field; such an entry is left out, and without an entry for
/// every order the strip is off (hidden). The badge works either way.
class OrderStrip : public Engine::Component {
public:
    /// A fault of the layout: the component whose field is wrong (the strip or an entry), its class
    /// name, the field, and what is wrong.
    struct LayoutFault {
        const Engine::Component* Component = nullptr;
        std::string ClassName;
        std::string Field;
        std::string What;
    };
    /// Every fault of the strip's layout against its manager's offer (the scene-set fields only, so
    /// `validate` asks it of a scene that does not run).
    std::vector<LayoutFault> LayoutFaults() const;

    /// The entries in use, in order (the authored list less the entries left out).
    const std::vector<Engine::Ref<OrderStripEntry>>& UsableEntries() const { return usable; }
    const std::vector<Engine::Ref<OrderStripEntry>>& Entries() const { return entries; }
    /// Off: the layout cannot show every order, so no order is shown.
    bool IsOff() const { return off; }
    /// The number the badge shows (0 while hidden).
    std::int32_t BadgeCount() const { return badgeCount > 0 ? badgeCount : 0; }
    Engine::SceneObject* BadgeObject() const { return badgeObject.Get(); }
    Engine::TextLabel* BadgeText() const { return badgeText.Get(); }
    SellMissionBoardDisplay* MissionBoard() const { return missionBoard.Get(); }
    const SellMissionManager* Manager() const { return sellMissionManager.Get(); }
    /// Looks at the board and the offer now (the strip otherwise does in its next frame).
    void Refresh();

    bool WantsEveryFrame() const override { return true; }
    /// The frame after something changed; never while nothing does.
    double NextFrameDue() const override { return stale ? 0.0 : NeverDue; }

    static void Describe(Engine::ClassBuilder<OrderStrip>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    /// The scene's file, for messages.
    std::string File() const;
    void OnEntryPressed(OrderStripEntry* entry);
    void ShowOrder(OrderStripEntry& entry, const SellMission& mission, bool canComplete) const;
    void ShowBadge(std::int32_t count);

    Engine::Ref<SellMissionManager> sellMissionManager;
    /// Whose changes make the strip look again.
    Engine::Ref<PlayerMergeItemsManager> playerMergeItemsManager;
    std::vector<Engine::Ref<OrderStripEntry>> entries;
    /// Opened at an order when its entry is tapped.
    Engine::Ref<SellMissionBoardDisplay> missionBoard;
    /// The badge on the Orders button and its number.
    Engine::Ref<Engine::SceneObject> badgeObject;
    Engine::Ref<Engine::TextLabel> badgeText;

    std::vector<Engine::Ref<OrderStripEntry>> usable;
    /// What the board holds of each requirement of the order being shown (kept to spare the
    /// allocations).
    std::vector<std::int32_t> held;
    bool off = false;
    bool stale = true;
    std::int32_t badgeCount = -1;
    Engine::Subscription offerSubscription;
    Engine::Subscription boardSubscription;
    std::vector<Engine::Subscription> entrySubscriptions;
};
