/*
 * Exercises scene loading through a World, using small JSON scenes that are written to a content
 * folder before each fixture test. The fixture writes the scenes and the build list, installs the
 * scene reader, then subscribes to active scene changes. Tests load by name, by build index,
 * additively or asynchronously, and compare root names, recorded change strings and the creation
 * log. Ref handles taken before a load show which objects outlived it. Failing loads are checked
 * both for their message and for leaving the earlier scene in place.
 */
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
    // The raw literal closes around each use of name, so "Menu" gives roots MenuA and MenuB. Ids 1
    // to 4 are the same in every scene written this way, so scenes loaded side by side share ids
    // and a peer id must resolve within its own file.
    return R"({"objects": [
      {"id": 1, "name": ")" + name + R"(A", "components": [{"id": 2, "class": "Probe", "fields": {"count": 1}}]},
      {"id": 3, "name": ")" + name + R"(B", "components": [{"id": 4, "class": "Probe", "fields": {"count": 2, "peer": {"component": 2}}}]}
    ]})";
}

class SceneLoading : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("scenes/Menu.scene.json", SceneText("Menu"));
        folder.Write("scenes/Game.scene.json", SceneText("Game"));
        folder.Write("scenes/Shop.scene.json", SceneText("Shop"));
        // The first object is valid and only the second names an unknown class, so a reader that
        // created objects while still checking the file would leave Half behind.
        folder.Write("scenes/Broken.scene.json",
                      R"({"objects": [{"id": 1, "name": "Half", "components": [{"id": 2, "class": "Probe"}]},
                                      {"id": 3, "name": "Bad", "components": [{"id": 4, "class": "Nope"}]}]})");
        // Position in this list is the build index: Menu is 0 and Game is 1. Shop is left out on
        // purpose, to have a loadable scene without an index.
        folder.Write("build.json", R"({"scenes": ["Menu", "Game"]})");
        // Must come after build.json is written, because installing the reader is what reads the
        // build list.
        SceneFile::InstallSceneReader(world);
        // The previous scene may be null, which is recorded as none without quotes; a scene with
        // an empty name would show as '' instead.
        world.ActiveSceneChangedAction.Add([this](Scene* previous, Scene* next) {
            changes.push_back((previous ? "'" + previous->Name() + "'" : std::string("none")) + " -> '" + next->Name() +
                              "'");
        });
    }

    // Looks at the active scene only, so roots of additive scenes and of the kept scene do not
    // appear.
    std::vector<std::string> RootNames() const {
        std::vector<std::string> names;
        for (const Engine::SceneObject* root : world.ActiveScene().RootObjects()) {
            names.push_back(root->Name());
        }
        return names;
    }

    // Declared before the world, so the folder is constructed first and destroyed after it.
    ContentFolder folder;
    World world;
    std::vector<std::string> changes;
};

}  // namespace

TEST_F(SceneLoading, LoadsByNameWithItsRootsInFileOrder) {
    EXPECT_EQ(world.ActiveScene().Name(), "") << "the untitled start scene has an empty name";
    Scene& game = world.LoadScene("Game");
    // Comparing addresses shows that the returned reference is the active scene itself, not merely
    // one of the same name.
    EXPECT_EQ(&world.ActiveScene(), &game);
    EXPECT_EQ(game.Name(), "Game");
    EXPECT_EQ(game.BuildIndex(), 1);
    EXPECT_EQ(game.SourcePath(), (folder.Path() / "scenes/Game.scene.json").string());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"GameA", "GameB"}));
    EXPECT_EQ(changes, (std::vector<std::string>{"none -> 'Game'"})) << "a single load leaves no previous scene";
}

TEST_F(SceneLoading, EveryComponentIsCreatedInFileOrderWithItsFieldsBeforeAnyFirstFrame) {
    world.LoadScene("Game");
    // An entry reads object name, count, then the peer as name/count, or a dash without one. GameB
    // has count 2 and points at component 2, the Probe on GameA with count 1, hence
    // GameB:2:GameA/1. The exact match needs a log that was empty before the load.
    EXPECT_EQ(CreationLog(), (std::vector<std::string>{"GameA:1:-", "GameB:2:GameA/1"}));
}

TEST_F(SceneLoading, LoadsByBuildIndexFromTheBuildList) {
    EXPECT_EQ(world.BuildScenes(), (std::vector<std::string>{"Menu", "Game"}));
    EXPECT_EQ(world.LoadScene(0).Name(), "Menu");
    EXPECT_EQ(world.LoadScene(1).Name(), "Game");
    EXPECT_EQ(world.ActiveScene().BuildIndex(), 1);
    // The list holds two scenes, so 2 is the first index past its end.
    EXPECT_THROW(world.LoadScene(2), std::out_of_range);
    EXPECT_EQ(world.LoadScene("Shop").BuildIndex(), -1) << "a scene outside the build list";
}

TEST_F(SceneLoading, ASingleLoadReplacesTheScenesAndAnAdditiveOneAddsToThem) {
    world.LoadScene("Menu");
    // The handle does not keep the Probe alive; it turns false once the Probe is destroyed, which
    // is how the test sees the old scene go.
    Engine::Ref<Probe> menuProbe(world.ActiveScene().Root(0).GetComponent<Probe>());
    Scene& shop = world.LoadScene("Shop", LoadSceneMode::Additive);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu") << "an additive load leaves the active scene";
    EXPECT_EQ(world.Scenes().size(), 2u);
    EXPECT_TRUE(menuProbe);
    EXPECT_EQ(shop.RootCount(), 2u);
    // This explicit switch produces the 'Menu' -> 'Shop' entry; the additive load before it
    // records nothing.
    world.SetActiveScene(shop);

    world.LoadScene("Game");
    EXPECT_EQ(world.Scenes().size(), 1u);
    EXPECT_FALSE(menuProbe) << "the single load destroyed the old scenes";
    EXPECT_EQ(changes, (std::vector<std::string>{"none -> 'Menu'", "'Menu' -> 'Shop'", "none -> 'Game'"}));
}

