/*
 * Checks that pause, frame and quit events of the world reach the static actions through one kept
 * object, and that a broadcaster on a scene object reports the end of that object. The fixture
 * adds its listeners before any scene is loaded, and each test then drives the world and compares
 * what they recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zelk/ApplicationEventBroadcaster.h"
#include "Zelk/BeforeSceneDestroyBroadcaster.h"
#include "Zelk/FrameworkTestSupport.h"
#include "Zelk/SceneLoader.h"
#include "engine/core/SceneObject.h"

namespace {

class ApplicationEventBroadcasterTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the world already exists when the listeners
    // are added.
    ApplicationEventBroadcasterTest() {
        ApplicationEventBroadcaster::ApplicationPauseAction.Add(
            [this](bool paused) { events.push_back(paused ? "paused" : "resumed"); });
        ApplicationEventBroadcaster::ApplicationQuitAction.Add([this] { events.push_back("quit"); });
        ApplicationEventBroadcaster::UpdateAction.Add([this] { ++updates; });
    }
    FrameworkTests::FrameworkWorld fixture;
    std::vector<std::string> events;
    int updates = 0;
};

TEST_F(ApplicationEventBroadcasterTest, NothingIsRelayedBeforeTheFirstValidScene) {
    // An empty name does not count as a valid scene, so no relaying object is made.
    fixture.World->LoadScene("");
    fixture.World->SetPaused(true);
    fixture.World->SetPaused(false);
    fixture.Frames(3);
    EXPECT_EQ(fixture.CountObjects("ApplicationEventBroadcaster"), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(updates, 0);
}

TEST_F(ApplicationEventBroadcasterTest, OneKeptObjectFromTheFirstValidSceneRelaysPauseFramesAndQuit) {
    fixture.World->LoadScene("");
    fixture.World->LoadScene("Game");
    ASSERT_EQ(fixture.CountObjects("ApplicationEventBroadcaster"), 1);
    EXPECT_EQ(fixture.World->KeptScene().RootCount(), 1u);

    Zelk::SceneLoader::LoadScene("Shop");
    Zelk::SceneLoader::LoadScene("Game");
    EXPECT_EQ(fixture.CountObjects("ApplicationEventBroadcaster"), 1);

    fixture.Frames(4);
    // Exactly one update for each frame: a second relaying object left by the later loads would
    // make this 8.
    EXPECT_EQ(updates, 4);
    fixture.World->SetPaused(true);
    fixture.World->SetPaused(false);
    fixture.World->Quit();
    EXPECT_EQ(events, (std::vector<std::string>{"paused", "resumed", "quit"}));
}

TEST_F(ApplicationEventBroadcasterTest, WithoutListenersPauseQuitAndFramesDoNothing) {
    // Removes the listeners the fixture added, so the events below are raised with nobody
    // listening.
    ApplicationEventBroadcaster::ResetForTests();
    fixture.World->LoadScene("Game");
    fixture.Frames(2);
    fixture.World->SetPaused(true);
    fixture.World->Quit();
    EXPECT_TRUE(events.empty());
}

TEST(BeforeSceneDestroyBroadcaster, RaisesWhenItsObjectIsDestroyedOrItsSceneUnloaded) {
    FrameworkTests::FrameworkWorld fixture;
    int destroyed = 0;
    fixture.Scenes["Game"] = [&](Engine::Scene& scene) {
        scene.CreateObject("Quiet").AddComponent<BeforeSceneDestroyBroadcaster>();  // nobody listens
        scene.CreateObject("Panel").AddComponent<BeforeSceneDestroyBroadcaster>()->BeforeSceneDestroyedEvent.Add(
            [&] { ++destroyed; });
    };
    fixture.World->LoadScene("Game");
    // Root 1 is the Panel, because roots are numbered from 0 in the order they were created.
    auto* panel = fixture.World->ActiveScene().Root(1).GetComponent<BeforeSceneDestroyBroadcaster>();
    panel->Owner().Destroy();
    EXPECT_EQ(destroyed, 0);  // at the end of the frame
    fixture.Frame();
    EXPECT_EQ(destroyed, 1);

    // The scene is built again with a new Panel and listener, so unloading it takes the count from
    // 1 to 2.
    fixture.World->LoadScene("Game");
    fixture.World->LoadScene("Shop");  // unloads the second Game scene
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
