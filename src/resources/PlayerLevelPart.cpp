/*
 * Connects the player's level to saving, the state dump, content checks and content reloads
 * through one GamePart of functions. Saving and restoring go through PlayerLevel in the scene and
 * carry only the highest level paid. The content check builds a PlayerLevelTable from each asset
 * to collect its faults, then again from the table each scene's PlayerLevel names, to learn the
 * highest level that the scene's labels must be able to show. Reloaded content reaches the game
 * when each PlayerLevel takes its table again.
 */
#include "resources/PlayerLevelPart.h"

#include <algorithm>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "Zelk/Serialization/ReflectionJson.h"
#include "engine/content/Registry.h"
#include "progress/SavePart.h"
#include "resources/HUDEnergyCountdown.h"
#include "resources/HUDLevelElement.h"
#include "resources/LevelBanner.h"
#include "resources/PlayerLevel.h"
#include "resources/ResourcesPart.h"

using Json = nlohmann::json;
using GameParts::FindInScene;
using GameParts::Quoted;

void SavedLevel::DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedLevel>& c) {
    c.Field("highestPaid", &SavedLevel::highestPaid);
}

namespace {

// ---- the saved game ----

SavedLevel Capture(const Engine::Scene& scene) {
    const PlayerLevel* level = GameParts::Find<PlayerLevel>(scene);
    return SavedLevel{level ? level->HighestLevelPaid() : 1};
}

// Returns the reason a save can't be restored, or an empty string when it can. Only the lower
// bound is tested: 0 is refused, while a level above the top of the current table passes.
std::string Check(const SavedLevel& saved, const Engine::Scene& scene) {
    if (!GameParts::Find<PlayerLevel>(scene)) {
        return "the scene " + Quoted(scene.Name()) + " has no PlayerLevel for the level it restores";
    }
    if (saved.highestPaid < 1) {
        return "level.highestPaid is " + std::to_string(saved.highestPaid) + ", not a level (levels start at 1)";
    }
    return {};
}

/// After the resources: the level the restored XP gives is paid already, and a higher one stays.
void Apply(const SavedLevel& saved, Engine::Scene& scene) {
    // The dereference has no test of its own: it needs the PlayerLevel whose absence Check
    // reports.
    GameParts::Find<PlayerLevel>(scene)->RestoreHighestLevelPaid(saved.highestPaid);
}

// ---- the state dump ----

/// {"level", "xp", "xpForNext" (null at the top), "bannerShown"}.
bool LevelSection(const Engine::Scene& scene, Json& out) {
    const PlayerLevel* level = FindInScene<PlayerLevel>(scene);
    if (!level) {
        return false;
    }
    const PlayerLevelInfo info = level->Info();
    const LevelBanner* banner = FindInScene<LevelBanner>(scene);
    out = Json{{"level", info.Level},
               {"xp", info.XP},
               {"xpForNext", info.NextLevelXP ? Json(*info.NextLevelXP) : Json(nullptr)},
               {"bannerShown", banner != nullptr && banner->IsShowing()}};
    return true;
}

// ---- the content ----

std::vector<ContentFault> CheckContent(const ContentView& content) {
    std::vector<ContentFault> faults;
    // Takes the optional result of a text check and keeps it only when there is a fault, so the
    // calls below need no test of their own.
    auto add = [&](std::optional<ContentFault> fault) {
        if (fault) {
            faults.push_back(std::move(*fault));
        }
    };
    for (const auto& [file, asset] : content.AssetsOf<PlayerLevelDataAsset>()) {
        const PlayerLevelTable table = PlayerLevelTable::From(*asset);
        for (const PlayerLevelFault& fault : table.Faults()) {
            faults.push_back({file, fault.Field, fault.What});
        }
        const auto& levels = asset->Levels();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const auto resource = ResourceNamed(levels[i].RewardResource());
            // An unknown resource name is skipped here because the table's faults already include
            // it. Rewards of 0 need no icon, and negative ones are reported by the table too.
            if (resource && levels[i].RewardAmount() > 0 && !ResourceHasIcon(*resource)) {
                faults.push_back({file, "levels[" + std::to_string(i) + "].rewardResource",
                                  "the reward '" + levels[i].RewardResource() + "' is not a resource " +
                                      ResourceAssetFile() + " lists with an icon"});
            }
        }
    }
    // The highest level of the scenes' tables, for the texts that show a level.
    std::map<std::string, std::int32_t> topLevelOf;
    for (const auto& [file, level] : content.ComponentsOf<PlayerLevel>(true, true)) {
        const PlayerLevelDataAsset* asset = level->DataAsset();
        if (!asset) {
            faults.push_back({file, ContentView::Where(*level, "PlayerLevel", "playerLevelDataAsset"),
                              "names no level table, so the player stays at level 1"});
            // Without a table there is no top level to record, so this component adds no entry for
            // the label checks below.
            continue;
        }
        if (!level->ResourcesController()) {
            faults.push_back({file, ContentView::Where(*level, "PlayerLevel", "playerResourcesController"),
                              "is not set, so the level never changes and pays nothing"});
        }
        // Several PlayerLevels in one file share an entry, and the highest top level wins: tables
        // with tops 5 and 12 leave 12. A new entry starts at 0, below any TopLevel(), which is at
        // least 1.
        topLevelOf[file] = std::max(topLevelOf[file], PlayerLevelTable::From(*asset).TopLevel());
    }
    for (const auto& [file, banner] : content.ComponentsOf<LevelBanner>(true, true)) {
        // The count test comes before the lookup because operator[] would add a missing file with
        // level 0, and the banner would then be checked with a level that doesn't exist.
        if (const Engine::TextLabel* label = banner->Text(); label && topLevelOf.count(file)) {
            add(content.TextFault(file, *label, ContentView::Where(*label, "TextLabel", "text") + " (the level banner)",
                                  LevelBanner::TextFor(topLevelOf[file])));
        }
    }
    for (const auto& [file, element] : content.ComponentsOf<HUDLevelElement>(true, true)) {
        if (const Engine::TextLabel* label = element->LevelText(); label && topLevelOf.count(file)) {
            add(content.TextFault(file, *label, ContentView::Where(*label, "TextLabel", "text") + " (the HUD's level)",
                                  std::to_string(topLevelOf[file])));
        }
    }
    for (const auto& [file, countdown] : content.ComponentsOf<HUDEnergyCountdown>(true, true)) {
        const Engine::TextLabel* label = countdown->TextComponent();
        if (!label) {
            continue;
        }
        const std::string where = ContentView::Where(*label, "TextLabel", "text") + " (the energy's wait)";
        add(content.TextFault(file, *label, where, HUDEnergyCountdown::FullText));
        // Besides the full text, the label is checked with the wait for one whole energy. This
        // needs a clock with a positive period; without one only the full text is checked.
        if (const IEnergyClock* clock = countdown->Clock(); clock && clock->SecondsPerEnergy() > 0) {
            add(content.TextFault(file, *label, where, HUDEnergyCountdown::TextFor(false, clock->SecondsPerEnergy())));
        }
    }
    return faults;
}

}  // namespace

GamePart PlayerLevelPart() {
    return GamePart{
        .Name = "player level",
        .Save = {MakeSavePart<SavedLevel>("level", &Capture, &Check, &Apply, LevelSaveVersion)},
        .Dump = {{"level", &LevelSection}},
        .CheckContent = &CheckContent,
        .ShowContent =
            [](Engine::Scene& scene) {
                // Each PlayerLevel takes its table again, so that levels changed in the content
                // apply to a running scene.
                for (PlayerLevel* level : GameParts::AllInScene<PlayerLevel>(scene)) {
                    level->TakeTable();
                }
            },
    };
}
