// The scene switcher in the real game scene: its clips move the board and the shop, a request cuts
// the clip that plays, and the buttons bound to it lead there.

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/GameRegistration.h"
#include "game/GameSceneFixture.h"
#include "shop/DebugController.h"
#include "shop/SceneSwitcher.h"
#include "shop/SceneType.h"

namespace {

using GameSceneTests::GameScene;

// Looks through the roots in order and throws when none has a switcher, so the fixture can bind a
// reference without a null check.
SceneSwitcher& SwitcherOf(GameScene& game) {
    const Engine::Scene& scene = game.World->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (SceneSwitcher* found = scene.Root(i).GetComponentInChildren<SceneSwitcher>(true)) {
            return *found;
        }
    }
    throw std::runtime_error("the game scene has no SceneSwitcher");
}

// Searches below the first root only, unlike SwitcherOf, so an object under another root counts as
// missing.
Engine::SceneObject& Named(GameScene& game, const std::string& path) {
    const Engine::Scene& scene = game.World->ActiveScene();
    Engine::SceneObject* found = scene.Root(0).Find(path);
    if (!found) {
        throw std::runtime_error("no object '" + path + "'");
    }
    return *found;
}

// World position, so a move made by a parent object counts too.
float X(const Engine::SceneObject& object) { return object.WorldPosition().X; }

TEST(SceneType, HasTheNumbersOfTheViews) {
    // An enumerator put in front of either one would shift these numbers and fail here.
    EXPECT_EQ(static_cast<int>(SceneType::MergeBoard), 0);
    EXPECT_EQ(static_cast<int>(SceneType::Shop), 1);
}

class SceneSwitcherTest : public ::testing::Test {
protected:
    // Must stay the first member: the references below are initialised in this order, switcher and
    // both objects from game, and player from switcher.
    GameScene game;
    SceneSwitcher& switcher = SwitcherOf(game);
    Engine::AnimationPlayer& player = *switcher.AnimationComponentSwitch();
    Engine::SceneObject& board = Named(game, "Board");
    Engine::SceneObject& shop = Named(game, "ShopView");
};

// The two clips shift both views by the same 1080: the shop goes from 1620 to 540 and back, the
// board from its home to 1080 left of it and back.
TEST_F(SceneSwitcherTest, TheShopClipMovesTheShopInAndTheBoardOut) {
    const float boardHome = X(board);
    EXPECT_GT(X(shop), 1080.0f) << "the shop waits off screen";
    switcher.SwitchToShop();
    EXPECT_EQ(player.Clip(), switcher.AnimationClipToShop());
    EXPECT_TRUE(player.IsPlaying());
    // One second outlasts the clip, so the positions below are its final ones.
    game.Seconds(1.0f);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FLOAT_EQ(X(shop), 540.0f);
    EXPECT_FLOAT_EQ(X(board), boardHome - 1080.0f);

    switcher.SwitchToBoard();
    EXPECT_EQ(player.Clip(), switcher.AnimationClipToBoard());
    game.Seconds(1.0f);
    EXPECT_FLOAT_EQ(X(board), boardHome);
    EXPECT_FLOAT_EQ(X(shop), 1620.0f);
}

TEST_F(SceneSwitcherTest, ASecondRequestPlaysItsClipAgainFromTheStart) {
    switcher.SwitchToShop();
    game.Seconds(0.2f);
    const float partWay = player.Time();
    // Makes sure the clip had moved on; otherwise the zero below would prove no restart.
    ASSERT_GT(partWay, 0.0f);
    switcher.SwitchToShop();
    EXPECT_FLOAT_EQ(player.Time(), 0.0f);
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(SceneSwitcherTest, TheBoardDuringTheShopClipCutsItAndPlaysFromItsStart) {
    const float boardHome = X(board);
    switcher.SwitchToShop();
    game.Seconds(0.15f);
    // The shop clip has to be still running, or there would be nothing to cut.
    ASSERT_TRUE(player.IsPlaying());
    switcher.SwitchToBoard();
    EXPECT_EQ(player.CurrentClip(), switcher.AnimationClipToBoard());
    EXPECT_FLOAT_EQ(player.Time(), 0.0f);
    game.Seconds(1.0f);
    EXPECT_FLOAT_EQ(X(board), boardHome);
    // Even though the shop was caught part way in, it ends off screen.
    EXPECT_GT(X(shop), 1080.0f);
}

TEST_F(SceneSwitcherTest, TheButtonsLeadToTheShopAndBack) {
    Engine::SceneObject* toShop = game.ButtonFor(switcher, "SwitchToShop");
    Engine::SceneObject* toBoard = game.ButtonFor(switcher, "SwitchToBoard");
    ASSERT_NE(toShop, nullptr);
    ASSERT_NE(toBoard, nullptr);
    game.Tap(*toShop);
    game.Seconds(1.0f);
    EXPECT_FLOAT_EQ(X(shop), 540.0f);
    game.Tap(*toBoard);
    game.Seconds(1.0f);
    EXPECT_GT(X(shop), 1080.0f);
}

TEST(SceneSwitcherAlone, WithoutAnAnimationPlayerIsNotCreated) {
    RegisterGameClasses();
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("Switcher");
    // The missing player must be reported while the component is being added. FAIL records the
    // failure and returns from the test without throwing, so the handler below sees only a real
    // ContentError.
    try {
        object.AddComponent<SceneSwitcher>();
        FAIL() << "a switcher without its animation player was created";
    } catch (const Engine::ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("component SceneSwitcher, field 'animationComponentSwitch': not set"),
                  std::string::npos)
            << error.what();
    }
    // The failed component is not left half attached to the object.
    EXPECT_EQ(object.ComponentCount(), 0u);
}

// After three frames the component is still in place, and it does not ask to be called every
// frame.
TEST(DebugControllerAlone, RunsItsFramesWithoutEffectAndTakesNoEveryFrameCall) {
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("Debug");
    const DebugController& debug = *object.AddComponent<DebugController>();
    EXPECT_FALSE(debug.WantsEveryFrame());
    world.StepFrames(3);
    EXPECT_EQ(object.ComponentCount(), 1u);
}

}  // namespace
