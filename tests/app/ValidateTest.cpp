// `merge-board-tool validate`: the real content passes, and a copy of it broken in one way per
// row shows that fault as a line naming the file and the field, with exit status 1.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs the validate command as a process of its own and judges it by its exit status and what it
// prints. A row of the case table pairs an edit of the content with the start of the line that
// edit must cause; the parameterized test copies the content, applies the edit, runs the tool and
// searches its output. The edits work on parsed JSON that is written back whole, or replace, move
// and remove files. The copy must exist before the edit and the edit must be on disk before the
// run; each case has its own temporary folder, so cases do not affect each other.
std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) + "\nstdout:\n" +
           result.Out + "\nstderr:\n" + result.Err;
}

// The extra arguments follow the subcommand. An empty list gives the tool no folder at all, which
// is what the environment test needs.
AppTests::ProcessResult Validate(const std::vector<std::string>& extra, const AppTests::EnvironmentChanges& environment = {}) {
    std::vector<std::string> arguments = {"validate"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return AppTests::Run(MB_TOOL_PATH, arguments, environment);
}

// The file must hold valid JSON: parse throws otherwise, and the test that called it fails there.
Json ReadJson(const fs::path& file) { return Json::parse(TestSupport::ReadFile(file)); }

// The old text is replaced as a whole. The stream does not create folders, so the parent must
// exist already, and it closes on return, so the text is on disk before the tool starts.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::trunc);
    out << text;
}

// The keys come out in alphabetical order and indented by two, so the copy may differ from the
// source in layout as well as in the edited value.
void WriteJson(const fs::path& file, const Json& json) { WriteText(file, json.dump(2)); }

/// Edits a JSON file of the copy in place.
void EditJson(const fs::path& file, const std::function<void(Json&)>& edit) {
    // The file is written back even when the edit matched nothing. Such a case then shows up in
    // the test as a missing fault line, not as an error here.
    Json json = ReadJson(file);
    edit(json);
    WriteJson(file, json);
}

/// Calls `edit` with every component of the class in a scene or template tree.
void ForEachComponent(Json& objects, const std::string& className, const std::function<void(Json&)>& edit) {
    // A parent is visited before its children and siblings in file order. EditChestWith depends on
    // this order for which chest counts as the first.
    for (Json& object : objects) {
        for (Json& component : object["components"]) {
            if (component["class"] == className) {
                edit(component);
            }
        }
        // The check matters because operator[] on a JSON object that can be changed would insert a
        // null "children" into each leaf of the tree.
        if (object.contains("children")) {
            ForEachComponent(object["children"], className, edit);
        }
    }
}

// The edit is called for every component of the class in the game scene. A case that means just
// one of them has to pick it out itself, by a text, a value or a flag.
void EditScene(const fs::path& dir, const std::string& className, const std::function<void(Json&)>& edit) {
    EditJson(dir / "scenes" / "Game.scene.json", [&](Json& scene) { ForEachComponent(scene["objects"], className, edit); });
}

/// The first chest whose types include `type`.
void EditChestWith(const fs::path& dir, const std::string& type, const std::function<void(Json&)>& edit) {
    // Set by the first match, so later chests with the same type stay untouched, and read at the
    // end to tell that a match was found.
    bool done = false;
    EditScene(dir, "Chest", [&](Json& chest) {
        Json& types = chest["fields"]["spawnedItemTypes"];
        // The whole entry is compared, so an entry with any key besides itemId would not match.
        if (!done && std::find(types.begin(), types.end(), Json{{"itemId", type}}) != types.end()) {
            edit(types);
            done = true;
        }
    });
    // A failed assertion returns from this helper alone: the caller goes on, but the test is
    // marked as failed with this message.
    ASSERT_TRUE(done) << "no chest makes " << type;
}

/// One offer of the shop, its fields edited.
void EditOffer(const fs::path& dir, const std::string& id, const std::function<void(Json&)>& edit) {
    EditJson(dir / "shop" / "offers" / (id + ".asset.json"), [&](Json& asset) { edit(asset["fields"]); });
}

/// The mission board's hint: one line, 900 pixels wide, at font size 34.
void SetHint(const fs::path& dir, const std::string& text) {
    // The label is recognised by its shipped wording. After one call that wording is gone, so a
    // second call on the same copy would change nothing.
    EditScene(dir, "TextLabel", [&](Json& c) {
        if (c["fields"]["text"] == "Collect an order to sell its items") {
            c["fields"]["text"] = text;
        }
    });
}

