// One way to wire a scene: every reference a game or framework component cannot work without is
// declared in its Describe, and the shipped content with that one reference left unset fails to
// load, naming the object, the component and the field.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/ContentError.h"
#include "engine/core/Wiring.h"
#include "engine/core/World.h"
#include "game/GameRegistration.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

/// The references each component class cannot work without. Every other reference is optional by
/// design: a look, a label or a parent the component does without (it shows less, or uses its own
/// object), the templates the grid is laid out from while editing, and the editor-only spawner
/// settings.
const std::map<std::string, std::set<std::string>>& Expected() {
    static const std::map<std::string, std::set<std::string>> expected = {
        {"Chest", {"energyComponent"}},
        {"ChestManager", {"parentChests", "itemSpawner", "energyManager"}},
        {"CopyTextToClipboard", {"textComponent"}},
        {"DraggableItemHandler", {"boardInputHandler", "gridManager", "itemRowManager"}},
        {"EnergyManager", {"energyComponent", "playerResourcesController"}},
        {"GridTileStateManager", {"gridManager", "itemSelectedHandler", "boardInputHandler", "itemSpawner"}},
        {"HUDResourceElement", {"textCountUp"}},
        {"InfoWindow", {"textInfo"}},
        {"ItemRowManager", {"gridManager", "itemRowOriginal"}},
        {"ItemSelectedHandler", {"boardInputHandler"}},
        {"ItemSeller",
         {"itemSelectedHandler", "boardInputHandler", "itemSpawner", "gridManager", "playerResourcesController",
          "infoWindow", "sellButton", "sellLabel", "undoButton"}},
        {"ItemSpawner", {"mergeItemOriginal", "gridManager", "itemRowManager"}},
        {"LoadingScreen", {"screenObject"}},
        {"MergeHandler", {"boardInputHandler", "itemSpawner"}},
        {"MergeItem", {"canvasGroup", "moveToTarget"}},
        {"MergeItemVariant", {"mergeItemVariantDataAsset"}},
        {"MergeItemVariantLevel", {"image"}},
        {"PlayerMergeItemsManager", {"itemSpawner", "gridManager"}},
        {"SceneSwitcher", {"animationComponentSwitch", "animationClipToShop", "animationClipToBoard"}},
        {"OrderStrip", {"sellMissionManager", "playerMergeItemsManager"}},
        {"OrderStripRequirementCell", {"imageItem", "textProgress"}},
        {"PlayerLevel", {"playerLevelDataAsset", "playerResourcesController"}},
        {"HUDEnergyCountdown", {"energyClock", "textComponent"}},
        {"HUDLevelElement", {"levelText", "barTrack", "barFill"}},
        {"LevelBanner", {"banner", "text"}},
        {"ShopManager", {"playerResourcesController", "energyManager", "itemSpawner", "gridManager"}},
        {"OutOfEnergyPanel", {"panelObject", "energyManager"}},
        {"SellMissionBoardDisplay", {"sellMissionManager"}},
        {"SellMissionElement", {"sellMissionCollectElement"}},
        {"SellMissionManager",
         {"sellMissionDataAsset", "playerMergeItemsManager", "sellMissionRewardsCalculator",
          "playerResourcesController"}},
        {"SellMissionRequirementElement", {"textQuantity", "imageItem"}},
        {"SellMissionRewardElement", {"textValue"}},
        {"StandInAdScreen", {"screen"}},
        {"UiTextCountUp", {"textComponent"}},
        {"VideoOffer", {"energyTarget", "button"}},
    };
    return expected;
}

/// The files of the shipped content that hold components: the game scene first, then every template.
std::vector<fs::path> ContentFiles() {
    const fs::path root = MB_CONTENT_DIR;
    std::vector<fs::path> files = {root / "scenes" / "Game.scene.json"};
    std::vector<fs::path> templates;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 14 && name.substr(name.size() - 14) == ".template.json") {
            templates.push_back(entry.path());
        }
    }
    std::sort(templates.begin(), templates.end());
    files.insert(files.end(), templates.begin(), templates.end());
    return files;
}

/// Calls `visit` with every component record of the file and the path of its object.
void EachComponent(Json& document, const std::function<void(Json& component, const std::string& path)>& visit) {
    std::function<void(Json&, const std::string&)> walk = [&](Json& object, const std::string& parent) {
        const std::string path = (parent.empty() ? "" : parent + "/") + object["name"].get<std::string>();
        if (object.contains("components")) {
            for (Json& component : object["components"]) {
                visit(component, path);
            }
        }
        if (object.contains("children")) {
            for (Json& child : object["children"]) {
                walk(child, path);
            }
        }
    };
    for (Json& object : document["objects"]) {
        walk(object, "");
    }
}

