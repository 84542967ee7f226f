/*
 * Drives a World through frames and scene loads, and checks frame time, the order of work within a
 * frame, posted work, component lookup and quitting. Where order matters, recorders and actions
 * append to one log that is compared with the expected calls. UseCodeScenes gives several load
 * tests a reader that builds scenes in memory, and one name that fails. Synchronous loads answer
 * with a scene or an exception, while asynchronous ones return a handle that is finished by later
 * calls to Step, so those tests step the world before judging the result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "common/CallRecorder.h"
#include "common/TestSupport.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using Engine::LoadSceneMode;
using Engine::Ref;
using Engine::Scene;
using Engine::SceneObject;
using EngineTests::CallLog;
using EngineTests::CallsOf;
using EngineTests::Recorder;
using Calls = std::vector<std::string>;

namespace {

/// Scenes built in code: each has one root named after the scene, with a recorder; "Broken"
/// cannot be read.
void UseCodeScenes(Engine::World& world, CallLog& log) {
    // The reader keeps a reference to the log, and so do the recorders it makes. The callers
    // declare the log before the world so that it is destroyed last.
    world.SetSceneReader([&log](const std::string& name) -> std::unique_ptr<Scene> {
        if (name == "Broken") {
            throw Engine::ContentError("Broken.scene.json: object 'Root': unknown component class 'Nope'");
        }
        auto scene = std::make_unique<Scene>(name);
        scene->CreateObject(name).AddComponent<Recorder>(log, name, false);
        return scene;
    });
    // Position in this list is the build index: Menu is 0 and Game is 1. Other names can still be
    // loaded but have index -1.
    world.SetBuildScenes({"Menu", "Game"});
}

// Does not derive from Component, so finding components by it takes a run-time test of each
// component's class.
struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string Greeting() const = 0;
};

class Hello : public Engine::Component, public Greeter {
public:
    // In the initializer, the name in brackets is the parameter, which hides the member of the
    // same name.
    explicit Hello(std::string word) : word(std::move(word)) {}
    std::string Greeting() const override { return word; }

private:
    std::string word;
};

// A component that is not a Greeter, for lookups that must leave it out.
class Plain : public Engine::Component {};

// Keeps the order of the lookup, so comparing the words also checks the order. It follows each
// pointer without a test, so the list must hold no null.
std::vector<std::string> Greetings(const std::vector<Greeter*>& greeters) {
    std::vector<std::string> words;
    for (const Greeter* greeter : greeters) {
        words.push_back(greeter->Greeting());
    }
    return words;
}

}  // namespace

TEST(World, FrameTimeIsScaledAndUnscaled) {
    Engine::World world;
    world.Step(0.5f);
    EXPECT_FLOAT_EQ(world.Time().DeltaTime, 0.5f);
    world.SetTimeScale(2.0f);
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(world.Time().DeltaTime, 0.5f);
    EXPECT_FLOAT_EQ(world.Time().UnscaledDeltaTime, 0.25f);
    // Scaled time is 0.5 + 0.25 * 2 = 1.0, while real time is 0.5 + 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(world.Time().Time, 1.0);
    EXPECT_DOUBLE_EQ(world.Time().UnscaledTime, 0.75);
    EXPECT_EQ(world.Time().FrameCount, 2);

    world.SetTimeScale(0.0f);
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(world.Time().DeltaTime, 0.0f) << "paused by time scale, real time still runs";
    EXPECT_FLOAT_EQ(world.Time().UnscaledDeltaTime, 0.25f);

    // A negative scale is taken as zero, and so is the negative step that follows.
    world.SetTimeScale(-3.0f);
    EXPECT_FLOAT_EQ(world.Time().TimeScale, 0.0f);
    world.Step(-1.0f);
    EXPECT_FLOAT_EQ(world.Time().UnscaledDeltaTime, 0.0f) << "time never runs backwards";
}

TEST(World, StepFramesRunsFixedFrames) {
    Engine::World world;
    world.StepFrames(60, 1.0f / 60.0f);
    EXPECT_EQ(world.Time().FrameCount, 60);
    // One sixtieth is not exact in float, so sixty of them only come close to one second.
    EXPECT_NEAR(world.Time().UnscaledTime, 1.0, 1e-5);
}

TEST(World, AFrameRunsInputThenComponentsThenDestructionThenDrawing) {
    CallLog log;
    Engine::World world;
    SceneObject& object = world.CreateObject("Object");
    auto* recorder = object.AddComponent<Recorder>(log, "r");
    // The object asks for its own destruction during the component calls. The log then shows that
    // the destruction comes after them but before the after-frame action.
    recorder->During = [&](const std::string& call) {
        if (call == "everyFrame") {
            object.Destroy();
        }
    };
    world.PostToMainThread([&] { log.push_back("posted"); });
    world.BeforeFrameAction.Add([&] { log.push_back("before"); });
    world.AfterFrameAction.Add([&] { log.push_back("after"); });
    // Removes the creation calls. The posted work and the two actions have only been registered so
    // far and run in the step below.
    log.clear();
    world.Step(0.1f);
    EXPECT_EQ(log, (Calls{"posted", "before", "r:firstFrame", "r:everyFrame", "r:destroyed", "after"}));
}

TEST(World, WorkPostedFromOtherThreadsRunsOnTheMainThreadAtTheNextFrame) {
    Engine::World world;
    const std::thread::id mainThread = std::this_thread::get_id();
    constexpr int Threads = 4;
    constexpr int PostsEach = 250;
    // One list for each posting thread, sized before any thread starts. Only posted work writes to
    // them, and since that runs on the main thread they need no lock.
    std::vector<std::vector<int>> seen(Threads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < PostsEach; ++i) {
                // The thread number and counter are copied because the work may run after the loop
                // has moved on or the thread has ended. References to them would then be stale.
                world.PostToMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) {
                        ++offMain;
                    }
                    seen[static_cast<std::size_t>(t)].push_back(i);
                });
            }
        });
    }
    // Frames run while the threads post.
    for (int frame = 0; frame < 20; ++frame) {
        world.Step(0.01f);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Picks up what was posted after the last frame of the loop. It must follow the joins, or late
    // posts could be missing from the counts below.
    world.Step(0.01f);
    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < Threads; ++t) {
        ASSERT_EQ(seen[static_cast<std::size_t>(t)].size(), static_cast<std::size_t>(PostsEach));
        for (int i = 0; i < PostsEach; ++i) {
            EXPECT_EQ(seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)], i) << "one thread's posts keep their order";
        }
    }
}

TEST(World, WorkPostedWhileRunningPostedWorkWaitsForTheNextFrame) {
    Engine::World world;
    int runs = 0;
    world.PostToMainThread([&] {
        ++runs;
        // Posted from inside posted work. If the same frame picked it up, work that posts itself
        // again would keep that frame from ending.
        world.PostToMainThread([&] { ++runs; });
    });
    world.Step(0.1f);
    EXPECT_EQ(runs, 1);
    world.Step(0.1f);
    EXPECT_EQ(runs, 2);
}

TEST(World, LoadsScenesByNameAndBuildIndexAndReportsTheActiveSceneChange) {
    CallLog log;
    Engine::World world;
    UseCodeScenes(world, log);
    std::vector<std::pair<std::string, std::string>> changes;
    world.ActiveSceneChangedAction.Add([&](Scene* previous, Scene* next) {
        // Either scene may be null, so a placeholder is written in place of its name.
        changes.emplace_back(previous ? previous->Name() : "<none>", next ? next->Name() : "<none>");
    });

    Scene& game = world.LoadScene(1);
    EXPECT_EQ(game.Name(), "Game");
    EXPECT_EQ(game.BuildIndex(), 1);
    EXPECT_EQ(&world.ActiveScene(), &game);

    Scene& extra = world.LoadScene("Extra", LoadSceneMode::Additive);
    EXPECT_EQ(&world.ActiveScene(), &game) << "an additive load leaves the active scene";
    EXPECT_EQ(extra.BuildIndex(), -1);
    EXPECT_EQ(world.Scenes().size(), 2u);

    // Makes the additive scene active, so that the single-mode load below has to remove both it
    // and Game.
    world.SetActiveScene(extra);
    world.LoadScene("Menu");
    EXPECT_EQ(world.Scenes().size(), 1u);
    EXPECT_EQ(world.ActiveScene().BuildIndex(), 0);
    // A single-mode load reports no previous scene, even though one was active before it. Only
    // SetActiveScene, where both scenes still exist, names the two. The additive load adds no
    // entry.
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, std::string>>{
                           {"<none>", "Game"}, {"Game", "Extra"}, {"<none>", "Menu"}}));
}

TEST(World, ASceneThatCannotBeReadLeavesTheWorldAsItWas) {
    CallLog log;
    Engine::World world;
    UseCodeScenes(world, log);
    Scene& game = world.LoadScene("Game");
    Ref<SceneObject> root(&game.Root(0));

    EXPECT_THROW(world.LoadScene("Broken"), Engine::ContentError);
    // The list has two scenes, so index 7 is refused.
    EXPECT_THROW(world.LoadScene(7), std::out_of_range);
    EXPECT_TRUE(root);
    EXPECT_EQ(&world.ActiveScene(), &game);
    // The log shows no destruction call: the new scene has to be read successfully before the old
    // one is given up.
    EXPECT_EQ(CallsOf(log, "Game"), (Calls{"created", "shown"}));
}

TEST(World, ASceneReaderThatFindsNothingIsAnErrorNotACrash) {
    Engine::World world;
    EXPECT_THROW(world.LoadScene("Anything"), std::runtime_error) << "no reader set";
    // A reader may also return null instead of throwing. The load must turn that into an error
    // that names the scene.
    world.SetSceneReader([](const std::string&) { return std::unique_ptr<Scene>(); });
    try {
        world.LoadScene("Missing");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Missing"), std::string::npos) << error.what();
    }
    TestSupport::LogCapture capture;
    // The asynchronous form does not throw for the same missing scene; the failure is read from
    // the handle.
    auto handle = world.LoadSceneAsync("Missing");
    world.StepFrames(2);
    EXPECT_TRUE(handle->Failed());
}

TEST(World, AnAsynchronousLoadCompletesOnALaterFrame) {
    CallLog log;
    Engine::World world;
    UseCodeScenes(world, log);
    auto handle = world.LoadSceneAsync("Game");
    int completions = 0;
    // Added after the load was started, yet still in time, because completion waits for a frame.
    handle->CompletedAction.Add([&](Engine::AsyncSceneLoad& done) {
        ++completions;
        EXPECT_TRUE(done.IsDone());
    });
    EXPECT_FALSE(handle->IsDone());
    EXPECT_FLOAT_EQ(handle->Progress(), 0.9f);
    EXPECT_TRUE(log.empty()) << "read, but not created yet";

    // The limit of three frames makes a load that never completes fail the check below instead of
    // looping for ever.
    for (int frame = 0; frame < 3 && !handle->IsDone(); ++frame) {
        world.Step(0.1f);
    }
    ASSERT_TRUE(handle->IsDone());
    EXPECT_FALSE(handle->Failed());
    EXPECT_FLOAT_EQ(handle->Progress(), 1.0f);
    EXPECT_EQ(completions, 1);
    ASSERT_NE(handle->LoadedScene(), nullptr);
    EXPECT_EQ(handle->LoadedScene(), &world.ActiveScene());
    EXPECT_EQ(world.ActiveScene().Name(), "Game");
}

TEST(World, AFailedAsynchronousLoadIsLoggedAndReported) {
    TestSupport::LogCapture capture;
    CallLog log;
    Engine::World world;
    UseCodeScenes(world, log);
    Scene& before = world.ActiveScene();
    auto broken = world.LoadSceneAsync("Broken");
    // The synchronous load throws for a bad index, whereas here the call returns a handle that
    // reports the failure.
    auto outOfRange = world.LoadSceneAsync(9);
    int completions = 0;
    broken->CompletedAction.Add([&](Engine::AsyncSceneLoad&) { ++completions; });
    world.StepFrames(3);
    EXPECT_TRUE(broken->Failed());
    EXPECT_TRUE(broken->IsDone());
    EXPECT_EQ(broken->LoadedScene(), nullptr);
    // The completed action also runs for a failed load, and once only, so a listener has to look
    // at Failed before it uses the scene.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(outOfRange->Failed());
    EXPECT_EQ(&world.ActiveScene(), &before);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error, "unknown component class 'Nope'"), 1u);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error, "build index 9"), 1u);
}

TEST(World, ASceneMayHaveAnEmptyName) {
    Engine::World world;
    EXPECT_EQ(world.ActiveScene().Name(), "") << "the untitled scene before any load";
    world.SetSceneReader([](const std::string& name) { return std::make_unique<Scene>(name); });
    world.LoadScene("");
    EXPECT_EQ(world.ActiveScene().Name(), "");
}

TEST(World, QuitRequestIsAFlagForTheRunner) {
    Engine::World world;
    EXPECT_FALSE(world.QuitRequested());
    world.RequestQuit();
    EXPECT_TRUE(world.QuitRequested());
    // The request only raises the flag. The world is not yet quitting, and acting on the flag is
    // left to whoever runs it.
    EXPECT_FALSE(world.IsQuitting());
}

TEST(World, FindsComponentsOfAClassOrAnInterfaceInHierarchyOrder) {
    Engine::World world;
    SceneObject& root = world.CreateObject("Root");
    root.AddComponent<Hello>("root");
    root.AddComponent<Plain>();
    SceneObject& first = world.CreateObject("First", &root);
    first.AddComponent<Hello>("first");
    SceneObject& deep = world.CreateObject("Deep", &first);
    deep.AddComponent<Hello>("deep");
    SceneObject& hidden = world.CreateObject("Hidden", &root);
    hidden.AddComponent<Hello>("hidden");
    SceneObject& underHidden = world.CreateObject("UnderHidden", &hidden);
    underHidden.AddComponent<Hello>("underHidden");
    // Hides a whole branch: UnderHidden keeps its own flag but is not shown because of its parent.
    hidden.SetShown(false);
    SceneObject& last = world.CreateObject("Last", &root);
    last.AddComponent<Hello>("last");
    last.AddComponent<Hello>("last2");

    // Parents come before their children and siblings in creation order. Both objects of the
    // hidden branch are left out unless hidden ones are asked for.
    EXPECT_EQ(Greetings(root.GetComponentsInChildren<Greeter>()),
              (Calls{"root", "first", "deep", "last", "last2"}));
    EXPECT_EQ(Greetings(root.GetComponentsInChildren<Greeter>(true)),
              (Calls{"root", "first", "deep", "hidden", "underHidden", "last", "last2"}));
    EXPECT_EQ(root.GetComponentsInChildren<Plain>().size(), 1u);
    // Two on Root, one each on First and Deep, and two on Last make six. The two in the hidden
    // branch are not counted.
    EXPECT_EQ(root.GetComponentsInChildren<Engine::Component>().size(), 6u);
    EXPECT_EQ(Greetings(last.GetComponents<Greeter>()), (Calls{"last", "last2"}));
    EXPECT_EQ(last.GetComponent<Greeter>()->Greeting(), "last");
    EXPECT_EQ(hidden.GetComponentInChildren<Greeter>(), nullptr) << "a hidden object finds nothing by default";
    EXPECT_EQ(hidden.GetComponentInChildren<Greeter>(true)->Greeting(), "hidden");
    EXPECT_EQ(hidden.GetComponents<Greeter>().size(), 1u) << "its own components, hidden or not";
    EXPECT_EQ(first.GetComponent<Plain>(), nullptr);

    // A run-time test of a component's class.
    Engine::Component& some = root.ComponentAt(1);
    EXPECT_NE(dynamic_cast<Plain*>(&some), nullptr);
    // Component and Greeter are unrelated classes, so this cast asks the actual object, a Plain,
    // and gets null.
    EXPECT_EQ(dynamic_cast<Greeter*>(&some), nullptr);
}

TEST(World, ADestroyedComponentIsNoLongerFound) {
    Engine::World world;
    SceneObject& object = world.CreateObject("Object");
    // Only marks the component. It is freed at the end of the step below, after which the lookup
    // finds the second one alone.
    object.AddComponent<Hello>("going")->Destroy();
    object.AddComponent<Hello>("staying");
    world.Step(0.1f);
    EXPECT_EQ(Greetings(object.GetComponents<Greeter>()), (Calls{"staying"}));
}

// A menu button may load the next scene, or quit, from inside its own call; the frame that is
// walking the components of the scene it destroys must not touch them again.
TEST(World, LoadingASceneOrQuittingFromAComponentCallIsSafe) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "load");
        CallLog log;
        Engine::World world;
        UseCodeScenes(world, log);
        world.LoadScene("Menu");
        SceneObject& button = world.CreateObject("Button");
        auto* recorder = button.AddComponent<Recorder>(log, "button");
        world.CreateObject("Later").AddComponent<Recorder>(log, "later");
        // Runs during the first step, while the walk still has the component of "Later" ahead of
        // it.
        recorder->During = [&world, quit](const std::string& call) {
            if (call == "everyFrame") {
                if (quit) {
                    world.Quit();
                } else {
                    world.LoadScene("Game");
                }
            }
        };
        world.Step(0.1f);
        // A further frame after the load or quit, in which neither recorder may get another call.
        world.Step(0.1f);
        EXPECT_EQ(CallsOf(log, "button").back(), "destroyed");
        // "Later" has its first-frame call because those come for all components before any
        // every-frame call. Its every-frame call is missing because it was destroyed first.
        // Quitting adds a quit call ahead of the destruction.
        EXPECT_EQ(CallsOf(log, "later"), (quit ? Calls{"created", "shown", "firstFrame", "quit", "destroyed"}
                                              : Calls{"created", "shown", "firstFrame", "destroyed"}));
        // Quitting destroys the objects but leaves Menu as the active scene.
        EXPECT_EQ(world.ActiveScene().Name(), quit ? "Menu" : "Game");
    }
}

namespace {
// Keeps the frame time its component saw on each every-frame call.
class TimeReader : public Engine::Component {
public:
    bool WantsEveryFrame() const override { return true; }
    std::vector<float> Deltas;

protected:
    void OnEveryFrame() override { Deltas.push_back(WorldTime().DeltaTime); }
};
}  // namespace

TEST(World, ComponentsReadTheFrameTimeOfTheirOwnWorld) {
    Engine::World world;
    // Set before any frame, so the steps of 0.1 and 0.2 reach the component as 0.05 and 0.1.
    world.SetTimeScale(0.5f);
    auto* reader = world.CreateObject("Reader").AddComponent<TimeReader>();
    world.Step(0.1f);
    world.Step(0.2f);
    ASSERT_EQ(reader->Deltas.size(), 2u);
    EXPECT_FLOAT_EQ(reader->Deltas[0], 0.05f);
    EXPECT_FLOAT_EQ(reader->Deltas[1], 0.1f);
    // Compares addresses: the component reads the world's own time and not a copy that could fall
    // behind.
    EXPECT_EQ(&reader->WorldTime(), &world.Time());

    // A component of a scene that belongs to no world has no frames: its time is all zero.
    Scene detached("Detached");
    auto* loose = detached.CreateObject("Loose").AddComponent<TimeReader>();
    // With no world to ask, WorldTime must still return something that can be read.
    EXPECT_EQ(loose->WorldTime().DeltaTime, 0.0f);
    EXPECT_EQ(loose->WorldTime().FrameCount, 0);
}
