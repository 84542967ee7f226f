/*
 * Ties the missions to the game's save, state dump and content checks through the one GamePart
 * that MissionsPart returns. For a save, Capture copies the scene's missions into plain structs,
 * Check compares loaded ones with the current content and scene, and Apply rebuilds the missions
 * from them. Apply tests nothing itself, so it needs a Check that returned an empty string. The
 * dump functions read the scene and write JSON, returning false when their component is not there.
 * CheckContent gathers its faults in a list rather than stopping at the first one.
 */
#include "missions/MissionsPart.h"

#include <algorithm>
#include <deque>
#include <set>

#include <nlohmann/json.hpp>

#include "Zelk/Serialization/ReflectionJson.h"
#include "chests/ChestsPart.h"
#include "data/MergeItemDataAccessor.h"
#include "data/MergeItemVariantDataAsset.h"
#include "merge/BoardPart.h"
#include "engine/ui/TextLabel.h"
#include "missions/OrderStrip.h"
#include "missions/SellMissionBoardDisplay.h"
#include "missions/SellMissionDataAsset.h"
#include "missions/SellMissionElements.h"
#include "missions/SellMissionManager.h"
#include "missions/SellMissionRewardsCalculator.h"
#include "progress/SavePart.h"
#include "resources/ResourcesPart.h"

using Json = nlohmann::json;
using GameParts::FindInScene;
using GameParts::Quoted;

// The quoted names are the keys of the saved JSON; changing one breaks the match with saves
// already written.
void SavedRequirement::DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedRequirement>& c) {
    c.Field("type", &SavedRequirement::type)
        .Field("level", &SavedRequirement::level)
        .Field("quantity", &SavedRequirement::quantity);
}

// The resource is kept by name: Capture writes PlayerResourceTypeName, and CheckMission and Apply
// turn it back with ResourceNamed.
void SavedReward::DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedReward>& c) {
    c.Field("resource", &SavedReward::resource).Field("amount", &SavedReward::amount);
}

void SavedMission::DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedMission>& c) {
    c.Field("id", &SavedMission::id)
        .Field("requirements", &SavedMission::requirements)
        .Field("rewards", &SavedMission::rewards);
}

// The offered and completed lists hold mission ids, each of which is also a position in "all", so
// a mission's contents are stored once.
void SavedMissions::DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedMissions>& c) {
    c.Field("all", &SavedMissions::all)
        .Field("offered", &SavedMissions::offered)
        .Field("completed", &SavedMissions::completed);
}

