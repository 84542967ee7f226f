/*
 * Checks which callbacks SceneLoader raises around a scene change, and in what order. A request
 * through the loader raises the before-load callbacks and grants a permission; the next change of
 * the active scene uses that permission up and raises the loaded callbacks. A change that finds no
 * permission can be reported as an error. The loader's state is static, so the tests count on a
 * new FrameworkWorld starting with the flag clear and one permission in hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Zelk/FrameworkTestSupport.h"
#include "Zelk/SceneLoader.h"
#include "common/TestSupport.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

using Engine::LoadSceneMode;
using Zelk::SceneLoader;

namespace {

class Marker : public Engine::Component {};

class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() {
        fixture.World->SetBuildScenes({"Launch", "Second", "Third"});
        // The three callbacks write to one list, so a test can compare the order between different
        // kinds of event and not just their number.
        SceneLoader::BeforeSceneLoadAction.Add([this] { events.push_back("before"); });
        SceneLoader::LoadedFirstValidSceneAction.Add([this] {
            // Reads the flag while the callback runs, which shows whether it was set before the
            // event was raised or only after.
            events.push_back(std::string("first ") + (SceneLoader::HasLoadedValidScene() ? "flag set" : "flag clear"));
        });
        SceneLoader::LoadedSceneAction.Add([this](const std::vector<Engine::Component*>& components) {
            // Takes the name from the active scene, so the entry is right only if the new scene is
            // already active when the event comes.
            events.push_back("loaded " + fixture.World->ActiveScene().Name());
            lastComponents = components;
        });
    }

    FrameworkTests::FrameworkWorld fixture;
    std::vector<std::string> events;
    // Holds the list from the latest loaded event. The pointers are borrowed from the scene and
    // are good only while it stays loaded.
    std::vector<Engine::Component*> lastComponents;
};

TEST_F(SceneLoaderTest, TheFirstValidSceneIsRaisedOnceWithTheFlagAlreadySet) {
    EXPECT_FALSE(SceneLoader::HasLoadedValidScene());
    // Goes straight to the world and not through SceneLoader, so no "before" is expected for
    // Launch, while the two later loads have one each.
    fixture.World->LoadScene("Launch");  // the launch scene, loaded by the engine itself
    SceneLoader::LoadScene("Second");
    SceneLoader::LoadScene("Third");
    EXPECT_TRUE(SceneLoader::HasLoadedValidScene());
    EXPECT_EQ(events, (std::vector<std::string>{"first flag set", "loaded Launch", "before", "loaded Second", "before",
                                                "loaded Third"}));
}

TEST_F(SceneLoaderTest, ASceneWithAnEmptyNameChangesNoFlagAndKeepsAPendingPermission) {
    SceneLoader::EnableUnauthorizedSceneLoadErrors();
    fixture.World->LoadScene("");
    EXPECT_FALSE(SceneLoader::HasLoadedValidScene());
    EXPECT_TRUE(events.empty());
    // The permission from the start is still there for the first valid change.
    TestSupport::LogCapture log;
    fixture.World->LoadScene("Launch");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"first flag set", "loaded Launch"}));
}

// Launch uses up the permission present at the start, so the direct load of Second has none. That
// is reported only when errors are enabled and a before-load callback exists; with either one
// absent the change passes as a normal load.
TEST(SceneLoaderAuthorization, AChangeNotAskedForIsAnErrorOnlyWhenEnabledAndSomeoneListensBeforeLoads) {
    struct Case {
        bool Enabled;
        bool BeforeListeners;
        bool Error;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        // The callbacks added below capture this pass's world and list by reference, so a row must
        // not see callbacks left by the row before it.
        FrameworkTests::FrameworkWorld world;
        std::vector<std::string> loaded;
        SceneLoader::LoadedSceneAction.Add([&](const auto&) { loaded.push_back(world.World->ActiveScene().Name()); });
        if (c.BeforeListeners) {
            SceneLoader::BeforeSceneLoadAction.Add([] {});
        }
        if (c.Enabled) {
            SceneLoader::EnableUnauthorizedSceneLoadErrors();
        }
        world.World->LoadScene("Launch");  // accepted: the permission starts true
        // Capturing starts after Launch is loaded, so only messages from the second load are
        // counted.
        TestSupport::LogCapture log;
        world.World->LoadScene("Second");  // not through the loader
        SCOPED_TRACE(std::to_string(c.Enabled) + " " + std::to_string(c.BeforeListeners));
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "not started through SceneLoader"), c.Error ? 1u : 0u);
        EXPECT_EQ(log.Contains("SceneLoader.LoadScene"), c.Error);
        // A reported change also raises no loaded event, so the list stops at Launch in the error
        // row.
        const std::vector<std::string> expected =
            c.Error ? std::vector<std::string>{"Launch"} : std::vector<std::string>{"Launch", "Second"};
        EXPECT_EQ(loaded, expected);
    }
}

// The permission is a flag and not a counter. Two requests set it twice, the change to Second
// takes it, and the change to Third finds it gone although it was asked for.
TEST_F(SceneLoaderTest, TwoRequestsThenTwoChangesLeaveTheSecondChangeUnauthorized) {
    SceneLoader::EnableUnauthorizedSceneLoadErrors();
    fixture.World->LoadScene("Launch");
    auto first = SceneLoader::LoadSceneAsync("Second");
    auto second = SceneLoader::LoadSceneAsync("Third");
    TestSupport::LogCapture log;
    // Asynchronous loads finish as frames pass; three are enough for both here, which the next
    // check confirms before the log is read.
    fixture.Frames(3);
    ASSERT_TRUE(first->IsDone() && second->IsDone());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "'Third' became active by a load that was not started through"), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"first flag set", "loaded Launch", "before", "before", "loaded Second"}));
}

TEST_F(SceneLoaderTest, AnAdditiveLoadRaisesOnlyBeforeLoadAndLeavesThePermissionPending) {
    SceneLoader::EnableUnauthorizedSceneLoadErrors();
    fixture.World->LoadScene("Launch");
    events.clear();
    // An additive load leaves Launch active, so no change happens that could use up the permission
    // this request grants.
    SceneLoader::LoadScene("Second", LoadSceneMode::Additive);
    EXPECT_EQ(fixture.World->ActiveScene().Name(), "Launch");
    EXPECT_EQ(events, (std::vector<std::string>{"before"}));
    TestSupport::LogCapture log;
    fixture.World->LoadScene("Third");  // uses the pending permission
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "loaded Third"}));
}

TEST_F(SceneLoaderTest, ACallbackAddedAfterTheFirstValidSceneNeverRuns) {
    // The first-scene event is raised here and is not replayed for callbacks added later, not even
    // when Launch is loaded again.
    fixture.World->LoadScene("Launch");
    int late = 0;
    SceneLoader::LoadedFirstValidSceneAction.Add([&] { ++late; });
    SceneLoader::LoadScene("Second");
    SceneLoader::LoadScene("Launch");
    EXPECT_EQ(late, 0);
}

TEST_F(SceneLoaderTest, TheLoadedListHoldsEveryComponentOfTheSceneHiddenAndDisabledIncluded) {
    std::vector<Engine::Component*> made;
    // The world runs this builder when it loads the scene of that name, so it must be set before
    // LoadScene is called.
    fixture.Scenes["Launch"] = [&](Engine::Scene& scene) {
        Engine::SceneObject& first = scene.CreateObject("First");
        made.push_back(first.AddComponent<Marker>());
        Engine::SceneObject& child = scene.CreateObject("Hidden child", &first);
        child.SetShown(false);
        made.push_back(child.AddComponent<Marker>());
        Engine::SceneObject& second = scene.CreateObject("Second");
        second.SetShown(false);
        auto* disabled = second.AddComponent<Marker>();
        disabled->SetEnabled(false);
        made.push_back(disabled);
    };
    fixture.World->LoadScene("Launch");
    // Comparing vectors checks the order too: the first object, then its hidden child, then the
    // second object.
    EXPECT_EQ(lastComponents, made);

    // No builder is set for this name, so the scene has no components. The event still comes, with
    // an empty list.
    SceneLoader::LoadScene("Empty");
    EXPECT_TRUE(lastComponents.empty());
    EXPECT_EQ(events.back(), "loaded Empty");
}

TEST_F(SceneLoaderTest, EveryLoadOperationRaisesBeforeLoadAndLoadsTheScene) {
    fixture.World->LoadScene("Launch");
    const Zelk::LoadSceneParameters single(LoadSceneMode::Single);
    const Zelk::LoadSceneParameters additive(LoadSceneMode::Additive, Zelk::LocalPhysicsMode::Physics2D);
    struct Case {
        const char* What;
        std::function<void()> Load;
        const char* ActiveAfter;
        std::size_t LoadedScenes;
    };
    // The rows share one world and must keep their order. Index 2 is Third in the build list.
    // After "index" has made Second active, "index, parameters" adds Launch: Second stays active
    // with two scenes loaded, and the next single load brings the number back to one.
    const Case cases[] = {
        {"name, mode", [] { SceneLoader::LoadScene("Second", LoadSceneMode::Single); }, "Second", 1},
        {"name", [] { SceneLoader::LoadScene("Third"); }, "Third", 1},
        {"name, parameters", [&] { EXPECT_EQ(SceneLoader::LoadScene("Second", single).Name(), "Second"); }, "Second", 1},
        {"index, mode", [] { SceneLoader::LoadScene(2, LoadSceneMode::Single); }, "Third", 1},
        {"index", [] { SceneLoader::LoadScene(1); }, "Second", 1},
        {"index, parameters", [&] { EXPECT_EQ(SceneLoader::LoadScene(0, additive).Name(), "Launch"); }, "Second", 2},
        {"async index, mode", [] { SceneLoader::LoadSceneAsync(2, LoadSceneMode::Single); }, "Third", 1},
        {"async index", [] { SceneLoader::LoadSceneAsync(1); }, "Second", 1},
        {"async index, parameters", [&] { SceneLoader::LoadSceneAsync(0, additive); }, "Second", 2},
        {"async name, mode", [] { SceneLoader::LoadSceneAsync("Third", LoadSceneMode::Single); }, "Third", 1},
        {"async name", [] { SceneLoader::LoadSceneAsync("Launch"); }, "Launch", 1},
        {"async name, parameters", [&] { SceneLoader::LoadSceneAsync("Second", additive); }, "Launch", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        events.clear();
        c.Load();
        // Checked before any frame passes, so asynchronous calls too must raise the event at the
        // request and not at the end of the load.
        EXPECT_EQ(events.front(), "before");
        fixture.Frames(2);
        EXPECT_EQ(fixture.World->ActiveScene().Name(), c.ActiveAfter);
        EXPECT_EQ(fixture.World->Scenes().size(), c.LoadedScenes);
    }
}

TEST_F(SceneLoaderTest, AnUnknownSceneRaisesBeforeLoadAndTheEngineReportsIt) {
    // The reader gives a null scene for any name, which makes the engine throw. The exception
    // passes through the loader after "before" was raised, and no loaded event follows.
    fixture.World->SetSceneReader([](const std::string&) { return std::unique_ptr<Engine::Scene>(); });
    EXPECT_THROW(SceneLoader::LoadScene("Missing"), std::runtime_error);
    EXPECT_EQ(events, (std::vector<std::string>{"before"}));
}

}  // namespace
