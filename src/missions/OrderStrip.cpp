/*
 * Draws the orders on offer as a strip of entries and keeps a badge with the number that can be
 * collected. OnCreated checks the layout, picks the usable entries and subscribes; the handlers
 * for offer and board changes just set stale, and OnEveryFrame then calls Refresh. Refresh counts
 * the held items into the shared member held, which ShowOrder reads right afterwards to fill one
 * entry's cells. A press travels the other way, from the entry through entryPressedAction to the
 * strip, which opens the mission board at that mission.
 */
#include "missions/OrderStrip.h"

#include <algorithm>
#include <cstdio>

#include "data/MergeItemDataAccessor.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "merge/MergeItemDisplayHelper.h"
#include "merge/PlayerMergeItemsManager.h"
#include "missions/SellMission.h"
#include "missions/SellMissionBoardDisplay.h"
#include "missions/SellMissionManager.h"

// ---- a requirement's cell ----

void OrderStripRequirementCell::Describe(Engine::ClassBuilder<OrderStripRequirementCell>& c) {
    c.Field("imageItem", &OrderStripRequirementCell::imageItem)
        .Required()
        .Field("parentRectTransform", &OrderStripRequirementCell::parentRectTransform)
        .Field("textProgress", &OrderStripRequirementCell::textProgress)
        .Required()
        .Field("completeObject", &OrderStripRequirementCell::completeObject);
}

void OrderStripRequirementCell::Display(const std::string& type, std::int32_t typeLevel,
                                        const std::shared_ptr<Engine::Sprite>& sprite, float spriteRotation,
                                        std::int32_t held, std::int32_t needed) {
    // Refresh redraws whole orders, so the picture is fitted again only when the sprite differs
    // from the one last shown.
    if (sprite != shownSprite) {
        shownSprite = sprite;
        MergeItemDisplayHelper::PrepareDisplayedSprite(parentRectTransform.Get(), imageItem.Get(), sprite,
                                                       spriteRotation);
    }
    if (type != typeId) {
        typeId = type;
    }
    level = typeLevel;
    // Both numbers start at -1, so the first real pair gets its text written. Hide leaves them as
    // they are, and a cell shown again with the same pair keeps its text.
    if (held != have || needed != need) {
        have = held;
        need = needed;
        char text[32];
        // Two 32-bit numbers and the slash take at most 23 characters, so 32 bytes hold the text
        // with its end mark. A negative result from snprintf gives an empty label.
        const int written = std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(have), static_cast<int>(need));
        textProgress->SetText(std::string(text, written > 0 ? static_cast<std::size_t>(written) : 0));
    }
    Owner().SetShown(true);
    if (Engine::SceneObject* tick = completeObject.Get()) {
        tick->SetShown(have >= need);
    }
}

void OrderStripRequirementCell::Hide() { Owner().SetShown(false); }

// ---- an order's entry ----

void OrderStripEntry::Describe(Engine::ClassBuilder<OrderStripEntry>& c) {
    c.Field("requirementCells", &OrderStripEntry::requirementCells)
        .Field("readyObject", &OrderStripEntry::readyObject)
        .Field("cellSpacing", &OrderStripEntry::cellSpacing)
        .Operation("OnEntryPressed", &OrderStripEntry::OnEntryPressed);
}

// Passes the entry rather than an id, because entries are reused: the strip reads whichever
// mission the entry holds at the moment of the press.
void OrderStripEntry::OnEntryPressed() { entryPressedAction.Raise(this); }

std::int32_t OrderStripEntry::CellCount() const {
    return static_cast<std::int32_t>(std::count_if(requirementCells.begin(), requirementCells.end(),
                                                   [](const auto& cell) { return cell.Get() != nullptr; }));
}

void OrderStripEntry::Show(std::int32_t id, bool isReady) {
    missionId = id;
    ready = isReady;
    if (Engine::SceneObject* lit = readyObject.Get()) {
        lit->SetShown(isReady);
    }
    Owner().SetShown(true);
}

// Sets x alone and keeps y and z. With a spacing of 40 and three cells used, first is -40 and the
// cells land at -40, 0 and 40; a single cell lands at 0.
void OrderStripEntry::Arrange(std::size_t used) {
    // Without a positive spacing the cells stay where the scene put them.
    if (!(cellSpacing > 0.0f)) {
        return;
    }
    // `used` is unsigned, so 0 is handled apart; 0 - 1 would wrap to a huge number.
    const float first = -0.5f * cellSpacing * static_cast<float>(used > 0 ? used - 1 : 0);
    for (std::size_t k = 0; k < used && k < requirementCells.size(); ++k) {
        if (OrderStripRequirementCell* cell = requirementCells[k].Get()) {
            Engine::Vector3 at = cell->Owner().LocalPosition();
            at.X = first + cellSpacing * static_cast<float>(k);
            cell->Owner().SetLocalPosition(at);
        }
    }
}