TEST_F(SceneLoading, ObjectsKeptAcrossLoadsSurviveASingleLoad) {
    world.LoadScene("Menu");
    Engine::SceneObject& kept = world.ActiveScene().Root(0);
    kept.KeepAcrossLoads();
    Engine::Ref<Engine::SceneObject> keptRef(&kept);
    // KeepAcrossLoads has already taken MenuA out of the scene's roots, so Root(0) is now MenuB,
    // the object expected to be lost.
    Engine::Ref<Engine::SceneObject> lost(&world.ActiveScene().Root(0));
    world.LoadScene("Game");
    // An assertion rather than an expectation, because the handle is dereferenced below.
    ASSERT_TRUE(keptRef);
    EXPECT_FALSE(lost);
    EXPECT_EQ(keptRef->Name(), "MenuA");
    EXPECT_EQ(&keptRef->OwnerScene(), &world.KeptScene());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"GameA", "GameB"}));
}

TEST_F(SceneLoading, AnAsynchronousLoadReportsProgressAndCompletesOnALaterFrame) {
    world.LoadScene("Menu");
    // Drops Menu's entries, so that the later comparisons see only what Game creates.
    CreationLog().clear();
    auto load = world.LoadSceneAsync("Game");
    EXPECT_FALSE(load->IsDone());
    // A pending load reports 0.9 and reaches 1 only on completion, so progress alone must not be
    // taken as done before that.
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    EXPECT_TRUE(CreationLog().empty()) << "nothing of the new scene is created yet";
    int completions = 0;
    load->CompletedAction.Add([&](Engine::AsyncSceneLoad& done) {
        ++completions;
        // By the time the completion callback runs, the new scene is already the active one.
        EXPECT_EQ(done.LoadedScene(), &world.ActiveScene());
    });

    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(load->IsDone()) << "it completes on a later frame, not the one it was asked in";
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Failed());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world.ActiveScene().Name(), "Game");
    EXPECT_EQ(CreationLog(), (std::vector<std::string>{"GameA:1:-", "GameB:2:GameA/1"}));
}

TEST_F(SceneLoading, AFailingLoadLeavesThePreviousSceneActive) {
    Scene& menu = world.LoadScene("Menu");
    Engine::Ref<Probe> menuProbe(menu.Root(0).GetComponent<Probe>());
    CreationLog().clear();
    // A ContentError reaches the caller directly from a synchronous load. Its message leads from
    // the file through the object to the component, each with its id.
    try {
        world.LoadScene("Broken");
        FAIL() << "no error";
    } catch (const Engine::ContentError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("Broken.scene.json: object 'Bad' (id 3), component Nope (id 4): unknown component class 'Nope'"),
                  std::string::npos)
            << message;
    }
    EXPECT_EQ(&world.ActiveScene(), &menu);
    EXPECT_EQ(world.Scenes().size(), 1u);
    EXPECT_TRUE(menuProbe);
    EXPECT_TRUE(CreationLog().empty()) << "nothing of the broken scene was created";

    TestSupport::LogCapture capture;
    // The same failure in an asynchronous load is not thrown out of the frame step: it is logged
    // once, and the load ends both done and failed. Two frames match the successful case.
    auto load = world.LoadSceneAsync("Broken");
    world.StepFrames(2);
    EXPECT_TRUE(load->IsDone());
    EXPECT_TRUE(load->Failed());
    EXPECT_EQ(&world.ActiveScene(), &menu);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error, "unknown component class 'Nope'"), 1u) << capture.All();
}

TEST_F(SceneLoading, AMissingOrUnnamedSceneIsAClearError) {
    world.LoadScene("Menu");
    TestSupport::LogCapture capture;
    struct Case {
        std::string Name;
        std::string Expected;
    };
    // The temporary vector lives for the whole loop, so the reference to each case stays valid.
    for (const Case& c : std::vector<Case>{{"Nowhere", "No scene 'Nowhere' in the resources folder (scenes/Nowhere.scene.json)"},
                                           {"", "without a name"},
                                           {"../Menu", "leaves the resources folder"}}) {
        try {
            world.LoadScene(c.Name);
            // Unlike FAIL, this does not return from the test, so the remaining names are still
            // tried.
            ADD_FAILURE() << "no error for '" << c.Name << "'";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.Expected), std::string::npos) << error.what();
        }
        EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    }
}

// The three texts cover invalid JSON (a trailing comma), a string where the array belongs, and a
// number among the names. The fixture is not used, since it would install the reader with a valid
// list first.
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

// A missing build.json is not an error: the list is just empty, and loading by name does not
// depend on it.
TEST(SceneLoadingBuildList, WithoutABuildListScenesStillLoadByName) {
    ContentFolder folder;
    folder.Write("scenes/Solo.scene.json", SceneText("Solo"));
    World world;
    SceneFile::InstallSceneReader(world);
    EXPECT_TRUE(world.BuildScenes().empty());
    EXPECT_EQ(world.LoadScene("Solo").RootCount(), 2u);
}
