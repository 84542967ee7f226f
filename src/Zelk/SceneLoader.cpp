/*
 * Wraps the engine's scene loading so that other code hears about it before and after. Every load
 * overload ends in one that takes LoadSceneParameters, which calls OnBeforeSceneLoad and then asks
 * the current world to load. The world's change of active scene comes back through
 * OnActiveSceneChanged, which gathers the scene's components and raises LoadedSceneAction.
 * PermissionToLoadSceneGiven links the two halves: a load sets it, and the next named active scene
 * uses it up.
 */
#include "Zelk/SceneLoader.h"

#include <stdexcept>

#include "Zelk/ActiveSceneSubscription.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Zelk {
namespace {

// A function-local static is built on first use, so it does not depend on the initialization order
// of other statics.
ActiveSceneSubscription& Subscription() {
    static ActiveSceneSubscription subscription;
    return subscription;
}

Engine::World& CurrentWorld() {
    if (!Engine::World::Exists()) {
        throw std::logic_error("SceneLoader: no world exists to load a scene into");
    }
    return Engine::World::Current();
}

}  // namespace

bool SceneLoader::PermissionToLoadSceneGiven = true;
bool SceneLoader::ThrowUnauthorizedSceneLoadErrors = false;
Engine::CallbackList<> SceneLoader::BeforeSceneLoadAction;
bool SceneLoader::hasLoadedValidScene = false;
Engine::CallbackList<> SceneLoader::LoadedFirstValidSceneAction;
Engine::CallbackList<const std::vector<Engine::Component*>&> SceneLoader::LoadedSceneAction;

void SceneLoader::RegisterStartupHook() { Engine::StartupHooks::Register("SceneLoader", &SceneLoader::Initialize); }

// Goes further than Initialize, which leaves the callbacks, the error switch and
// hasLoadedValidScene alone. Initialize comes last because it subscribes again after the Cancel
// above.
void SceneLoader::ResetForTests() {
    Subscription().Cancel();
    PermissionToLoadSceneGiven = true;
    ThrowUnauthorizedSceneLoadErrors = false;
    hasLoadedValidScene = false;
    BeforeSceneLoadAction.Clear();
    LoadedFirstValidSceneAction.Clear();
    LoadedSceneAction.Clear();
    Initialize();
}

void SceneLoader::Initialize() {
    // Lets the first scene through, since it may become active without a call to LoadScene.
    PermissionToLoadSceneGiven = true;
    Subscription().Subscribe("SceneLoader", &SceneLoader::OnActiveSceneChanged);
}

void SceneLoader::EnableUnauthorizedSceneLoadErrors() { ThrowUnauthorizedSceneLoadErrors = true; }

void SceneLoader::OnBeforeSceneLoad() {
    PermissionToLoadSceneGiven = true;
    BeforeSceneLoadAction.Raise();
}

void SceneLoader::OnActiveSceneChanged(Engine::Scene* /*previous*/, Engine::Scene* next) {
    // A null or unnamed scene returns before the permission is touched, so the permission still
    // stands for the named scene that follows.
    if (next == nullptr || next->Name().empty()) {
        return;
    }
    if (!hasLoadedValidScene) {
        // Set before raising, so a scene change caused by a callback cannot raise the first-scene
        // event twice.
        hasLoadedValidScene = true;
        LoadedFirstValidSceneAction.Raise();
    }
    // Throws only when all three hold: someone listens for BeforeSceneLoadAction, the errors are
    // switched on, and no permission is left. With the first two true, a first scene after
    // Initialize passes and uses up the permission; a second one activated directly through the
    // engine then throws.
    if (!BeforeSceneLoadAction.Empty() && ThrowUnauthorizedSceneLoadErrors && !PermissionToLoadSceneGiven) {
        throw std::runtime_error("SceneLoader: the scene '" + next->Name() +
                                 "' became active by a load that was not started through SceneLoader. Some "
                                 "components rely on SceneLoader's scene events; load scenes with "
                                 "SceneLoader.LoadScene instead of the engine's scene manager.");
    }
    // Cleared before LoadedSceneAction is raised: a listener may start another load there, and
    // clearing afterwards would wipe out the permission that load had just been given.
    PermissionToLoadSceneGiven = false;
    std::vector<Engine::Component*> components;
    for (Engine::SceneObject* root : next->RootObjects()) {
        const std::vector<Engine::Component*> found = root->GetComponentsInChildren<Engine::Component>(true);
        components.insert(components.end(), found.begin(), found.end());
    }
    // The list is a local, so a listener that needs it later has to copy it.
    LoadedSceneAction.Raise(components);
}

void SceneLoader::LoadScene(const std::string& sceneName, Engine::LoadSceneMode mode) {
    LoadScene(sceneName, LoadSceneParameters(mode));
}

void SceneLoader::LoadScene(const std::string& sceneName) { LoadScene(sceneName, Engine::LoadSceneMode::Single); }

Engine::Scene& SceneLoader::LoadScene(const std::string& sceneName, LoadSceneParameters parameters) {
    // Comes before the world's call so that the permission is in place whenever the scene becomes
    // active, even during that call.
    OnBeforeSceneLoad();
    return CurrentWorld().LoadScene(sceneName, parameters.LoadSceneMode);
}

void SceneLoader::LoadScene(int sceneBuildIndex, Engine::LoadSceneMode mode) {
    LoadScene(sceneBuildIndex, LoadSceneParameters(mode));
}

void SceneLoader::LoadScene(int sceneBuildIndex) { LoadScene(sceneBuildIndex, Engine::LoadSceneMode::Single); }

Engine::Scene& SceneLoader::LoadScene(int sceneBuildIndex, LoadSceneParameters parameters) {
    OnBeforeSceneLoad();
    return CurrentWorld().LoadScene(sceneBuildIndex, parameters.LoadSceneMode);
}

std::shared_ptr<Engine::AsyncSceneLoad> SceneLoader::LoadSceneAsync(int sceneBuildIndex, Engine::LoadSceneMode mode) {
    return LoadSceneAsync(sceneBuildIndex, LoadSceneParameters(mode));
}

std::shared_ptr<Engine::AsyncSceneLoad> SceneLoader::LoadSceneAsync(int sceneBuildIndex) {
    return LoadSceneAsync(sceneBuildIndex, Engine::LoadSceneMode::Single);
}

std::shared_ptr<Engine::AsyncSceneLoad> SceneLoader::LoadSceneAsync(int sceneBuildIndex,
                                                                    LoadSceneParameters parameters) {
    // The permission and the event come when the load is requested, not when it finishes.
    OnBeforeSceneLoad();
    return CurrentWorld().LoadSceneAsync(sceneBuildIndex, parameters.LoadSceneMode);
}

std::shared_ptr<Engine::AsyncSceneLoad> SceneLoader::LoadSceneAsync(const std::string& sceneName,
                                                                    Engine::LoadSceneMode mode) {
    return LoadSceneAsync(sceneName, LoadSceneParameters(mode));
}

std::shared_ptr<Engine::AsyncSceneLoad> SceneLoader::LoadSceneAsync(const std::string& sceneName) {
    return LoadSceneAsync(sceneName, Engine::LoadSceneMode::Single);
}

std::shared_ptr<Engine::AsyncSceneLoad> SceneLoader::LoadSceneAsync(const std::string& sceneName,
                                                                    LoadSceneParameters parameters) {
    OnBeforeSceneLoad();
    return CurrentWorld().LoadSceneAsync(sceneName, parameters.LoadSceneMode);
}

}  // namespace Zelk
