#include <gtest/gtest.h>

#include "common/ContentTestClasses.h"
#include "common/TestSupport.h"
#include "engine/content/SceneFile.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

using ContentTests::ContentFolder;
using ContentTests::CreationLog;
using ContentTests::Probe;
using Engine::LoadSceneMode;
using Engine::Scene;
using Engine::SceneFile;
using Engine::World;

namespace {

/// A scene whose roots are named after the scene: NAME/A and NAME/B, each with a Probe, B's
/// pointing at A's (so B's creation shows whether A's fields were read first).
std::string SceneText(const std::string& name) {
    return R"({"objects": [
      {"id": 1, "name": ")" + name + R"(A", "components": [{"id": 2, "class": "Probe", "fields": {"count": 1}}]},
      {"id": 3, "name": ")" + name + R"(B", "components": [{"id": 4, "class": "Probe", "fields": {"count": 2, "peer": {"component": 2}}}]}
    ]})";
}

class SceneLoading : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("scenes/Menu.scene.json", SceneText("Menu"));
        folder_.Write("scenes/Game.scene.json", SceneText("Game"));
        folder_.Write("scenes/Shop.scene.json", SceneText("Shop"));
        folder_.Write("scenes/Broken.scene.json",
                      R"({"objects": [{"id": 1, "name": "Half", "components": [{"id": 2, "class": "Probe"}]},
                                      {"id": 3, "name": "Bad", "components": [{"id": 4, "class": "Nope"}]}]})");
        folder_.Write("build.json", R"({"scenes": ["Menu", "Game"]})");
        SceneFile::InstallSceneReader(world_);
        world_.ActiveSceneChangedAction.Add([this](Scene* previous, Scene* next) {
            changes_.push_back((previous ? "'" + previous->Name() + "'" : std::string("none")) + " -> '" + next->Name() + "'");
        });
    }

    std::vector<std::string> RootNames() const {
        std::vector<std::string> names;
        for (const Engine::SceneObject* root : world_.ActiveScene().RootObjects()) {
            names.push_back(root->Name());
        }
        return names;
    }

    ContentFolder folder_;
    World world_;
    std::vector<std::string> changes_;
};

}  // namespace

TEST_F(SceneLoading, LoadsByNameWithItsRootsInFileOrder) {
    EXPECT_EQ(world_.ActiveScene().Name(), "") << "the untitled start scene has an empty name";
    Scene& game = world_.LoadScene("Game");
    EXPECT_EQ(&world_.ActiveScene(), &game);
    EXPECT_EQ(game.Name(), "Game");
    EXPECT_EQ(game.BuildIndex(), 1);
    EXPECT_EQ(game.SourcePath(), (folder_.Path() / "scenes/Game.scene.json").string());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"GameA", "GameB"}));
    EXPECT_EQ(changes_, (std::vector<std::string>{"none -> 'Game'"})) << "a single load leaves no previous scene";
}

TEST_F(SceneLoading, EveryComponentIsCreatedInFileOrderWithItsFieldsBeforeAnyFirstFrame) {
    world_.LoadScene("Game");
    EXPECT_EQ(CreationLog(), (std::vector<std::string>{"GameA:1:-", "GameB:2:GameA/1"}));
}

TEST_F(SceneLoading, LoadsByBuildIndexFromTheBuildList) {
    EXPECT_EQ(world_.BuildScenes(), (std::vector<std::string>{"Menu", "Game"}));
    EXPECT_EQ(world_.LoadScene(0).Name(), "Menu");
    EXPECT_EQ(world_.LoadScene(1).Name(), "Game");
    EXPECT_EQ(world_.ActiveScene().BuildIndex(), 1);
    EXPECT_THROW(world_.LoadScene(2), std::out_of_range);
    EXPECT_EQ(world_.LoadScene("Shop").BuildIndex(), -1) << "a scene outside the build list";
}

TEST_F(SceneLoading, ASingleLoadReplacesTheScenesAndAnAdditiveOneAddsToThem) {
    world_.LoadScene("Menu");
    Engine::Ref<Probe> menuProbe(world_.ActiveScene().Root(0).GetComponent<Probe>());
    Scene& shop = world_.LoadScene("Shop", LoadSceneMode::Additive);
    EXPECT_EQ(world_.ActiveScene().Name(), "Menu") << "an additive load leaves the active scene";
    EXPECT_EQ(world_.Scenes().size(), 2u);
    EXPECT_TRUE(menuProbe);
    EXPECT_EQ(shop.RootCount(), 2u);
    world_.SetActiveScene(shop);

    world_.LoadScene("Game");
    EXPECT_EQ(world_.Scenes().size(), 1u);
    EXPECT_FALSE(menuProbe) << "the single load destroyed the old scenes";
    EXPECT_EQ(changes_, (std::vector<std::string>{"none -> 'Menu'", "'Menu' -> 'Shop'", "none -> 'Game'"}));
}

