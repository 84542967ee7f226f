// The framework's start-up against the real game scene, as the runner starts it: hooks first,
// then the engine loads the launch scene by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Zelk/FrameworkTestSupport.h"
#include "Zelk/SceneLoader.h"
#include "board/GridManager.h"
#include "common/TestSupport.h"
#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/SceneObject.h"

// The listeners go in before LoadScene, because what is raised during the load is not kept for a
// later reader.
TEST(FrameworkGameScene, TheLaunchSceneIsTheFirstValidSceneAndListsItsComponents) {
    FrameworkTests::FrameworkWorld fixture;  // registers the game's classes
    Engine::Resources::SetRoot(MB_CONTENT_DIR);
    MergeItemDataAccessor::Initialize();
    PlayerResourceDataAccessor::Initialize();
    // The fixture's own reader fills scenes from the Scenes map, which is empty here, so without
    // this step "Game" would load with no objects.
    Engine::SceneFile::InstallSceneReader(*fixture.World);
    Zelk::SceneLoader::EnableUnauthorizedSceneLoadErrors();
    Zelk::SceneLoader::BeforeSceneLoadAction.Add([] {});
    int firstValid = 0;
    std::vector<Engine::Component*> listed;
    Zelk::SceneLoader::LoadedFirstValidSceneAction.Add([&] { ++firstValid; });
    Zelk::SceneLoader::LoadedSceneAction.Add([&](const std::vector<Engine::Component*>& components) { listed = components; });

    // Capture starts after the set-up, so the error count covers the load and the three frames.
    TestSupport::LogCapture log;
    fixture.World->LoadScene("Game");
    fixture.Frames(3);

    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << log.All();
    EXPECT_EQ(firstValid, 1);
    EXPECT_TRUE(Zelk::SceneLoader::HasLoadedValidScene());
    // The cast picks out the grid manager among the listed components; two of them would fail as
    // surely as none.
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                            [](Engine::Component* c) { return dynamic_cast<GridManager*>(c) != nullptr; }),
              1);
    EXPECT_EQ(fixture.CountObjects("ApplicationEventBroadcaster"), 1);
    // The world goes before the resource cache, so scene objects are destroyed while cached
    // resources still exist. The pointers in listed dangle from here on.
    fixture.World.reset();
    Engine::Resources::ClearCache();
}