struct FaultCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // characters that GoogleTest accepts there.
    const char* Name;
    // Receives the root of the copied content folder and may change anything in it.
    std::function<void(const fs::path&)> BreakIt;
    const char* Line;  ///< a fault line starts with this
};

// A row's line may stop before the end of the real one, because just its start is compared. Rows
// use this to leave out measured widths and the wording of reasons that come from elsewhere. An
// edit may cause further faults too; the row needs its own line among them.
const std::vector<FaultCase>& Cases() {
    static const std::vector<FaultCase> cases = {
        {"aTemplateTheSceneNamesIsMissing",
         [](const fs::path& dir) {
             // Only the name changes; no template file is touched, so the fault is in the
             // reference of the scene.
             EditScene(dir, "ItemSpawner", [](Json& c) { c["fields"]["mergeItemOriginal"] = {{"template", "prefab_missing"}}; });
         },
         "scenes/Game.scene.json: object 'Canvas/BoardManagers': ItemSpawner.mergeItemOriginal: names the template "
         "'prefab_missing', which does not exist (no prefab_missing.template.json)"},
        {"aPictureAnAssetNamesIsMissing", [](const fs::path& dir) { fs::remove(dir / "items" / "leaf_3.svg"); },
         "data/leaf.asset.json: mergeItemVariantDatas[3].sprite: names the asset 'items/leaf_3', which does not exist"},
        {"aLevelHasNoPicture",
         [](const fs::path& dir) {
             // Different from the row above, which keeps the name and removes the picture: here
             // the level names no picture at all. Entries count from 0, so entry 2 is level 2.
             EditJson(dir / "data" / "leaf.asset.json", [](Json& a) { a["fields"]["mergeItemVariantDatas"][2]["sprite"] = nullptr; });
         },
         "data/leaf.asset.json: mergeItemVariantDatas[2].sprite: level 2 of 'leaf' has no picture"},
        {"aLevelHasNoLevelObjectInTheItemTemplate",
         [](const fs::path& dir) {
             EditJson(dir / "data" / "leaf.asset.json", [](Json& a) {
                 Json& levels = a["fields"]["mergeItemVariantDatas"];
                 // Repeating the last level makes seven where the template still has six level
                 // objects. The fault is therefore told for the template, although the edit was in
                 // the data.
                 levels.push_back(levels.back());
             });
         },
         "prefab_merge_item.template.json: object 'MergeItem/Variant(leaf)': MergeItemVariant.mergeItemVariantLevels: 6 "
         "level object(s) for the 7 level(s) of 'leaf' (run merge-board-tool populate-variants)"},
        {"aTypeHasTooFewLevels",
         [](const fs::path& dir) {
             EditJson(dir / "data" / "gem.asset.json", [](Json& a) {
                 Json& levels = a["fields"]["mergeItemVariantDatas"];
                 // Everything from the fourth level on goes, which leaves 3, one below the
                 // smallest number allowed.
                 levels.erase(levels.begin() + 3, levels.end());
             });
         },
         "data/gem.asset.json: mergeItemVariantDatas: 3 level(s); an item type has 4 to 20"},
        {"twoTypesShareAnId",
         [](const fs::path& dir) { fs::copy_file(dir / "data" / "leaf.asset.json", dir / "data" / "leaf_copy.asset.json"); },
         "data/leaf_copy.asset.json: mergeItemTypeId: the id 'leaf' is taken by data/leaf.asset.json already"},
        {"noChestProducesAMissionsType",
         [](const fs::path& dir) {
             // Takes out the first type of that chest, so the row relies on the star standing
             // first in its list and on no other chest making stars.
             EditChestWith(dir, "star", [](Json& types) { types.erase(types.begin()); });
         },
         "missions/SellMissions.asset.json: sellMissionDatas[3].requirements[1].typeId: no chest produces 'star', so the "
         "mission cannot be completed"},
        {"aMissionAsksForALevelItsTypeLacks",
         [](const fs::path& dir) {
             // The levels of the leaf run from 0 to 5, so 9 is past the end while the type itself
             // is still known.
             EditJson(dir / "missions" / "SellMissions.asset.json",
                      [](Json& a) { a["fields"]["sellMissionDatas"][0]["requirements"][0]["level"] = 9; });
         },
         "missions/SellMissions.asset.json: sellMissionDatas[0].requirements[0].level: 'leaf' has no level 9 (its levels "
         "are 0 to 5)"},
        {"aMissionAsksForAnUnknownType",
         [](const fs::path& dir) {
             EditJson(dir / "missions" / "SellMissions.asset.json",
                      [](Json& a) { a["fields"]["sellMissionDatas"][1]["requirements"][0]["typeId"]["itemId"] = "ghost"; });
         },
         "missions/SellMissions.asset.json: sellMissionDatas[1].requirements[0].typeId: no item type 'ghost'"},
        {"aChestNamesAnUnknownType",
         [](const fs::path& dir) {
             // The first chest that makes leaves is the wooden one. It has two types, so the added
             // one is entry 2, as the expected line says.
             EditChestWith(dir, "leaf", [](Json& types) { types.push_back({{"itemId", "ghost"}}); });
         },
         "scenes/Game.scene.json: object 'Canvas/Board/Chests/Chest(wood)': Chest.spawnedItemTypes[2]: no item type 'ghost'"},
        {"aRewardNamesAResourceWithoutAnIcon",
         [](const fs::path& dir) {
             EditJson(dir / "PlayerResourceDataAsset.asset.json", [](Json& a) {
                 Json& datas = a["fields"]["playerResourceDatas"];
                 for (auto it = datas.begin(); it != datas.end(); ++it) {
                     if ((*it)["playerResourceType"] == "Gems") {
                         datas.erase(it);
                         // The loop must end here: erasing has made the iterator invalid.
                         break;
                     }
                 }
             });
         },
         "scenes/Game.scene.json: object 'Canvas/BoardManagers': SellMissionRewardsCalculator.resourceWeightMultipliers[2]."
         "resourceType: the reward 'Gems' is not a resource PlayerResourceDataAsset.asset.json lists with an icon"},
        {"theResourceAssetIsMissing", [](const fs::path& dir) { fs::remove(dir / "PlayerResourceDataAsset.asset.json"); },
         ".: PlayerResourceDataAsset.asset.json: the resource asset is missing: "},
        {"aResourceIsListedTwice",
         [](const fs::path& dir) {
             // The resource that stood at entry 1 is renamed to one listed already, and the fault
             // is told at that entry, the second listing.
             EditJson(dir / "PlayerResourceDataAsset.asset.json",
                      [](Json& a) { a["fields"]["playerResourceDatas"][1]["playerResourceType"] = "XP"; });
         },
         "PlayerResourceDataAsset.asset.json: Resource type XP is listed twice in 'PlayerResourceDataAsset.asset.json' "
         "(playerResourceDatas[1])"},
        {"aRewardNamesNoResource",
         [](const fs::path& dir) {
             // The name is not one of the known resources, unlike the Gems of the earlier row,
             // which are known but no longer listed. The ids in this line are blanked before the
             // comparison, so they may change with the scene.
             EditScene(dir, "SellMissionRewardsCalculator",
                       [](Json& c) { c["fields"]["resourceWeightMultipliers"][0]["resourceType"] = "Coins"; });
         },
         "scenes/Game.scene.json: object 'Canvas/BoardManagers' (id 688), component SellMissionRewardsCalculator (id 700), "
         "field 'resourceWeightMultipliers[0].resourceType': unknown value \"Coins\" (expected one of XP, Gold, Gems, Energy)"},
        {"aLabelsTextDoesNotFit",
         [](const fs::path& dir) {
             EditScene(dir, "TextLabel", [](Json& c) {
                 // Found by its wording, since the scene has many labels of this class.
                 if (c["fields"]["text"] == "Collect an order to sell its items") {
                     c["fields"]["text"] = "Collect an order to sell its items, and then collect another order, and one more";
                 }
             });
         },
         "scenes/Game.scene.json: object 'Canvas/MissionBoard/MissionBoardPanel/Panel/Hint': TextLabel.text: the text \"Collect an order to "
         "sell its items, and then collect another order, and one more\" at font size "},
        {"anItemNameDoesNotFitTheInfoPanel",
         [](const fs::path& dir) {
             EditJson(dir / "data" / "leaf.asset.json", [](Json& a) {
                 // The text lies in the item's data but is shown by a label of the scene, so the
                 // fault names the data file first and the label in brackets.
                 a["fields"]["mergeItemVariantDatas"][4]["description"] =
                     "A jewel leaf of the finest kind, found only in the deepest part of the oldest wood on the island";
             });
         },
         "data/leaf.asset.json: mergeItemVariantDatas[4].description (shown by 'Canvas/InfoPanel/Info/Text' in "
         "scenes/Game.scene.json): the text \"A jewel leaf"},
        {"anItemNameRunsUnderTheSellButton",
         [](const fs::path& dir) {
             EditJson(dir / "data" / "leaf.asset.json", [](Json& a) {
                 // Shorter than in the row above: the fault here is the room beside the sell
                 // button. The measured text has a second line with the level counted from 1, so
                 // entry 4 reads "Level 5".
                 a["fields"]["mergeItemVariantDatas"][4]["description"] = "Jewel Leaf of the Old Deep Wood";
             });
         },
         "data/leaf.asset.json: mergeItemVariantDatas[4].description (shown by 'Canvas/InfoPanel/Info/Text' beside the sell button "
         "in scenes/Game.scene.json): the text \"Jewel Leaf of the Old Deep Wood\\nLevel 5\" needs about "},
        {"theSellButtonIsTooSmallForAPrice",
         [](const fs::path& dir) {
             EditScene(dir, "TextLabel", [](Json& c) {
                 if (c["fields"]["text"] == "Sell for 1") {
                     // The font grows instead of the text, because the label's own text is just a
                     // sample: the tool measures the prices that can appear there. Which price it
                     // quotes is left open in the expected line.
                     c["fields"]["fontSize"] = 60;
                 }
             });
         },
         "scenes/Game.scene.json: object 'Canvas/InfoPanel/Sell/SellButton/Text': TextLabel.text (the sell button): the "
         "text \"Sell for "},
        {"theSellButtonRunsNothing",
         [](const fs::path& dir) {
             EditScene(dir, "Button", [](Json& c) {
                 // The quotes are part of the search, so a button is matched by the exact string
                 // "Sell" somewhere in its event and not by a longer name that contains it.
                 if (c["fields"]["onClickEvent"].dump().find("\"Sell\"") != std::string::npos) {
                     c["fields"]["onClickEvent"] = Json::array();
                 }
             });
         },
         "scenes/Game.scene.json: object 'Canvas/InfoPanel/Sell': ItemSeller.sellButton: the button on "
         "'Canvas/InfoPanel/Sell/SellButton' does not run this ItemSeller's Sell"},
        {"theUndoWouldNeverShow",
         [](const fs::path& dir) { EditScene(dir, "ItemSeller", [](Json& c) { c["fields"]["undoShowDelay"] = 6; }); },
         "scenes/Game.scene.json: object 'Canvas/InfoPanel/Sell': ItemSeller.undoShowDelay: is 6, not below "
         "undoSeconds (5): the undo would never show"},
        {"aPictureIsTooLarge",
         [](const fs::path& dir) {
             // A well-formed picture whose width alone is out of range. The expected line names
             // the file and leaves the reason open.
             WriteText(dir / "items" / "leaf_0.svg",
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5000\" height=\"300\"><rect width=\"10\" "
                       "height=\"10\"/></svg>\n");
         },
         "items/leaf_0.svg: "},
        {"aPictureIsALinkOutOfTheFolder",
         [](const fs::path& dir) {
             // The parent of the content copy is the test's own temporary folder, so the picture
             // ends up beside the content, not in it.
             const fs::path outside = dir.parent_path() / "outside.svg";
             fs::rename(dir / "items" / "leaf_2.svg", outside);
             // The link has the old name and leads to the same good picture, so what remains to
             // complain about is that it points out of the folder.
             fs::create_symlink(outside, dir / "items" / "leaf_2.svg");
         },
         "items/leaf_2.svg: Resources: 'items/leaf_2.svg' ("},
        {"theBuildListNamesAMissingScene",
         [](const fs::path& dir) { EditJson(dir / "build.json", [](Json& b) { b["scenes"].push_back("Shop"); }); },
         "build.json: scenes[2]: names the scene 'Shop', which does not exist (no scenes/Shop.scene.json)"},
        {"theFontTheFolderShipsIsNoFont",
         [](const fs::path& dir) {
             // WriteText does not create folders; create_directories does, and accepts one that is
             // there already.
             fs::create_directories(dir / "fonts");
             // The font belongs to no single content file, so the fault is told for the folder as
             // ".".
             WriteText(dir / "fonts" / "DejaVuSans.ttf", "not a font");
         },
         ".: the game's font cannot be opened, so no text was measured: the font '"},
        {"aTextFitsTheSystemFontButNotTheWiderOneTheFolderShips",
         [](const fs::path& dir) {
             // The letter i is narrow in DejaVu Sans, so 80 of them fit the line. In the
             // monospaced font each takes the width of any other letter, and the same text is too
             // long.
             SetHint(dir, std::string(80, 'i'));
             fs::create_directories(dir / "fonts");
             // The monospaced font is stored under the name of the game's font, which is what
             // makes the tool measure with it. The copy needs the DejaVu fonts installed at this
             // path.
             fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", dir / "fonts" / "DejaVuSans.ttf");
         },
         "scenes/Game.scene.json: object 'Canvas/MissionBoard/MissionBoardPanel/Panel/Hint': TextLabel.text: the text \"iiii"},
        {"aRequiredReferenceIsUnset",
         [](const fs::path& dir) { EditScene(dir, "ChestManager", [](Json& c) { c["fields"]["itemSpawner"] = nullptr; }); },
         "scenes/Game.scene.json: object 'Canvas/BoardManagers': ChestManager.itemSpawner: not set; ChestManager "
         "cannot work without it"},
        {"anOfferNamesAnUnknownResource",
         [](const fs::path& dir) { EditOffer(dir, "gold_pouch", [](Json& f) { f["priceResource"] = "Diamonds"; }); },
         "shop/offers/gold_pouch.asset.json: priceResource: 'Diamonds' is not a resource (the resources are XP, Gold, "
         "Gems, Energy)"},
        {"anOfferAddsAnUnknownResource",
         [](const fs::path& dir) { EditOffer(dir, "gem_handful", [](Json& f) { f["effect"]["resource"] = "Coins"; }); },
         "shop/offers/gem_handful.asset.json: effect.resource: 'Coins' is not a resource"},
        {"anOfferCostsNothing",
         [](const fs::path& dir) { EditOffer(dir, "energy_refill", [](Json& f) { f["priceAmount"] = 0; }); },
         "shop/offers/energy_refill.asset.json: priceAmount: the price 0 is not above 0"},
        {"anOfferHasANegativePrice",
         [](const fs::path& dir) { EditOffer(dir, "gold_pouch", [](Json& f) { f["priceAmount"] = -10; }); },
         "shop/offers/gold_pouch.asset.json: priceAmount: the price -10 is not above 0"},
        {"anOfferPlacesAnUnknownType",
         [](const fs::path& dir) {
             // The key inside itemType is replaced rather than the whole object, so the offer
             // keeps its shape and just the type is unknown.
             EditOffer(dir, "lucky_star", [](Json& f) { f["effect"]["itemType"]["itemId"] = "ghost"; });
         },
         "shop/offers/lucky_star.asset.json: effect.itemType: no item type 'ghost'"},
        {"anOfferPlacesALevelItsTypeLacks",
         [](const fs::path& dir) { EditOffer(dir, "lucky_star", [](Json& f) { f["effect"]["level"] = 9; }); },
         "shop/offers/lucky_star.asset.json: effect.level: 'star' has no level 9 (its levels are 0 to 5)"},
        {"anOfferHasNoIcon",
         [](const fs::path& dir) { EditOffer(dir, "gem_handful", [](Json& f) { f["icon"] = nullptr; }); },
         "shop/offers/gem_handful.asset.json: icon: the offer has no icon"},
        {"twoOffersShareAnId",
         [](const fs::path& dir) { EditOffer(dir, "lucky_star", [](Json& f) { f["id"] = "gold_pouch"; }); },
         "shop/offers/lucky_star.asset.json: id: the id 'gold_pouch' is taken by shop/offers/gold_pouch.asset.json"},
        {"anOffersNameDoesNotFitItsRow",
         [](const fs::path& dir) {
             // The pouch is the second offer of the shop, so the fault names the row Offer(1),
             // counted from 0.
             EditOffer(dir, "gold_pouch", [](Json& f) { f["name"] = "A pouch of gold so heavy it needs both hands"; });
         },
         "shop/offers/gold_pouch.asset.json: name (shown by 'Canvas/ShopView/Panel/Offer(1)/Name' in "
         "scenes/Game.scene.json): the text \"A pouch of gold"},
        {"theShopListsMoreOffersThanRows",
         [](const fs::path& dir) {
             EditScene(dir, "ShopManager",
                       [](Json& c) { c["fields"]["offers"].push_back({{"asset", "shop/offers/gold_pouch"}}); });
         },
         "scenes/Game.scene.json: object 'Canvas/ShopView': ShopManager.offers: 5 offers for 4 rows"},
        {"aLevelTableThatDoesNotIncrease",
         [](const fs::path& dir) {
             // Entry 0 is the step to level 2, so entry 2 is level 4. Its XP becomes 100, which is
             // not above the 120 of level 3 just before it.
             EditJson(dir / "levels" / "PlayerLevels.asset.json", [](Json& a) { a["fields"]["levels"][2]["xp"] = 100; });
         },
         "levels/PlayerLevels.asset.json: levels[2].xp: the XP 100 (level 4 as written) is not above 120, the XP of "
         "level 3: the table must increase"},
        {"aLevelRewardNamesAnUnknownResource",
         [](const fs::path& dir) {
             // Entry 0 is reported as level 2: a player starts at level 1, which has no entry.
             EditJson(dir / "levels" / "PlayerLevels.asset.json",
                      [](Json& a) { a["fields"]["levels"][0]["rewardResource"] = "Diamonds"; });
         },
         "levels/PlayerLevels.asset.json: levels[0].rewardResource: the reward names the unknown resource 'Diamonds' "
         "(level 2 as written) (known: XP, Gold, Gems, Energy)"},
        {"anEmptyLevelTable",
         [](const fs::path& dir) {
             EditJson(dir / "levels" / "PlayerLevels.asset.json", [](Json& a) { a["fields"]["levels"] = Json::array(); });
         },
         "levels/PlayerLevels.asset.json: levels: the table lists no level, so the player stays at level 1"},
        {"aChestHasNoPlaceForItsStock",
         [](const fs::path& dir) {
             bool done = false;
             EditScene(dir, "ChestStockView", [&](Json& c) {
                 // exchange returns the old flag and sets it in one step, so the condition holds
                 // for the first view alone and the other chests keep their labels. The first one
                 // visited is the wooden chest's.
                 if (!std::exchange(done, true)) {
                     c["fields"]["stockLabel"] = nullptr;
                 }
             });
         },
         "scenes/Game.scene.json: object 'Canvas/Board/Chests/Chest(wood)': ChestStockView.stockLabel: names no label: "
         "the chest has no place for its stock"},
        {"theVideosPerHourAreBelowZero",
         [](const fs::path& dir) { EditScene(dir, "VideoOffer", [](Json& c) { c["fields"]["videosPerHour"] = -1; }); },
         "scenes/Game.scene.json: object 'Canvas/HUD/VideoOffer': VideoOffer.videosPerHour: -1 videos a hour, below 0"},
        {"thePlayerLevelNamesNoTable",
         [](const fs::path& dir) {
             // Here the component names no table at all; in the row for the empty table the asset
             // is there and lists nothing.
             EditScene(dir, "PlayerLevel", [](Json& c) { c["fields"]["playerLevelDataAsset"] = nullptr; });
         },
         "scenes/Game.scene.json: object 'Canvas/PlayerLevel': PlayerLevel.playerLevelDataAsset: names no level table, "
         "so the player stays at level 1"},
        {"theLevelBannerIsTooSmallForTheHighestLevel",
         [](const fs::path& dir) {
             EditScene(dir, "TextLabel", [](Json& c) {
                 if (c["fields"]["text"] == "Level 2!") {
                     // The label's sample says "Level 2!", but the tool measures the widest case
                     // the table can lead to, "Level 20!", so the larger font is reported with
                     // that text.
                     c["fields"]["fontSize"] = 160;
                 }
             });
         },
         "scenes/Game.scene.json: object 'Canvas/PlayerLevel/Banner/Text': TextLabel.text (the level banner): the text "
         "\"Level 20!\" at font size 160"},
        {"theInfoPanelIsTooSmallForAMergesMessage",
         [](const fs::path& dir) {
             EditScene(dir, "TextLabel", [](Json& c) {
                 // This label has no text to know it by, so it is found by being empty at font
                 // size 36. The row depends on the info panel's label keeping that size.
                 if (c["fields"]["text"] == "" && c["fields"]["fontSize"] == 36) {
                     c["fields"]["fontSize"] = 90;
                 }
             });
         },
         "scenes/Game.scene.json: object 'Canvas/InfoPanel/Info/Text': TextLabel.text (a merge's message): the text "
         "\"Highest level reached\" at font size 90"},
        {"theOrderStripHasFewerEntriesThanTheOffer",
         [](const fs::path& dir) { EditScene(dir, "OrderStrip", [](Json& c) { c["fields"]["entries"].erase(3); }); },
         "scenes/Game.scene.json: object 'Canvas/Board/OrderStrip': OrderStrip.entries: 3 entries that fit an order, for "
         "an offer of 4 orders at once (activeMissionsAtOneTime of 'Canvas/BoardManagers'); the order strip is off"},
        {"anOrderStripEntryHasNoRoomForTheLargestMission",
         [](const fs::path& dir) {
             EditScene(dir, "OrderStripEntry", [](Json& c) {
                 if (c["fields"]["requirementCells"].size() == 3) {
                     // Entries with three cells lose the last one and have room for two, while the
                     // largest mission asks for three.
                     c["fields"]["requirementCells"].erase(2);
                 }
             });
         },
         "scenes/Game.scene.json: object 'Canvas/Board/OrderStrip/Entry(0)': OrderStripEntry.requirementCells: room for 2 "
         "requirement(s), but a mission of 'Canvas/BoardManagers' may ask for 3; the entry is left out"},
        {"anOrdersCountDoesNotFitItsCell",
         [](const fs::path& dir) {
             // The count is measured when complete, where it is longest: a quantity of 1000 gives
             // "1000/1000".
             EditJson(dir / "missions" / "SellMissions.asset.json",
                      [](Json& a) { a["fields"]["sellMissionDatas"][2]["requirements"][0]["quantity"] = 1000; });
         },
         "scenes/Game.scene.json: object 'Canvas/Board/OrderStrip/Entry(0)/Requirement(0)/Progress/Text': TextLabel.text "
         "(an order's count): the text \"1000/1000\" at font size 22"},
        {"anAssetIsMalformed", [](const fs::path& dir) { WriteText(dir / "missions" / "SellMissions.asset.json", "{\"kind\": "); },
         "missions/SellMissions.asset.json: "},
    };
    return cases;
}