TEST_F(SceneLoading, ObjectsKeptAcrossLoadsSurviveASingleLoad) {
    world_.LoadScene("Menu");
    Engine::SceneObject& kept = world_.ActiveScene().Root(0);
    kept.KeepAcrossLoads();
    Engine::Ref<Engine::SceneObject> keptRef(&kept);
    Engine::Ref<Engine::SceneObject> lost(&world_.ActiveScene().Root(0));
    world_.LoadScene("Game");
    ASSERT_TRUE(keptRef);
    EXPECT_FALSE(lost);
    EXPECT_EQ(keptRef->Name(), "MenuA");
    EXPECT_EQ(&keptRef->OwnerScene(), &world_.KeptScene());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"GameA", "GameB"}));
}

TEST_F(SceneLoading, AnAsynchronousLoadReportsProgressAndCompletesOnALaterFrame) {
    world_.LoadScene("Menu");
    CreationLog().clear();
    auto load = world_.LoadSceneAsync("Game");
    EXPECT_FALSE(load->IsDone());
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    EXPECT_EQ(world_.ActiveScene().Name(), "Menu");
    EXPECT_TRUE(CreationLog().empty()) << "nothing of the new scene is created yet";
    int completions = 0;
    load->CompletedAction.Add([&](Engine::AsyncSceneLoad& done) {
        ++completions;
        EXPECT_EQ(done.LoadedScene(), &world_.ActiveScene());
    });

    world_.Step(1.0f / 60.0f);
    EXPECT_FALSE(load->IsDone()) << "it completes on a later frame, not the one it was asked in";
    world_.Step(1.0f / 60.0f);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Failed());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world_.ActiveScene().Name(), "Game");
    EXPECT_EQ(CreationLog(), (std::vector<std::string>{"GameA:1:-", "GameB:2:GameA/1"}));
}

TEST_F(SceneLoading, AFailingLoadLeavesThePreviousSceneActive) {
    Scene& menu = world_.LoadScene("Menu");
    Engine::Ref<Probe> menuProbe(menu.Root(0).GetComponent<Probe>());
    CreationLog().clear();
    try {
        world_.LoadScene("Broken");
        FAIL() << "no error";
    } catch (const Engine::ContentError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("Broken.scene.json: object 'Bad' (id 3), component Nope (id 4): unknown component class 'Nope'"),
                  std::string::npos)
            << message;
    }
    EXPECT_EQ(&world_.ActiveScene(), &menu);
    EXPECT_EQ(world_.Scenes().size(), 1u);
    EXPECT_TRUE(menuProbe);
    EXPECT_TRUE(CreationLog().empty()) << "nothing of the broken scene was created";

    TestSupport::LogCapture capture;
    auto load = world_.LoadSceneAsync("Broken");
    world_.StepFrames(2);
    EXPECT_TRUE(load->IsDone());
    EXPECT_TRUE(load->Failed());
    EXPECT_EQ(&world_.ActiveScene(), &menu);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error, "unknown component class 'Nope'"), 1u) << capture.All();
}

TEST_F(SceneLoading, AMissingOrUnnamedSceneIsAClearError) {
    world_.LoadScene("Menu");
    TestSupport::LogCapture capture;
    struct Case {
        std::string name;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{"Nowhere", "No scene 'Nowhere' in the resources folder (scenes/Nowhere.scene.json)"},
                                           {"", "without a name"},
                                           {"../Menu", "leaves the resources folder"}}) {
        try {
            world_.LoadScene(c.name);
            ADD_FAILURE() << "no error for '" << c.name << "'";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
        EXPECT_EQ(world_.ActiveScene().Name(), "Menu");
    }
}

TEST(SceneLoadingBuildList, AMalformedBuildListNamesTheFile) {
    ContentFolder folder;
    World world;
    for (const char* text : {"{\"scenes\": [\"Game\",]}", "{\"scenes\": \"Game\"}", "{\"scenes\": [\"Game\", 3]}"}) {
        folder.Write("build.json", text);
        try {
            SceneFile::InstallSceneReader(world);
            ADD_FAILURE() << "no error for " << text;
        } catch (const Engine::ContentError& error) {
            EXPECT_NE(std::string(error.what()).find("build.json"), std::string::npos) << error.what();
        }
    }
}

TEST(SceneLoadingBuildList, WithoutABuildListScenesStillLoadByName) {
    ContentFolder folder;
    folder.Write("scenes/Solo.scene.json", SceneText("Solo"));
    World world;
    SceneFile::InstallSceneReader(world);
    EXPECT_TRUE(world.BuildScenes().empty());
    EXPECT_EQ(world.LoadScene("Solo").RootCount(), 2u);
}
