#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Scene.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

/// Frame time of the current frame, in seconds.
struct FrameTime {
    float DeltaTime = 0.0f;          ///< scaled by timeScale
    float UnscaledDeltaTime = 0.0f;  ///< real time, not affected by timeScale
    float TimeScale = 1.0f;
    double Time = 0.0;               ///< scaled seconds since the world started
    double UnscaledTime = 0.0;
    std::int64_t FrameCount = 0;     ///< frames completed
};

/// The handle of an asynchronous scene load: completes on a later frame.
class AsyncSceneLoad {
public:
    bool IsDone() const { return done; }
    /// 0 when requested, 0.9 once the scene is read, 1 when it is active (as engines report).
    float Progress() const { return progress; }
    /// The loaded scene once done, or nullptr when the load failed.
    Scene* LoadedScene() const { return scene; }
    bool Failed() const { return failed; }
    CallbackList<AsyncSceneLoad&> CompletedAction;

private:
    friend class World;
    bool done = false;
    bool failed = false;
    float progress = 0.0f;
    Scene* scene = nullptr;
};

/// Reads a scene by name into a detached scene; throws ContentError on bad content. Set by the
/// scene-file module so the core does not depend on it.
using SceneReader = std::function<std::unique_ptr<Scene>(const std::string& name)>;

/// The running engine: its scenes, the frame loop, destruction at the end of the frame, pause and
/// quit. One world is current at a time (the runner's, or a test's).
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world; asserts that one exists.
    static World& Current();
    static bool Exists();

    // Scenes.
    Scene& ActiveScene() const { return *active; }
    void SetActiveScene(Scene& scene);
    std::vector<Scene*> Scenes() const;
    /// The loaded scenes in load order, then the kept scene (drawn over them); no copy.
    const std::vector<Scene*>& ScenesInDrawOrder() const { return drawOrder; }
    /// The scene that holds objects kept across loads.
    Scene& KeptScene() const { return *kept; }
    /// The scene that holds objects out of play, kept to be used again (a pool's): not a loaded
    /// scene, so it is never drawn, hit-tested, dumped, paused or told of a quit; what it holds is
    /// freed at a quit and with the world.
    Scene& StorageScene() const { return *storage; }
    /// Raised with (previous, next) whenever the active scene changes.
    CallbackList<Scene*, Scene*> ActiveSceneChangedAction;

    /// Scene names by build index.
    void SetBuildScenes(std::vector<std::string> names) { buildScenes = std::move(names); }
    const std::vector<std::string>& BuildScenes() const { return buildScenes; }
    void SetSceneReader(SceneReader reader) { sceneReader = std::move(reader); }

    /// Loads at once. Throws (ContentError, or std::runtime_error for an unknown scene) and leaves
    /// the world as it was when the scene cannot be read.
    Scene& LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    Scene& LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// Reads now and adopts the scene at the start of a later frame; a failure is logged and
    /// reported by the handle.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(int buildIndex,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    /// Takes a detached scene into the world and makes its creation calls in file order. A
    /// ContentError escaping a creation call is logged as any escaping error, and the first one is
    /// rethrown once all creation calls have run (the scene stays loaded): content that a
    /// component finds unusable fails the load as unreadable content does.
    Scene& AdoptScene(std::unique_ptr<Scene> scene, LoadSceneMode mode);

    /// A new object in the active scene (or under parent).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);

    // Frame loop.
    const FrameTime& Time() const { return time; }
    void SetTimeScale(float scale) { time.TimeScale = scale < 0.0f ? 0.0f : scale; }
    /// Runs one frame: posted work, pending loads, BeforeFrameAction (input), first-frame calls,
    /// every-frame calls, then the destruction of everything destroyed during the frame. While
    /// paused no game frame runs: the frame is only counted (FrameCount, so a script's waits and a
    /// frame limit go on) and, without an away clock, its time is added to the time away.
    void Step(float unscaledDeltaTime);
    /// Runs frames of a fixed length (tests and headless runs).
    void StepFrames(int frames, float frameTime = 1.0f / 60.0f);
    /// Raised at the start of each frame after posted work; the UI event system delivers input here.
    CallbackList<> BeforeFrameAction;
    /// Raised at the end of each frame after destruction; the front end draws here.
    CallbackList<> AfterFrameAction;

    /// Thread-safe: work to run on the main thread at the start of the next frame; wakes a main
    /// thread that waits (WakeMainThread).
    void PostToMainThread(std::function<void()> work);
    /// Thread-safe: a loop that sleeps while nothing is due (the window's) looks again, because
    /// another thread started something that needs a frame (a timer handed work, for instance).
    void WakeMainThread();
    /// How the waiting loop is woken from any thread (the front end pushes an event); none by
    /// default. Set and cleared on the main thread; the hook may run on any thread.
    void SetWakeHook(std::function<void()> hook);

    /// Seconds of real time until the world next needs a frame: 0 when the next frame has work
    /// (posted work, a pending load, a component that became ready for its first frame, an
    /// every-frame call that plays), else the earliest Component::NextFrameDue of the components
    /// whose every-frame call runs, or Component::NeverDue when only input can start something.
    double NextFrameDue() const;

    /// The app going to the background (true) or coming back (false). While paused no game frames
    /// run (Step). On the resume the time away is known before anything hears of it (TimeAway).
    void SetPaused(bool paused);
    /// Raised with the new state whenever it changes, before the components' pause calls (the UI
    /// event system ends every press here).
    CallbackList<bool> PauseChangedAction;
    bool IsPaused() const { return paused; }
    /// Seconds the app spent in the background before the last resume (0 before any): what the
    /// resume calls pay to what refills with time, as play time would have. Measured by the away
    /// clock when there is one, else the frame time of the frames stepped while paused.
    double TimeAway() const { return timeAway; }
    /// The clock that measures the time away in seconds (a wall clock: the window's). Measured by
    /// the rule a restored save uses: a clock set back pays nothing, and the moment paid up to only
    /// moves forward. Without one (headless and offscreen runs, tests) the time away is counted in
    /// frames, so a run stays the same from one time to the next.
    void SetAwayClock(std::function<double()> clock);
    /// Quit calls to every created component, then destroys every scene. Idempotent.
    void Quit();
    bool IsQuitting() const { return quitting; }
    /// Quit was asked (by a script, the window or a component); the runner ends the loop.
    bool QuitRequested() const { return quitRequested; }
    void RequestQuit() { quitRequested = true; }

    // Used by scene objects and components.
    void ScheduleDestroy(SceneObject& object);
    void ScheduleDestroy(Component& component);
    void ScheduleRecycle(SceneObject& object, Component& keeper);
    void OnComponentCreated(Component& component);
    void OnComponentFreed(Component& component);
    /// An object was shown or hidden, or a component enabled or disabled: a component waiting for
    /// its first frame may now be ready. Until then the frame does not look at the waiting ones.
    void NoteActivityChange() { ++activity; }
    /// What the world would show has changed (a transform, a picture, a text, an alpha, an object
    /// shown, hidden, made or destroyed, anything animating): the next frame must be drawn. The
    /// front end compares the version with the one it last drew, so a still frame draws nothing.
    void NoteCanvasChanged() { ++canvasVersion; }
    std::uint64_t CanvasVersion() const { return canvasVersion; }
    /// A creation call threw bad content. True when it is kept for AdoptScene to throw (the first
    /// while it makes its creation calls): then whoever catches it reports it, and it is not logged.
    bool NoteCreationContentError(const std::string& message);