void OrderStripEntry::Hide() {
    // The id -1 marks an entry without an order, which OrderStrip::OnEntryPressed ignores.
    missionId = -1;
    ready = false;
    Owner().SetShown(false);
}

// ---- the strip ----

void OrderStrip::Describe(Engine::ClassBuilder<OrderStrip>& c) {
    c.Field("sellMissionManager", &OrderStrip::sellMissionManager)
        .Required()
        .Field("playerMergeItemsManager", &OrderStrip::playerMergeItemsManager)
        .Required()
        .Field("entries", &OrderStrip::entries)
        .Field("missionBoard", &OrderStrip::missionBoard)
        .Field("badgeObject", &OrderStrip::badgeObject)
        .Field("badgeText", &OrderStrip::badgeText);
}

std::string OrderStrip::File() const {
    const Engine::Scene& scene = Owner().OwnerScene();
    return !scene.SourcePath().empty() ? "'" + scene.SourcePath() + "'"
           : !scene.Name().empty()     ? "scene '" + scene.Name() + "'"
                                       : std::string("an unnamed scene");
}

// Checks each entry first, then the number that fit. With an offer of 3, a largest mission of 3
// and three entries of which one has two cells, it reports two faults: that entry, and the strip
// for having 2 fitting entries.
std::vector<OrderStrip::LayoutFault> OrderStrip::LayoutFaults() const {
    std::vector<LayoutFault> faults;
    const SellMissionManager* manager = sellMissionManager.Get();
    if (!manager) {
        return faults;  // a wiring fault, reported as such
    }
    const std::int32_t largest = manager->LargestMissionSize();
    const std::int32_t offer = manager->ActiveMissionsAtOneTime();
    std::int32_t fitting = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const OrderStripEntry* entry = entries[i].Get();
        if (!entry) {
            faults.push_back({this, "OrderStrip", "entries[" + std::to_string(i) + "]", "names no OrderStripEntry"});
            continue;
        }
        const std::int32_t cells = entry->CellCount();
        // This test and the total below must agree with the ones in OnCreated, or the log would
        // not match what the strip really leaves out.
        if (cells < largest) {
            faults.push_back({entry, "OrderStripEntry", "requirementCells",
                              "room for " + std::to_string(cells) + " requirement(s), but a mission of '" +
                                  manager->Owner().Path() + "' may ask for " + std::to_string(largest) +
                                  "; the entry is left out"});
            continue;
        }
        ++fitting;
    }
    if (fitting < offer) {
        faults.push_back({this, "OrderStrip", "entries",
                          std::to_string(fitting) + " entr" + (fitting == 1 ? "y" : "ies") +
                              " that fit an order, for an offer of " + std::to_string(offer) +
                              " orders at once (activeMissionsAtOneTime of '" + manager->Owner().Path() +
                              "'); the order strip is off"});
    }
    return faults;
}

void OrderStrip::OnCreated() {
    const std::int32_t largest = sellMissionManager->LargestMissionSize();
    for (const LayoutFault& fault : LayoutFaults()) {
        Engine::Log::Error(File() + ", object '" + fault.Component->Owner().Path() + "': " + fault.ClassName + "." +
                           fault.Field + ": " + fault.What);
    }
    usable.clear();
    for (const Engine::Ref<OrderStripEntry>& entry : entries) {
        if (entry.Get() && entry->CellCount() >= largest) {
            usable.push_back(entry);
        }
    }
    // A spare entry may be left out without harm: with four entries, one too small and an offer of
    // 3, the strip stays on. One usable entry fewer and it shows no order at all.
    off = static_cast<std::int32_t>(usable.size()) < sellMissionManager->ActiveMissionsAtOneTime();
    if (off) {
        usable.clear();
    }
    // Every entry not in use is hidden, also one beneath the strip that its list does not name.
    std::vector<OrderStripEntry*> all = Owner().GetComponentsInChildren<OrderStripEntry>(true);
    // The list may also name entries that do not sit beneath the strip; they are added once, so
    // that the loop below can hide them too.
    for (const Engine::Ref<OrderStripEntry>& entry : entries) {
        if (entry.Get() && std::find(all.begin(), all.end(), entry.Get()) == all.end()) {
            all.push_back(entry.Get());
        }
    }
    for (OrderStripEntry* entry : all) {
        const bool used =
            std::any_of(usable.begin(), usable.end(), [&](const auto& kept) { return kept.Get() == entry; });
        if (!used) {
            entry->Hide();
        }
    }
    entrySubscriptions.clear();
    for (const Engine::Ref<OrderStripEntry>& entry : usable) {
        entrySubscriptions.push_back(
            entry->entryPressedAction.Subscribe(Engine::WeakCallback(this, &OrderStrip::OnEntryPressed)));
    }
    // The handlers do no work themselves, so several changes before the next frame cost a single
    // Refresh.
    offerSubscription = sellMissionManager->updatedActiveMissionsAction.Subscribe([this] { stale = true; });
    boardSubscription = playerMergeItemsManager->changedAction.Subscribe([this] { stale = true; });
    stale = true;
}

