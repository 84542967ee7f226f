/*
 * Connects the player's energy and the chests to the game's common services: saving and restoring,
 * the state dump, the content check and the time spent away. EnergyAndChestsPart bundles these
 * functions into one GamePart. Each counter is saved as a single number, its time to full, and its
 * count follows from that. In a restore the check functions have to accept the data and the scene
 * before the apply functions run, because the latter do not repeat those tests.
 */
#include "chests/ChestsPart.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "Zelk/Serialization/ReflectionJson.h"
#include "chests/Chest.h"
#include "chests/ChestManager.h"
#include "chests/ChestStockView.h"
#include "chests/EnergyComponent.h"
#include "chests/EnergyManager.h"
#include "merge/BoardPart.h"
#include "progress/SavePart.h"
#include "resources/InfoWindow.h"

using Json = nlohmann::json;
using GameParts::FindInScene;
using GameParts::Quoted;

void SavedCounter::DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedCounter>& c) {
    // The string is the key in the saved data, so renaming it would leave existing saves without a
    // value under the new key.
    c.Field("timeToFull", &SavedCounter::timeToFull);
}

namespace {

EnergyComponent* EnergyOf(const Engine::Scene& scene) {
    const EnergyManager* manager = GameParts::Find<EnergyManager>(scene);
    // Null stands both for a scene without an EnergyManager and for a manager without a counter.
    return manager ? manager->Energy() : nullptr;
}

std::vector<Chest*> ChestsOf(const Engine::Scene& scene) {
    const ChestManager* manager = GameParts::Find<ChestManager>(scene);
    // An empty list can mean no manager or no chests; a caller that must tell them apart has to
    // look for the manager itself, as CheckChests does.
    return manager ? manager->Chests() : std::vector<Chest*>{};
}

}  // namespace

// Credits the same number of seconds to the energy and to each chest's stock, each on its own. A
// missing manager or counter is skipped, so a scene with only one of the two still gets its share.
void PayEnergyAndChestsTimeAway(Engine::Scene& scene, double seconds) {
    if (EnergyComponent* energy = EnergyOf(scene)) {
        energy->PayTimeAway(seconds);
    }
    for (Chest* chest : ChestsOf(scene)) {
        if (EnergyComponent* stock = chest ? chest->EnergyComponent() : nullptr) {
            stock->PayTimeAway(seconds);
        }
    }
}