private:
    void FlushDestroyed();
    void HandBack(SceneObject& object, Component* keeper);
    void RunPostedWork();
    void RunPendingLoads();
    std::unique_ptr<Scene> ReadScene(const std::string& name);
    std::string SceneNameOf(int buildIndex) const;
    void CompactLists();
    void RefreshDrawOrder();

    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* active = nullptr;
    std::vector<Scene*> drawOrder;
    std::unique_ptr<Scene> kept;
    std::unique_ptr<Scene> storage;
    std::vector<std::string> buildScenes;
    SceneReader sceneReader;

    FrameTime time;
    // Components waiting for their first frame, in creation order. Those before firstFrameChecked
    // were not ready when last looked at, and need no look while activity stays as it was then.
    std::vector<Component*> firstFrame;
    std::size_t firstFrameChecked = 0;
    std::size_t firstFrameHoles = 0;
    std::uint64_t activity = 0;
    std::uint64_t firstFrameActivity = 0;
    std::uint64_t canvasVersion = 0;
    std::vector<Component*> everyFrame;
    std::size_t freedSinceCompact = 0;
    std::vector<Ref<SceneObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
    struct Recycled {
        Ref<SceneObject> Object;
        Ref<Component> Keeper;
    };
    // Objects to hand to their keepers at the end of the frame; the second list is the one being
    // handed back, swapped in so both keep their capacity.
    std::vector<Recycled> recycle;
    std::vector<Recycled> recycling;

    struct PendingLoad {
        std::shared_ptr<AsyncSceneLoad> Handle;
        std::unique_ptr<Engine::Scene> Scene;
        LoadSceneMode Mode;
        std::int64_t ReadyFrame;
    };
    std::vector<PendingLoad> pendingLoads;

    mutable std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
    std::function<void()> wakeHook;  // guarded by postedMutex

    bool paused = false;
    double timeAway = 0.0;
    double awayCounted = 0.0;  // frame time stepped while paused
    std::function<double()> awayClock;
    double pausedAt = 0.0;   // by the away clock
    double paidUntil = -std::numeric_limits<double>::infinity();
    bool quitting = false;
    bool quitRequested = false;
    bool adopting = false;
    std::string creationContentError;
};

}  // namespace Engine
