#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/World.h"

namespace Engine {
class Component;
class Scene;
}  // namespace Engine

namespace Zelk {

/// How a load treats physics. The engine has no physics, so the mode is carried along and has no
/// effect; it exists so that load parameters read as they do in other engines.
enum class LocalPhysicsMode { None = 0, Physics2D = 1, Physics3D = 2 };

/// The engine's load parameters: a load mode plus a physics mode.
struct LoadSceneParameters {
    LoadSceneParameters() = default;
    explicit LoadSceneParameters(Engine::LoadSceneMode mode) : LoadSceneMode(mode) {}
    LoadSceneParameters(Engine::LoadSceneMode mode, LocalPhysicsMode physicsMode)
        : LoadSceneMode(mode), LocalPhysicsMode(physicsMode) {}

    Engine::LoadSceneMode LoadSceneMode = Engine::LoadSceneMode::Single;
    Zelk::LocalPhysicsMode LocalPhysicsMode = LocalPhysicsMode::None;
};

/// The framework's one entry point for loading scenes, and the source of its scene events.
///
/// Every load operation first raises BeforeSceneLoadAction and marks the load as authorised, then
/// hands the request to the current world. At each change of the active scene to a valid scene (a
/// name that is not empty) it raises LoadedFirstValidSceneAction once per run, then, unless the
/// change was not asked for through the loader and unauthorised loads are errors, raises
/// LoadedSceneAction with every component of the new scene. Main thread only.
class SceneLoader {
public:
    SceneLoader() = delete;

    /// Raised by every load request, before the engine is asked to load.
    static Engine::CallbackList<> BeforeSceneLoadAction;
    /// True from the first valid active-scene change to the end of the run.
    static bool HasLoadedValidScene() { return hasLoadedValidScene; }
    /// Raised once, at the first valid active-scene change (HasLoadedValidScene already reads
    /// true). A callback added later never runs: read HasLoadedValidScene first.
    static Engine::CallbackList<> LoadedFirstValidSceneAction;
    /// Raised at every valid active-scene change with the components of the new active scene:
    /// every root in the scene's order, each with its descendants (hidden objects and disabled
    /// components included). Each change gets a list of its own.
    static Engine::CallbackList<const std::vector<Engine::Component*>&> LoadedSceneAction;

    /// From now on a valid active-scene change that no load request preceded is an error, while
    /// BeforeSceneLoadAction has listeners. There is no way back.
    static void EnableUnauthorizedSceneLoadErrors();

    static void LoadScene(const std::string& sceneName, Engine::LoadSceneMode mode);
    static void LoadScene(const std::string& sceneName);
    static Engine::Scene& LoadScene(const std::string& sceneName, LoadSceneParameters parameters);
    static void LoadScene(int sceneBuildIndex, Engine::LoadSceneMode mode);
    static void LoadScene(int sceneBuildIndex);
    static Engine::Scene& LoadScene(int sceneBuildIndex, LoadSceneParameters parameters);
    static std::shared_ptr<Engine::AsyncSceneLoad> LoadSceneAsync(int sceneBuildIndex, Engine::LoadSceneMode mode);
    static std::shared_ptr<Engine::AsyncSceneLoad> LoadSceneAsync(int sceneBuildIndex);
    static std::shared_ptr<Engine::AsyncSceneLoad> LoadSceneAsync(int sceneBuildIndex, LoadSceneParameters parameters);
    static std::shared_ptr<Engine::AsyncSceneLoad> LoadSceneAsync(const std::string& sceneName,
                                                                  Engine::LoadSceneMode mode);
    static std::shared_ptr<Engine::AsyncSceneLoad> LoadSceneAsync(const std::string& sceneName);
    static std::shared_ptr<Engine::AsyncSceneLoad> LoadSceneAsync(const std::string& sceneName,
                                                                  LoadSceneParameters parameters);

    /// Registers the start-up hook "SceneLoader" with Engine::StartupHooks.
    static void RegisterStartupHook();
    /// Back to the state of a fresh start (flags, listeners) and the start-up step run again
    /// against the current world (tests).
    static void ResetForTests();

private:
    static void Initialize();
    static void OnBeforeSceneLoad();
    static void OnActiveSceneChanged(Engine::Scene* previous, Engine::Scene* next);

    static bool PermissionToLoadSceneGiven;
    static bool ThrowUnauthorizedSceneLoadErrors;
    static bool hasLoadedValidScene;
};

}  // namespace Zelk