namespace {

using SavedChests = std::vector<SavedCounter>;

// ---- the saved game ----

/// Why a counter's saved time cannot be used, or empty.
std::string CheckCounter(const SavedCounter& counter, const std::string& where) {
    // The finiteness test is needed beside the sign test: NaN and positive infinity are not below
    // 0 and would otherwise pass.
    if (!std::isfinite(counter.timeToFull) || counter.timeToFull < 0.0f) {
        return where + " has the refill time " + std::to_string(counter.timeToFull) + ", not a time of 0 or more";
    }
    return {};
}

/// Sets the counter to its saved time, within what the counter can hold. No refill is announced:
/// the saved totals hold the count already.
void SetCounter(EnergyComponent& counter, const SavedCounter& saved) {
    // A counter can be at most its maximum times the unit time away from full: 10 units at 60 s
    // allow 600 s, so a saved 900 s is cut to 600. The inner max keeps the upper bound from
    // falling below 0, since std::clamp requires ordered bounds.
    const double full = static_cast<double>(counter.MaxEnergy()) * counter.SingleEnergyRegenTime();
    counter.SetTimeToMaxEnergy(
        static_cast<float>(std::clamp(static_cast<double>(saved.timeToFull), 0.0, std::max(full, 0.0))));
}

SavedCounter CaptureEnergy(const Engine::Scene& scene) {
    const EnergyComponent* energy = EnergyOf(scene);
    // Without a counter 0 is stored, the same value as for a full one.
    return SavedCounter{energy ? energy->CurrentTimeToMaxEnergy() : 0.0f};
}

std::string CheckEnergy(const SavedCounter& saved, const Engine::Scene& scene) {
    // This test is what allows ApplyEnergy to use the counter without looking for null.
    if (!EnergyOf(scene)) {
        return "the scene " + Quoted(scene.Name()) + " has no EnergyManager with its counter for the energy it restores";
    }
    return CheckCounter(saved, "energy");
}

// Requires that CheckEnergy has accepted this same scene, because the result of EnergyOf is
// dereferenced untested.
void ApplyEnergy(const SavedCounter& saved, Engine::Scene& scene) { SetCounter(*EnergyOf(scene), saved); }

SavedChests CaptureChests(const Engine::Scene& scene) {
    SavedChests saved;
    for (const Chest* chest : ChestsOf(scene)) {
        const EnergyComponent* stock = chest ? chest->EnergyComponent() : nullptr;
        // A chest without a stock still gets an entry, so that entry i of the save keeps belonging
        // to chest i.
        saved.push_back(SavedCounter{stock ? stock->CurrentTimeToMaxEnergy() : 0.0f});
    }
    return saved;
}

std::string CheckChests(const SavedChests& saved, const Engine::Scene& scene) {
    // Only the manager's presence is demanded. A different number of chests is no fault, as
    // ApplyChests copes with both a longer and a shorter save.
    if (!GameParts::Find<ChestManager>(scene)) {
        return "the scene " + Quoted(scene.Name()) + " has no ChestManager for the chests it restores";
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // The first unusable counter ends the check, and its index goes into the message, such as
        // "chests[2]".
        if (std::string fault = CheckCounter(saved[i], "chests[" + std::to_string(i) + "]"); !fault.empty()) {
            return fault;
        }
    }
    return {};
}

/// One saved counter per chest, in the chest manager's order; a chest beyond the save keeps its
/// new game's stock.
void ApplyChests(const SavedChests& saved, Engine::Scene& scene) {
    const std::vector<Chest*> chests = ChestsOf(scene);
    // Stops at the shorter list: with 4 chests and 3 saved counters the first three are set, and
    // saved entries beyond the chests are ignored. Matching is by position alone, so reordering
    // the chests in the scene hands a saved stock to another chest.
    for (std::size_t i = 0; i < chests.size() && i < saved.size(); ++i) {
        if (EnergyComponent* stock = chests[i] ? chests[i]->EnergyComponent() : nullptr) {
            SetCounter(*stock, saved[i]);
        }
    }
}

// ---- the state dump ----

/// {"count", "max", "secondsToNext"} of the player's energy.
bool EnergySection(const Engine::Scene& scene, Json& out) {
    const EnergyManager* manager = FindInScene<EnergyManager>(scene);
    const EnergyComponent* energy = manager ? manager->Energy() : nullptr;
    // Returning false leaves the output untouched, whether the manager or just its counter is
    // missing.
    if (!energy) {
        return false;
    }
    out = Json{{"count", energy->GetCurrentEnergyTotal()},
               {"max", energy->MaxEnergy()},
               {"secondsToNext", energy->GetTimeToNextEnergyGain()}};
    return true;
}

/// [{"types", "open", "stock", "pos"}] per chest, in the chest manager's order.
bool ChestsSection(const Engine::Scene& scene, Json& out) {
    const ChestManager* manager = FindInScene<ChestManager>(scene);
    // No manager gives false, whereas a manager without chests gives true and an empty array.
    if (!manager) {
        return false;
    }
    Json chests = Json::array();
    for (const Chest* chest : manager->Chests()) {
        Json types = Json::array();
        for (const MergeItemTypeId& type : chest->SpawnedItemTypes()) {
            types.push_back(type.ItemId());
        }
        // May be null; the entry then reports a stock of 0, just as for an empty chest.
        const EnergyComponent* stock = chest->EnergyComponent();
        // What the chest shows of its stock: null where it has no label for it, or while full.
        const ChestStockView* view = chest->Owner().GetComponent<ChestStockView>();
        Json stockText = view && view->StockLabel() ? Json(view->StockText()) : Json();
        // Null keeps "no wait is shown" apart from a label whose text is empty.
        Json refillText = view && view->IsShowingEmpty() && view->RefillLabel() ? Json(view->RefillText()) : Json();
        chests.push_back(Json{{"types", std::move(types)},
                              {"open", chest->IsOpen()},
                              {"stock", stock ? stock->GetCurrentEnergyTotal() : 0},
                              {"pos", GameParts::PositionOf(chest->Owner())},
                              {"stockText", std::move(stockText)},
                              {"refillText", std::move(refillText)}});
    }
    out = std::move(chests);
    return true;
}

// ---- the content ----

std::vector<ContentFault> CheckContent(const ContentView& content) {
    std::vector<ContentFault> faults;
    const ContentItemTypes types = ItemTypesOf(content);
    const auto chests = content.ComponentsOf<Chest>(true, true);
    for (const auto& [file, chest] : chests) {
        const auto& produced = chest->SpawnedItemTypes();
        const ChestStockView* view = chest->Owner().GetComponent<ChestStockView>();
        // The two cases are reported at different places: a missing view against the chest, a
        // missing label against the view's own field.
        if (!view) {
            faults.push_back({file, ContentView::Where(*chest, "Chest", "ChestStockView"),
                              "the chest has no place for its stock label (no ChestStockView beside it)"});
        } else if (!view->StockLabel()) {
            faults.push_back({file, ContentView::Where(*view, "ChestStockView", "stockLabel"),
                              "names no label: the chest has no place for its stock"});
        }
        if (produced.empty()) {
            faults.push_back({file, ContentView::Where(*chest, "Chest", "spawnedItemTypes"), "the chest produces nothing"});
        }
        for (std::size_t i = 0; i < produced.size(); ++i) {
            // Reported entry by entry with its index, so an unknown type listed twice gives two
            // faults that can be told apart.
            if (!types.Known(produced[i].ItemId())) {
                faults.push_back({file, ContentView::Where(*chest, "Chest", "spawnedItemTypes[" + std::to_string(i) + "]"),
                                  "no item type '" + produced[i].ItemId() + "'"});
            }
        }
    }
    // What the info panel shows of the chests of its scene, and the chests' messages.
    for (const auto& [file, window] : content.ComponentsOf<InfoWindow>(true, true)) {
        const Engine::TextLabel* label = window->TextInfo();
        // A window without a label has nothing to test the texts against, so it is passed over and
        // not reported here.
        if (!label) {
            continue;
        }
        // TextFault returns an optional, and only an actual fault goes on the list.
        auto add = [&](std::optional<ContentFault> fault) {
            if (fault) {
                faults.push_back(std::move(*fault));
            }
        };
        for (const auto& [chestFile, chest] : content.ComponentsOf<Chest>(true, false)) {
            // Pairs a window with the chests of its own file only. A chest without types is
            // skipped because a press on it shows nothing, and the first pass has already reported
            // it.
            if (chestFile != file || chest->SpawnedItemTypes().empty()) {
                continue;
            }
            // Uses the same SpawnsText that the game sends to the panel, so the text under test is
            // the one the player would see.
            add(content.TextFault(file, *label,
                                  ContentView::Where(*chest, "Chest", "spawnedItemTypes") + " (shown by '" +
                                      label->Owner().Path() + "')",
                                  ChestManager::SpawnsText(*chest)));
        }
        // The empty chest's message at its widest wait.
        const std::string empty = ChestManager::ChestEmptyTextFor(59.0 * 60.0 + 59.0);
        for (const char* message : {ChestManager::NotEnoughEnergyText, empty.c_str(), ChestManager::BoardFullText}) {
            add(content.TextFault(file, *label, ContentView::Where(*label, "TextLabel", "text") + " (the chests' message)",
                                  message));
        }
    }
    return faults;
}

}  // namespace

