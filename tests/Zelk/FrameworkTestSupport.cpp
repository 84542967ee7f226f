/*
 * Builds the world that framework tests run in and counts its objects by name. The constructor
 * registers classes, creates the world with a reader backed by the Scenes map, and only then
 * resets the framework.
 */
#include "Zelk/FrameworkTestSupport.h"

#include "Zelk/FrameworkRegistration.h"
#include "Zelk/Tenjin/AttributionKey.h"
#include "engine/core/SceneObject.h"
#include "game/GameRegistration.h"

namespace FrameworkTests {

FrameworkWorld::FrameworkWorld() {
    RegisterGameClasses();
    World = std::make_unique<Engine::World>();
    // The map is consulted at load time, so a test may add scenes after construction, up to the
    // load.
    World->SetSceneReader([this](const std::string& name) {
        auto scene = std::make_unique<Engine::Scene>(name);
        auto found = Scenes.find(name);
        if (found != Scenes.end()) {
            found->second(*scene);
        }
        return scene;
    });
    Zelk::ResetFrameworkForTests();
    // No attribution key and no warning about it, unless a test sets one up; the user's data
    // directory is never read.
    Zelk::Tenjin::AttributionKey::SetForTests(std::nullopt);
}

// Members die in reverse order, so Scenes would go before World; the reset ends the world while
// its reader's map still exists.
FrameworkWorld::~FrameworkWorld() { World.reset(); }

namespace {
int CountIn(const Engine::SceneObject& object, const std::string& name) {
    int count = object.Name() == name ? 1 : 0;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        count += CountIn(object.Child(i), name);
    }
    return count;
}
}  // namespace

int FrameworkWorld::CountObjects(const std::string& name) const {
    int count = 0;
    for (Engine::Scene* scene : World->ScenesInDrawOrder()) {
        for (Engine::SceneObject* root : scene->RootObjects()) {
            if (!root->IsPendingDestroy()) {
                count += CountIn(*root, name);
            }
        }
    }
    return count;
}

}  // namespace FrameworkTests