// GoogleTest finds this by the argument's namespace, so it has to stay beside FaultCase. Failures
// then show the name of the case and not the bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.Name; }

class ValidateFault : public ::testing::TestWithParam<FaultCase> {};

/// The line with every "(id N)" as "(id _)".
std::string WithoutIds(const std::string& line) {
    // Built once and reused, as the function runs twice for each line of output. For example "(id
    // 688)" becomes "(id _)".
    static const std::regex id(R"(\(id [0-9]+\))");
    return std::regex_replace(line, id, "(id _)");
}

TEST_P(ValidateFault, IsOneLineNamingTheFileAndTheField) {
    const FaultCase& c = GetParam();
    TestSupport::TempDir dir;
    const fs::path content = dir.Path() / "content";
    // The copy is made afresh for each case, so an edit neither reaches the real content nor adds
    // to the edit of another row.
    fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
    c.BreakIt(content);
    const auto result = Validate({content.string()});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    std::istringstream lines(result.Out);
    std::string line;
    std::vector<std::string> faults;
    bool found = false;
    while (std::getline(lines, line)) {
        // rfind from position 0 asks whether the line starts with the text. The closing summary
        // starts with the folder's full path, while fault lines give a file relative to it, so
        // this tells the two apart.
        if (line.rfind(content.string() + ": ", 0) == 0) {
            EXPECT_NE(line.find("fault(s) found"), std::string::npos) << line;
            // The summary must not be counted as a fault, or the number checked at the end would
            // be one too high.
            continue;
        }
        faults.push_back(line);
        // Object and component ids move whenever the scene is laid out anew; the names hold.
        found = found || WithoutIds(line).rfind(WithoutIds(c.Line), 0) == 0;
        // Every line starts with a file of the folder.
        const std::string file = line.substr(0, line.find(": "));
        EXPECT_TRUE(fs::exists(content / file)) << line;
    }
    EXPECT_TRUE(found) << "expected a line starting with:\n" << c.Line << "\n" << Describe(result);
    // The number in the summary has to match the fault lines that were read, so extra faults from
    // one edit are fine as long as they are counted.
    EXPECT_NE(result.Out.find(std::to_string(faults.size()) + " fault(s) found"), std::string::npos) << result.Out;
}