namespace {

// ---- the saved game ----

SavedMissions Capture(const Engine::Scene& scene) {
    SavedMissions saved;
    // Without a manager the result is an empty record; Check, in contrast, refuses to restore even
    // an empty one into such a scene.
    const SellMissionManager* missions = GameParts::Find<SellMissionManager>(scene);
    if (!missions) {
        return saved;
    }
    for (const SellMission& mission : missions->AllMissions()) {
        SavedMission entry;
        entry.id = mission.MissionId();
        for (const SellMissionRequirement& requirement : mission.Requirements()) {
            entry.requirements.push_back(
                SavedRequirement{requirement.TypeId().ItemId(), requirement.Level(), requirement.Quantity()});
        }
        for (const auto& [type, amount] : mission.SellMissionRewards().Rewards) {
            entry.rewards.push_back(SavedReward{PlayerResourceTypeName(type), amount});
        }
        saved.all.push_back(std::move(entry));
    }
    // Ids are enough here, as the loop above has stored the missions themselves.
    for (const SellMission* mission : missions->ActiveMissions()) {
        saved.offered.push_back(mission->MissionId());
    }
    saved.completed = missions->CompletedMissions();
    return saved;
}

// Returns the text of the first fault, or an empty string when there is none. The index goes into
// paths such as missions.all[3].requirements[0].
std::string CheckMission(const SavedMission& mission, std::size_t index) {
    const std::string where = "missions.all[" + std::to_string(index) + "]";
    // Ids must count up from 0 without gaps, since Check tests the offered and completed ids
    // against the size of the list alone. With ids 0, 1 and 3, the third mission is refused: it
    // has the id 3 but stands at position 2.
    if (mission.id != static_cast<std::int32_t>(index)) {
        return where + " has the id " + std::to_string(mission.id) + " but stands at position " + std::to_string(index);
    }
    if (mission.requirements.empty()) {
        return where + " asks for nothing";
    }
    for (std::size_t k = 0; k < mission.requirements.size(); ++k) {
        const SavedRequirement& requirement = mission.requirements[k];
        const std::string at = where + ".requirements[" + std::to_string(k) + "]";
        // Looked up in the content as it is now, because an item type can have gone since the game
        // was saved. The pointer must be tested before the level check below uses it.
        const MergeItemVariantDataAsset* type = MergeItemDataAccessor::FindMergeItemData(MergeItemTypeId(requirement.type));
        if (!type) {
            return at + " asks for the item type " + Quoted(requirement.type) + ", which the content no longer has";
        }
        // Levels count from 0, so TotalLevels itself is already out of range: a type with 5 levels
        // accepts 0 to 4.
        if (requirement.level < 0 || requirement.level >= type->TotalLevels()) {
            return at + " asks for level " + std::to_string(requirement.level) + " of " + Quoted(requirement.type) +
                   ", which has levels 0 to " + std::to_string(type->TotalLevels() - 1);
        }
        if (requirement.quantity < 1) {
            return at + " asks for a quantity of " + std::to_string(requirement.quantity);
        }
    }
    for (std::size_t k = 0; k < mission.rewards.size(); ++k) {
        // Apply dereferences what ResourceNamed returns without a test, so an unknown name has to
        // be stopped here.
        if (!ResourceNamed(mission.rewards[k].resource)) {
            return where + ".rewards[" + std::to_string(k) + "] names the unknown resource " +
                   Quoted(mission.rewards[k].resource);
        }
    }
    return {};
}

std::string Check(const SavedMissions& saved, const Engine::Scene& scene) {
    // Apply uses the manager without testing for null, so a scene without one is refused first.
    const SellMissionManager* missions = GameParts::Find<SellMissionManager>(scene);
    if (!missions) {
        return "the scene " + Quoted(scene.Name()) + " has no SellMissionManager for the missions it restores";
    }
    for (std::size_t i = 0; i < saved.all.size(); ++i) {
        if (std::string fault = CheckMission(saved.all[i], i); !fault.empty()) {
            return fault;
        }
    }
    const auto count = static_cast<std::int32_t>(saved.all.size());
    // Shared by both calls of checkIds, so a mission can neither be offered and completed at once
    // nor stand twice in one list. With offered {2} and completed {0, 2}, the fault names
    // missions.completed[1].
    std::set<std::int32_t> seen;
    auto checkIds = [&](const std::vector<std::int32_t>& ids, const std::string& name) -> std::string {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] < 0 || ids[i] >= count) {
                return "missions." + name + "[" + std::to_string(i) + "] is the mission " + std::to_string(ids[i]) +
                       ", which was never made (" + std::to_string(count) + " were)";
            }
            // The second member of insert's result is false when the id was already there. The
            // range test comes first, so only ids of missions in the list get into the set.
            if (!seen.insert(ids[i]).second) {
                return "missions." + name + "[" + std::to_string(i) + "] names the mission " + std::to_string(ids[i]) +
                       " a second time";
            }
        }
        return {};
    };
    if (std::string fault = checkIds(saved.offered, "offered"); !fault.empty()) {
        return fault;
    }
    if (std::string fault = checkIds(saved.completed, "completed"); !fault.empty()) {
        return fault;
    }
    // An offer smaller than the limit is accepted; just a larger one is a fault, as when the
    // game's limit was lowered after the save.
    if (static_cast<std::int32_t>(saved.offered.size()) > missions->ActiveMissionsAtOneTime()) {
        return "it offers " + std::to_string(saved.offered.size()) + " missions at once, more than the game's " +
               std::to_string(missions->ActiveMissionsAtOneTime());
    }
    return {};
}

// Builds the whole set first and hands it over in one call, so the manager is not touched while
// the list is half made.
void Apply(const SavedMissions& saved, Engine::Scene& scene) {
    std::deque<SellMission> missions;
    for (const SavedMission& entry : saved.all) {
        std::vector<SellMissionRequirement> requirements;
        for (const SavedRequirement& requirement : entry.requirements) {
            requirements.emplace_back(MergeItemTypeId(requirement.type), requirement.level, requirement.quantity);
        }
        SellMissionRewards::RewardMap rewards;
        for (const SavedReward& reward : entry.rewards) {
            rewards.emplace_back(*ResourceNamed(reward.resource), reward.amount);
        }
        missions.emplace_back(entry.id, std::move(requirements), SellMissionRewards(std::move(rewards)));
    }
    // The offered and completed missions go along as ids; Check has confirmed that each lies
    // within the list passed with them.
    GameParts::Find<SellMissionManager>(scene)->RestoreMissions(std::move(missions), saved.offered, saved.completed);
}