/// The first wiring fault of the text read as a scene, or empty.
std::string WiringError(const std::string& text, const std::string& label) {
    try {
        Engine::CheckWiring(*Engine::SceneFile::Parse(text, label, "Wiring"));
    } catch (const Engine::ContentError& error) {
        return error.what();
    }
    return {};
}

/// Reads the text as a scene and takes it into a world: the error, or empty.
std::string LoadError(const std::string& text, const std::string& label) {
    Engine::World world;
    try {
        std::unique_ptr<Engine::Scene> scene = Engine::SceneFile::Parse(text, label, "Wiring");
        scene->SetSourcePath(label);
        world.AdoptScene(std::move(scene), Engine::LoadSceneMode::Single);
    } catch (const Engine::ContentError& error) {
        return error.what();
    }
    return {};
}

class SceneWiring : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameClasses();
        Engine::Resources::SetRoot(MB_CONTENT_DIR);
    }
    void TearDown() override { Engine::Resources::SetRoot({}); }
};

TEST_F(SceneWiring, TheRequiredReferencesAreTheOnesEachComponentCannotWorkWithout) {
    std::map<std::string, std::set<std::string>> declared;
    for (const Engine::ComponentClass* info : Engine::ComponentRegistry::All()) {
        for (const Engine::FieldInfo& field : info->Fields) {
            if (field.Requirement) {
                declared[info->Name].insert(field.Name);
            }
        }
    }
    EXPECT_EQ(declared, Expected());
}

TEST_F(SceneWiring, EachRequiredReferenceLeftUnsetFailsTheLoadNamingObjectComponentAndField) {
    struct Source {
        fs::path File;
        std::string Text;
        Json Document;
    };
    std::vector<Source> sources;
    for (const fs::path& file : ContentFiles()) {
        const std::string text = TestSupport::ReadFile(file);
        // Only files wired whole as they ship: a template may leave to the scene what it cannot know.
        if (WiringError(text, file.string()).empty()) {
            sources.push_back({file, text, Json::parse(text)});
        }
    }
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources.front().File.filename(), "Game.scene.json") << "the game scene loads as it ships";

    std::size_t cases = 0;
    for (const auto& [classKey, fields] : Expected()) {
        // Named first: clang 14 lets no lambda capture a structured binding.
        const std::string& className = classKey;
        for (const std::string& field : fields) {
            SCOPED_TRACE(className + "." + field);
            bool found = false;
            for (const Source& source : sources) {
                Json document = source.Document;
                std::string path;
                EachComponent(document, [&](Json& component, const std::string& objectPath) {
                    if (!found && component["class"] == className) {
                        component["fields"][field] = nullptr;
                        path = objectPath;
                        found = true;
                    }
                });
                if (!found) {
                    continue;
                }
                const std::string error = LoadError(document.dump(), source.File.string());
                EXPECT_EQ(error.rfind(source.File.string() + ": ", 0), 0u) << error;
                EXPECT_NE(
                    error.find("object '" + path + "', component " + className + ", field '" + field + "': not set"),
                    std::string::npos)
                    << error;
                ++cases;
                break;
            }
            EXPECT_TRUE(found) << "no shipped scene or template holds a " << className;
        }
    }
    std::size_t expected = 0;
    for (const auto& entry : Expected()) {
        expected += entry.second.size();
    }
    EXPECT_EQ(cases, expected);
}

// The seller's energy is named as any component (it is the chests' EnergyManager, which the seller
// does not see): one that keeps no energy still fails the load, naming the seller and the field.
TEST_F(SceneWiring, ASellerWhoseEnergyNamesAnotherComponentFailsTheLoad) {
    const fs::path file = fs::path(MB_CONTENT_DIR) / "scenes" / "Game.scene.json";
    Json document = Json::parse(TestSupport::ReadFile(file));
    std::string path;
    EachComponent(document, [&](Json& component, const std::string& objectPath) {
        if (component["class"] == "ItemSeller") {
            ASSERT_TRUE(component["fields"].contains("energyManager"));
            component["fields"]["energyManager"] = component["fields"]["playerResourcesController"];
            path = objectPath;
        }
    });
    ASSERT_FALSE(path.empty());
    const std::string error = LoadError(document.dump(), file.string());
    EXPECT_NE(error.find("ItemSeller on '" + path + "': the field energyManager names a PlayerResourcesController"),
              std::string::npos)
        << error;
}

}  // namespace