// The generator uses the name of the row, so one case can be run by a filter such as
// *aPictureIsTooLarge instead of by its index.
INSTANTIATE_TEST_SUITE_P(Content, ValidateFault, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.Name); });

TEST(Validate, TheContentPasses) {
    const auto result = Validate({MB_CONTENT_DIR});
    EXPECT_EQ(result.ExitCode, 0) << Describe(result);
    // The output is compared as a whole: the folder appears as it was passed in, and no other line
    // may stand beside the summary.
    EXPECT_EQ(result.Out, std::string(MB_CONTENT_DIR) + ": no faults found\n");
}

TEST(Validate, TextsAreMeasuredWithTheGamesFont) {
    // Forty accented letters take about 840 of the hint's 900 pixels in DejaVu Sans; counted each
    // as wide as the widest letter they would take 1360.
    std::string accented;
    for (int i = 0; i < 40; ++i) {
        // One letter, but two bytes in UTF-8: the text has 40 letters in 80 bytes, so a measure
        // that counted bytes would not come to the right width.
        accented += "\u00e9";
    }
    auto withHint = [](const std::string& text) {
        TestSupport::TempDir dir;
        const fs::path content = dir.Path() / "content";
        fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
        SetHint(content, text);
        // The folder is gone once this returns. The result holds the output as text, so the checks
        // below do not need the files.
        return Validate({content.string()});
    };
    const auto fits = withHint(accented);
    EXPECT_EQ(fits.ExitCode, 0) << Describe(fits);
    // Twice the letters take about 1680 pixels, well over the 900 of the line, so the measure is
    // shown to have an upper limit too.
    const auto tooWide = withHint(accented + accented);
    EXPECT_EQ(tooWide.ExitCode, 1) << Describe(tooWide);
    EXPECT_NE(tooWide.Out.find("Hint': TextLabel.text: the text"), std::string::npos) << Describe(tooWide);
}