std::set<std::string> ItemTypesChestsProduce(const ContentView& content) {
    // A set, so a type produced by several chests appears once.
    std::set<std::string> produced;
    const ContentItemTypes types = ItemTypesOf(content);
    for (const auto& [file, chest] : content.ComponentsOf<Chest>(true, true)) {
        for (const MergeItemTypeId& type : chest->SpawnedItemTypes()) {
            // Names missing from the content's item types are left out here; CheckContent is where
            // they are reported.
            if (types.Known(type.ItemId())) {
                produced.insert(type.ItemId());
            }
        }
    }
    return produced;
}

// The names "energy" and "chests" appear under both Save and Dump but stand for different data:
// the save holds only times to full, while the dump holds counts, positions and shown texts. Each
// save entry ties together the capture, check and apply functions of one data type, so a change to
// that type concerns all three.
GamePart EnergyAndChestsPart() {
    return GamePart{
        .Name = "energy and chests",
        .Save = {MakeSavePart<SavedCounter>("energy", &CaptureEnergy, &CheckEnergy, &ApplyEnergy),
                 MakeSavePart<SavedChests>("chests", &CaptureChests, &CheckChests, &ApplyChests)},
        .Dump = {{"energy", &EnergySection}, {"chests", &ChestsSection}},
        .CheckContent = &CheckContent,
        .PayTimeAway = &PayEnergyAndChestsTimeAway,
    };
}