// ---- the state dump ----

/// {"offered": [{"id", "requirements", "rewards", "canComplete"}], "completed": [ids]}.
bool MissionsSection(const Engine::Scene& scene, Json& out) {
    const SellMissionManager* manager = FindInScene<SellMissionManager>(scene);
    if (!manager) {
        // The output is left as it was here, and false says that the scene has nothing for this
        // section.
        return false;
    }
    Json offered = Json::array();
    for (const SellMission* mission : manager->ActiveMissions()) {
        Json requirements = Json::array();
        for (const SellMissionRequirement& requirement : mission->Requirements()) {
            requirements.push_back(Json{{"type", requirement.TypeId().ItemId()},
                                        {"level", requirement.Level()},
                                        {"quantity", requirement.Quantity()}});
        }
        // An object keyed by resource name, unlike the save's list of pairs.
        Json rewards = Json::object();
        for (const auto& [type, amount] : mission->SellMissionRewards().Rewards) {
            rewards[PlayerResourceTypeName(type)] = amount;
        }
        // Whether the mission can be completed is asked of the manager during the dump, so it is
        // the present answer and not something stored with the mission.
        offered.push_back(Json{{"id", mission->MissionId()},
                               {"requirements", std::move(requirements)},
                               {"rewards", std::move(rewards)},
                               {"canComplete", manager->CanCompleteMission(mission->MissionId())}});
    }
    out = Json{{"offered", std::move(offered)}, {"completed", manager->CompletedMissions()}};
    return true;
}

/// The number the Orders button's badge shows: the strip's, or (without a strip) the orders that
/// can be collected now.
std::int32_t BadgeOf(const Engine::Scene& scene) {
    // The strip's own number is preferred, so the dump agrees with the strip; the count below is
    // worked out afresh from the manager, and is 0 without one.
    if (const OrderStrip* strip = FindInScene<OrderStrip>(scene)) {
        return strip->BadgeCount();
    }
    std::int32_t ready = 0;
    if (const SellMissionManager* manager = FindInScene<SellMissionManager>(scene)) {
        for (const SellMission* mission : manager->ActiveMissions()) {
            ready += manager->CanCompleteMission(mission->MissionId()) ? 1 : 0;
        }
    }
    return ready;
}

/// [{"missionId", "pos", "ready", "progress": [{"type", "level", "have", "need"}]}]: the orders the
/// strip shows, in its order, each with the position of its button (null without one) and what it
/// shows of each requirement.
bool OrderStripSection(const Engine::Scene& scene, Json& out) {
    const OrderStrip* strip = FindInScene<OrderStrip>(scene);
    if (!strip) {
        return false;
    }
    out = Json::array();
    for (const Engine::Ref<OrderStripEntry>& reference : strip->UsableEntries()) {
        const OrderStripEntry* entry = reference.Get();
        // Entries that are gone or hidden are left out, so a position in this array need not be
        // the entry's position in the strip.
        if (!entry || !entry->IsShown()) {
            continue;
        }
        Json progress = Json::array();
        for (const Engine::Ref<OrderStripRequirementCell>& cell : entry->RequirementCells()) {
            // Hidden cells are skipped, so progress can be shorter than the entry's list of cells.
            if (cell.Get() && cell->IsShown()) {
                progress.push_back(Json{{"type", cell->TypeId()},
                                        {"level", cell->Level()},
                                        {"have", cell->Have()},
                                        {"need", cell->Need()}});
            }
        }
        out.push_back(Json{{"missionId", entry->MissionId()},
                           {"pos", GameParts::ButtonPosition(scene, entry, "OnEntryPressed")},
                           {"ready", entry->IsReady()},
                           {"progress", std::move(progress)}});
    }
    return true;
}