TEST(Validate, APartNamesEveryFaultOfItsContentNotOnlyTheFirst) {
    TestSupport::TempDir dir;
    const fs::path content = dir.Path() / "content";
    fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
    // No chest is singled out here, so each one gets the unknown type. Both have two types of
    // their own, which puts it at entry 2 in each.
    EditScene(content, "Chest", [](Json& chest) { chest["fields"]["spawnedItemTypes"].push_back({{"itemId", "ghost"}}); });
    EditJson(content / "missions" / "SellMissions.asset.json", [](Json& a) {
        a["fields"]["sellMissionDatas"][0]["requirements"][0]["level"] = 9;
        // A second mission with another kind of fault, to show that the check of the missions goes
        // on after the first.
        a["fields"]["sellMissionDatas"][1]["requirements"][0]["quantity"] = 0;
    });
    EditJson(content / "levels" / "PlayerLevels.asset.json", [](Json& a) {
        // Entry 1 is level 3, and 10 is not above the 50 of the entry before it.
        a["fields"]["levels"][1]["xp"] = 10;
        a["fields"]["levels"][4]["rewardResource"] = "Coins";
        // The same entry has an unknown resource and an amount below 0, and both must be told,
        // each on its own field.
        a["fields"]["levels"][4]["rewardAmount"] = -2;
    });
    const auto result = Validate({content.string()});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    // Parts of lines are searched rather than whole ones, and their order in the output does not
    // matter.
    for (const char* line : {"Chest(wood)': Chest.spawnedItemTypes[2]: no item type 'ghost'",
                             "Chest(sea)': Chest.spawnedItemTypes[2]: no item type 'ghost'",
                             "sellMissionDatas[0].requirements[0].level: 'leaf' has no level 9",
                             "sellMissionDatas[1].requirements[0].quantity: the quantity 0 is below 1",
                             "levels[1].xp: the XP 10 (level 3 as written) is not above 50",
                             "levels[4].rewardResource: the reward names the unknown resource 'Coins'",
                             "levels[4].rewardAmount: the reward -2 (level 6 as written) is below 0"}) {
        EXPECT_NE(result.Out.find(line), std::string::npos) << line << "\n" << Describe(result);
    }
}

TEST(Validate, WithoutAFolderItChecksTheOneContentNames) {
    const auto named = Validate({"--content", MB_CONTENT_DIR});
    EXPECT_EQ(named.ExitCode, 0) << Describe(named);
    // No argument names the folder in this run, so it can come from the environment variable
    // alone.
    const auto fromEnvironment = Validate({}, {{"MB_CONTENT_DIR", std::string(MB_CONTENT_DIR)}});
    EXPECT_EQ(fromEnvironment.ExitCode, 0) << Describe(fromEnvironment);
    // The summary begins with the folder that was checked, which shows that the one from the
    // variable was used.
    EXPECT_EQ(fromEnvironment.Out, std::string(MB_CONTENT_DIR) + ": no faults found\n");
}

TEST(Validate, AMissingFolderIsAFault) {
    TestSupport::TempDir dir;
    // The path lies in a fresh temporary folder and is never created, so it cannot exist by
    // chance.
    const auto result = Validate({(dir.Path() / "nothing").string()});
    // The exit status is the same 1 as for faults within the content, so the message is what tells
    // the two apart.
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    EXPECT_NE(result.Out.find("the resources folder does not exist"), std::string::npos) << Describe(result);
}

}  // namespace