void OrderStrip::OnEveryFrame() {
    if (stale) {
        Refresh();
    }
}

void OrderStrip::Refresh() {
    // Cleared before the work, so that a change reported while refreshing marks the strip again
    // instead of being lost.
    stale = false;
    const SellMissionManager& manager = *sellMissionManager;
    const auto& offered = manager.ActiveMissions();
    std::int32_t ready = 0;
    std::size_t next = 0;
    for (const SellMission* mission : offered) {
        // What the board holds of each requirement, counted once for the order and its cells.
        const auto& requirements = mission->Requirements();
        // Kept parallel to the requirements: held[k] belongs to requirement k. ShowOrder relies on
        // this, so it has to run before the next mission refills the list.
        held.clear();
        bool canComplete = true;
        for (const SellMissionRequirement& requirement : requirements) {
            held.push_back(manager.HeldFor(requirement));
            // The count is pushed before this test, so held gets a number for each requirement
            // even after one has failed.
            canComplete = canComplete && held.back() >= SellMissionManager::NeededOf(*mission, requirement);
        }
        const auto& all = manager.AllMissions();
        const std::int32_t id = mission->MissionId();
        // The negative check comes first because the cast would turn -1 into a huge index.
        // Comparing addresses then tells whether the id really leads back to this very mission.
        if (id < 0 || static_cast<std::size_t>(id) >= all.size() || &all[static_cast<std::size_t>(id)] != mission) {
            // Offered under an id that names another mission: the manager's own answer stands.
            canComplete = manager.CanCompleteMission(mission->MissionId());
        }
        // Counted before looking for an entry, so the badge stays right when the strip is off and
        // usable is empty.
        ready += canComplete ? 1 : 0;
        if (next < usable.size()) {
            if (OrderStripEntry* entry = usable[next].Get()) {
                ShowOrder(*entry, *mission, canComplete);
            }
            ++next;
        }
    }
    // Entries beyond the offer are emptied: with three usable entries and two orders, the third is
    // hidden and loses its mission id.
    for (; next < usable.size(); ++next) {
        if (OrderStripEntry* entry = usable[next].Get()) {
            entry->Hide();
        }
    }
    ShowBadge(ready);
}

// Works for the mission whose counts Refresh has just put into held; called for another one, it
// would show the wrong numbers or read past the end of the list.
void OrderStrip::ShowOrder(OrderStripEntry& entry, const SellMission& mission, bool canComplete) const {
    const auto& requirements = mission.Requirements();
    for (std::size_t k = 0; k < entry.requirementCells.size(); ++k) {
        OrderStripRequirementCell* cell = entry.requirementCells[k].Get();
        if (!cell) {
            continue;
        }
        // An entry may have more cells than this order needs, and the spare ones could still show
        // an earlier order.
        if (k >= requirements.size()) {
            cell->Hide();
            continue;
        }
        const SellMissionRequirement& requirement = requirements[k];
        const MergeItemVariantData& look =
            MergeItemDataAccessor::GetVariantData(requirement.TypeId(), requirement.Level());
        const std::int32_t need = SellMissionManager::NeededOf(mission, requirement);
        // Capped for display: 5 held of 3 needed reads "3/3". The tick compares the capped number
        // and still comes on.
        const std::int32_t have = std::min(held[k], need);
        cell->Display(requirement.TypeId().ItemId(), requirement.Level(), look.Sprite(), look.DisplayAngle(), have,
                      need);
    }
    // The entry is shown last, once its cells are filled and placed.
    entry.Arrange(std::min(requirements.size(), entry.requirementCells.size()));
    entry.Show(mission.MissionId(), canComplete);
}

void OrderStrip::ShowBadge(std::int32_t count) {
    // badgeCount starts at -1, so a first count of 0 still gets through and hides the badge.
    if (count == badgeCount) {
        return;
    }
    badgeCount = count;
    if (Engine::SceneObject* badge = badgeObject.Get()) {
        badge->SetShown(count > 0);
    }
    // At 0 the label keeps its old number beneath the hidden badge; the next positive count
    // differs from 0 and rewrites it.
    if (Engine::TextLabel* label = badgeText.Get(); label && count > 0) {
        label->SetText(std::to_string(count));
    }
}

void OrderStrip::OnEntryPressed(OrderStripEntry* entry) {
    if (!entry || entry->MissionId() < 0) {
        return;
    }
    if (SellMissionBoardDisplay* board = missionBoard.Get()) {
        board->OpenAt(entry->MissionId());
    }
}