/// {"shown", "badge", "openPos", "closePos", "slots": [{"shown", "missionId", "blocked",
/// "collectPos"}]}; a position is that of the button bound to the operation (null without one).
bool MissionBoardSection(const Engine::Scene& scene, Json& out) {
    const SellMissionBoardDisplay* display = FindInScene<SellMissionBoardDisplay>(scene);
    if (!display) {
        return false;
    }
    Json slots = Json::array();
    for (const Engine::Ref<SellMissionElement>& reference : display->Elements()) {
        const SellMissionElement* slot = reference.Get();
        if (!slot) {
            // A null keeps the place of a lost slot, so the later slots keep their index, which
            // the order strip's section does not do.
            slots.push_back(nullptr);
            continue;
        }
        const SellMissionCollectElement* collect = slot->CollectElement();
        // A slot without a collect element or without a blocker counts as not blocked.
        const Engine::SceneObject* blocker = collect ? collect->OverlayBlocker() : nullptr;
        slots.push_back(Json{{"shown", slot->Owner().IsShownSelf()},
                             {"missionId", slot->MissionId()},
                             {"blocked", blocker != nullptr && blocker->IsShownSelf()},
                             {"collectPos", GameParts::ButtonPosition(scene, slot, "OnCompleteOptionPressed")}});
    }
    out = Json{{"shown", display->IsShown()},
               {"badge", BadgeOf(scene)},
               {"openPos", GameParts::ButtonPosition(scene, display, "Open")},
               {"closePos", GameParts::ButtonPosition(scene, display, "Close")},
               {"slots", std::move(slots)}};
    return true;
}

// ---- the content ----

/// The most items one requirement of an order may need: a random order asks for up to 2, an
/// authored one for the sum of its requirements naming the same type and level.
std::int32_t LargestNeed(const SellMissionManager* manager) {
    // The floor of 2 covers random orders, and is the answer without a manager or an asset as
    // well.
    std::int32_t largest = 2;
    const SellMissionDataAsset* asset = manager ? manager->MissionDataAsset() : nullptr;
    if (!asset) {
        return largest;
    }
    for (const SellMissionData& data : asset->SellMissionDatas()) {
        for (const SellMissionRequirement& requirement : data.Requirements()) {
            std::int32_t need = 0;
            // Each requirement is summed over those of its own mission with the same type and
            // level, itself included: quantities 2 and 3 of one item give a need of 5, found
            // twice.
            for (const SellMissionRequirement& other : data.Requirements()) {
                if (other.TypeId() == requirement.TypeId() && other.Level() == requirement.Level()) {
                    // A quantity below 0 counts as 0, so a faulty entry cannot lower the sum;
                    // CheckContent reports such quantities itself.
                    need += std::max<std::int32_t>(other.Quantity(), 0);
                }
            }
            largest = std::max(largest, need);
        }
    }
    return largest;
}

