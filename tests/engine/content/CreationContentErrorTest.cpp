/*
 * Checks what World::AdoptScene does when components throw from OnCreated. Small components that
 * throw a ContentError, throw another exception or count their calls are put into a scene, which
 * is then handed to the world while LogCapture records the log. A ContentError fails the load, but
 * only once the remaining components have had their call; other exceptions, and faults of
 * components added to a running scene, end up in the log alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "common/TestSupport.h"
#include "engine/core/Component.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

/// Finds its content unusable when created, as a component that checks its scene-set fields does.
class RejectsContent : public Engine::Component {
public:
    explicit RejectsContent(std::string message) : message(std::move(message)) {}

protected:
    void OnCreated() override { throw Engine::ContentError(message); }

private:
    std::string message;
};

class FailsOtherwise : public Engine::Component {
protected:
    void OnCreated() override { throw std::runtime_error("not a content fault"); }
};

// Shows whether creation went on after an earlier component threw.
class CountsCreation : public Engine::Component {
public:
    int Created = 0;

protected:
    void OnCreated() override { ++Created; }
};

TEST(CreationContentError, FailsTheSceneLoadAfterEveryCreationCallRan) {
    TestSupport::LogCapture log;
    Engine::World world;
    auto scene = std::make_unique<Engine::Scene>("Broken");
    // Of two faults in one load, the first in creation order is thrown and the second is logged,
    // so neither is reported twice.
    scene->CreateObject("First").AddComponent<RejectsContent>("board.scene.json: tiles do not match width");
    scene->CreateObject("Second").AddComponent<RejectsContent>("a second fault");
    // The pointer stays usable after the move and the failed load because the world keeps the
    // scene, as the check of ActiveScene below shows.
    CountsCreation* later = scene->CreateObject("Third").AddComponent<CountsCreation>();

    try {
        world.AdoptScene(std::move(scene), Engine::LoadSceneMode::Single);
        FAIL() << "the load succeeded";
    } catch (const Engine::ContentError& error) {
        EXPECT_STREQ(error.what(), "board.scene.json: tiles do not match width");
    }
    EXPECT_EQ(later->Created, 1);
    EXPECT_EQ(world.ActiveScene().Name(), "Broken");
    // The thrown one is reported by whoever catches the load; the others are logged.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "tiles do not match width"), 0u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "a second fault"), 1u);
}

TEST(CreationContentError, OtherErrorsAreOnlyLogged) {
    TestSupport::LogCapture log;
    Engine::World world;
    auto scene = std::make_unique<Engine::Scene>("Noisy");
    scene->CreateObject("Object").AddComponent<FailsOtherwise>();
    EXPECT_NO_THROW(world.AdoptScene(std::move(scene), Engine::LoadSceneMode::Single));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "not a content fault"), 1u);
}

TEST(CreationContentError, AComponentAddedLaterIsOnlyLogged) {
    TestSupport::LogCapture log;
    Engine::World world;
    world.AdoptScene(std::make_unique<Engine::Scene>("Running"), Engine::LoadSceneMode::Single);
    Engine::SceneObject& object = world.CreateObject("Late");
    // The scene is running already, so OnCreated is called within AddComponent and there is no
    // load left to fail.
    EXPECT_NO_THROW(object.AddComponent<RejectsContent>("late fault"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "late fault"), 1u);
    // The next load does not inherit it.
    EXPECT_NO_THROW(world.AdoptScene(std::make_unique<Engine::Scene>("Next"), Engine::LoadSceneMode::Single));
}

}  // namespace