/// Every authored mission asks for a level its type has, of a type some chest produces (merging
/// makes the higher levels of what chests produce); every reward names a resource with an icon.
std::vector<ContentFault> CheckContent(const ContentView& content) {
    std::vector<ContentFault> faults;
    const ContentItemTypes types = ItemTypesOf(content);
    const std::set<std::string> produced = ItemTypesChestsProduce(content);
    for (const auto& [file, missions] : content.AssetsOf<SellMissionDataAsset>()) {
        const auto& datas = missions->SellMissionDatas();
        for (std::size_t m = 0; m < datas.size(); ++m) {
            const auto& requirements = datas[m].Requirements();
            // No early exit is needed: the loop below runs zero times for an empty list.
            if (requirements.empty()) {
                faults.push_back({file, "sellMissionDatas[" + std::to_string(m) + "].requirements", "the mission asks for nothing"});
            }
            for (std::size_t r = 0; r < requirements.size(); ++r) {
                const SellMissionRequirement& requirement = requirements[r];
                const std::string field =
                    "sellMissionDatas[" + std::to_string(m) + "].requirements[" + std::to_string(r) + "]";
                const std::string& id = requirement.TypeId().ItemId();
                const auto type = types.Loaded.find(id);
                if (type == types.Loaded.end()) {
                    // A type that is declared but not among the loaded ones gets no fault here.
                    // Either way the requirement's other tests are skipped, as the level test
                    // needs the loaded type.
                    if (!types.Declared.count(id)) {
                        faults.push_back({file, field + ".typeId", "no item type '" + id + "'"});
                    }
                    continue;
                }
                // This test and the two after it do not stop each other, so one requirement can
                // bring up to three faults.
                if (requirement.Level() < 0 || requirement.Level() >= type->second->TotalLevels()) {
                    faults.push_back({file, field + ".level",
                                      "'" + id + "' has no level " + std::to_string(requirement.Level()) +
                                          " (its levels are 0 to " + std::to_string(type->second->TotalLevels() - 1) + ")"});
                }
                if (requirement.Quantity() < 1) {
                    faults.push_back({file, field + ".quantity",
                                      "the quantity " + std::to_string(requirement.Quantity()) + " is below 1"});
                }
                // With some scenes not loaded, the set of produced types may lack chests that
                // stand in them, so this test waits until all are there.
                if (content.AllScenesLoaded() && !produced.count(id)) {
                    faults.push_back({file, field + ".typeId",
                                      "no chest produces '" + id + "', so the mission cannot be completed"});
                }
            }
        }
    }
    // The order strip has room for every order of its manager's offer, and each entry for the
    // largest mission.
    for (const auto& [file, strip] : content.ComponentsOf<OrderStrip>(true, true)) {
        // The strip finds its own layout faults; here each is given its file and the place of the
        // component it concerns.
        for (const OrderStrip::LayoutFault& fault : strip->LayoutFaults()) {
            faults.push_back({file, ContentView::Where(*fault.Component, fault.ClassName, fault.Field), fault.What});
        }
        // The widest count a cell shows ("2/2" at the most a random order asks, or an authored
        // order's largest need), and the badge's largest number (every order ready).
        const std::string count = std::to_string(LargestNeed(strip->Manager()));
        // The text is tried in each live cell that has a label, since the largest need may fall in
        // whichever cell: a need of 5 gives 5/5.
        for (const Engine::Ref<OrderStripEntry>& entry : strip->Entries()) {
            if (!entry.Get()) {
                continue;
            }
            for (const Engine::Ref<OrderStripRequirementCell>& cell : entry->RequirementCells()) {
                if (const Engine::TextLabel* label = cell.Get() ? cell->TextProgress() : nullptr) {
                    if (auto fault = content.TextFault(
                            file, *label, ContentView::Where(*label, "TextLabel", "text") + " (an order's count)",
                            count + "/" + count)) {
                        faults.push_back(std::move(*fault));
                    }
                }
            }
        }
        // The limit comes from the manager, so a strip without one has its badge left untested.
        if (const Engine::TextLabel* label = strip->BadgeText(); label && strip->Manager()) {
            if (auto fault = content.TextFault(file, *label,
                                               ContentView::Where(*label, "TextLabel", "text") + " (the orders' badge)",
                                               std::to_string(strip->Manager()->ActiveMissionsAtOneTime()))) {
                faults.push_back(std::move(*fault));
            }
        }
    }
    for (const auto& [file, calculator] : content.ComponentsOf<SellMissionRewardsCalculator>(true, true)) {
        const auto& multipliers = calculator->ResourceWeightMultipliers();
        for (std::size_t i = 0; i < multipliers.size(); ++i) {
            // The index goes into the field path, so the fault points at the exact entry of the
            // list.
            if (!ResourceHasIcon(multipliers[i].resourceType)) {
                faults.push_back({file,
                                  ContentView::Where(*calculator, "SellMissionRewardsCalculator",
                                                     "resourceWeightMultipliers[" + std::to_string(i) + "].resourceType"),
                                  "the reward '" + PlayerResourceTypeName(multipliers[i].resourceType) +
                                      "' is not a resource " + ResourceAssetFile() + " lists with an icon"});
            }
        }
    }
    return faults;
}

}  // namespace

// The save's name, missions, is also the start of the paths in Check's messages, so the two have
// to change together.
GamePart MissionsPart() {
    return GamePart{
        .Name = "missions",
        .Save = {MakeSavePart<SavedMissions>("missions", &Capture, &Check, &Apply)},
        .Dump = {{"missions", &MissionsSection},
                 {"orderStrip", &OrderStripSection},
                 {"missionBoard", &MissionBoardSection}},
        .CheckContent = &CheckContent,
        .ShowContent =
            [](Engine::Scene& scene) {
                // Goes through the scene's managers one by one, whereas saving and the dump work
                // with the single one that their find functions return.
                for (SellMissionManager* missions : GameParts::AllInScene<SellMissionManager>(scene)) {
                    missions->TakeAuthoredMissions();
                }
            },
    };
}
