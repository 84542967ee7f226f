/*
 * Checks which lifecycle calls a component gets, how often and in what order, from creation
 * through frames, hiding, pausing and quitting to destruction. Recorder components add "name:call"
 * entries to a shared CallLog, and CallsOf picks out the calls of one component without its name,
 * so whole sequences are compared. Creation, shown and hidden calls come as soon as the object
 * changes, while first-frame and every-frame calls wait for the World to step. Each test declares
 * the log before the world, because recorders still write to it while the world is being
 * destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "common/CallRecorder.h"
#include "common/TestSupport.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using Engine::LoadSceneMode;
using Engine::Ref;
using Engine::SceneObject;
using EngineTests::CallLog;
using EngineTests::CallsOf;
using EngineTests::Recorder;
using Calls = std::vector<std::string>;

TEST(ComponentLifecycle, CreatedThenFirstFrameBeforeEveryFrame) {
    CallLog log;
    Engine::World world;
    SceneObject& object = world.CreateObject("Object");
    object.AddComponent<Recorder>(log, "r");
    EXPECT_EQ(log, (Calls{"r:created", "r:shown"})) << "created at once on a shown object of a running scene";

    world.Step(0.1f);
    world.Step(0.1f);
    // The first step brings firstFrame and then everyFrame within the same frame, and the second
    // step brings everyFrame alone.
    EXPECT_EQ(CallsOf(log, "r"), (Calls{"created", "shown", "firstFrame", "everyFrame", "everyFrame"}));
}

TEST(ComponentLifecycle, AClassWithoutAnEveryFrameCallGetsNone) {
    CallLog log;
    Engine::World world;
    // The false makes a recorder without an every-frame call, so three frames add nothing but the
    // one firstFrame.
    world.CreateObject("Object").AddComponent<Recorder>(log, "r", false);
    world.StepFrames(3);
    EXPECT_EQ(CallsOf(log, "r"), (Calls{"created", "shown", "firstFrame"}));
}

TEST(ComponentLifecycle, EveryFrameOnlyWhileShownAndEnabled) {
    CallLog log;
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& object = world.CreateObject("Object", &parent);
    auto* recorder = object.AddComponent<Recorder>(log, "r");
    world.Step(0.1f);
    log.clear();

    // Turning a component off or on makes no hidden or shown call. Those follow the object, as the
    // exact logs below confirm.
    recorder->SetEnabled(false);
    world.Step(0.1f);
    EXPECT_TRUE(log.empty()) << "disabled";
    recorder->SetEnabled(true);
    // The component is enabled again by now, so only the hidden parent can be what stops its
    // everyFrame call.
    parent.SetShown(false);
    world.Step(0.1f);
    EXPECT_EQ(log, (Calls{"r:hidden"})) << "hidden through its parent";
    parent.SetShown(true);
    world.Step(0.1f);
    EXPECT_EQ(log, (Calls{"r:hidden", "r:shown", "r:everyFrame"}));
}

TEST(ComponentLifecycle, FirstFrameWaitsUntilTheComponentIsEnabled) {
    CallLog log;
    Engine::World world;
    SceneObject& object = world.CreateObject("Object");
    auto* recorder = object.AddComponent<Recorder>(log, "r");
    // The created and shown calls were already made when the component was added, so disabling it
    // holds back only the first frame.
    recorder->SetEnabled(false);
    world.StepFrames(2);
    EXPECT_EQ(CallsOf(log, "r"), (Calls{"created", "shown"}));
    recorder->SetEnabled(true);
    // The delayed firstFrame and the first everyFrame arrive in the same frame, in that order.
    world.Step(0.1f);
    EXPECT_EQ(CallsOf(log, "r"), (Calls{"created", "shown", "firstFrame", "everyFrame"}));
}

// A component that waited frames for its first frame starts on the frame after whatever makes it
// ready, and the ones that start on one frame start in the order they were created.
TEST(ComponentLifecycle, WaitingComponentsStartWhenReadiedInCreationOrder) {
    // One way for a component to be kept from starting: Wait puts it in that state and Ready ends
    // it. These are plain function pointers, so the lambdas capture nothing and get all they need
    // as arguments.
    struct Case {
        const char* How;
        void (*Wait)(SceneObject& object, Engine::Component& component);
        void (*Ready)(Engine::World& world, SceneObject& object, Engine::Component& component);
    };
    const Case cases[] = {
        {"enabled", [](SceneObject&, Engine::Component& c) { c.SetEnabled(false); },
         [](Engine::World&, SceneObject&, Engine::Component& c) { c.SetEnabled(true); }},
        {"shown", [](SceneObject& o, Engine::Component&) { o.Parent()->SetShown(false); },
         [](Engine::World&, SceneObject& o, Engine::Component&) { o.Parent()->SetShown(true); }},
        {"moved under a shown parent", [](SceneObject& o, Engine::Component&) { o.Parent()->SetShown(false); },
         [](Engine::World& w, SceneObject& o, Engine::Component&) { o.SetParent(&w.CreateObject("Shown")); }},
    };
    for (const Case& c : cases) {
        CallLog log;
        Engine::World world;
        // Two of the cases hide this parent instead of touching the component. In the last one it
        // stays hidden, and the object is moved out from under it.
        SceneObject& parent = world.CreateObject("Parent");
        SceneObject& early = world.CreateObject("Early", &parent);
        auto* earlyRecorder = early.AddComponent<Recorder>(log, "early", false);
        c.Wait(early, *earlyRecorder);
        world.StepFrames(5);
        EXPECT_EQ(std::count(log.begin(), log.end(), "early:firstFrame"), 0) << c.How;

        // A later component, ready from the start, and the early one readied on the same frame.
        world.CreateObject("Late").AddComponent<Recorder>(log, "late", false);
        c.Ready(world, early, *earlyRecorder);
        // Cleared after Ready, because showing or moving an object can log calls that are not the
        // subject here.
        log.clear();
        world.Step(0.1f);
        // Early was created first, so it starts first, although Late never had to wait.
        EXPECT_EQ(log, (Calls{"early:firstFrame", "late:firstFrame"})) << c.How;
        world.StepFrames(2);
        EXPECT_EQ(log.size(), 2u) << c.How << ": once";
    }
}

TEST(ComponentLifecycle, AComponentReadiedByAFirstFrameCallStartsTheFrameAfter) {
    CallLog log;
    Engine::World world;
    SceneObject& waiting = world.CreateObject("Waiting");
    auto* waiter = waiting.AddComponent<Recorder>(log, "waiter", false);
    waiter->SetEnabled(false);
    world.StepFrames(3);
    auto* starter = world.CreateObject("Starter").AddComponent<Recorder>(log, "starter", false);
    // Readies the waiter in the middle of a frame that is already handing out first-frame calls.
    // The waiter is older than the starter, yet it must not slip into that same frame.
    starter->During = [&](const std::string& call) {
        if (call == "firstFrame") {
            waiter->SetEnabled(true);
        }
    };
    log.clear();
    world.Step(0.1f);
    EXPECT_EQ(log, (Calls{"starter:firstFrame"}));
    world.Step(0.1f);
    EXPECT_EQ(log, (Calls{"starter:firstFrame", "waiter:firstFrame"}));
}

TEST(ComponentLifecycle, AComponentOnAHiddenObjectIsCreatedWhenFirstShown) {
    CallLog log;
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    parent.SetShown(false);
    SceneObject& child = world.CreateObject("Child", &parent);
    child.AddComponent<Recorder>(log, "child");
    // Added after the child's component, yet its calls are expected first: showing goes from the
    // parent down, whatever the order of adding.
    parent.AddComponent<Recorder>(log, "parent");
    world.StepFrames(2);
    EXPECT_TRUE(log.empty());

    // No step is needed for these calls. Each component gets created and shown together before the
    // next one is reached.
    parent.SetShown(true);
    EXPECT_EQ(log, (Calls{"parent:created", "parent:shown", "child:created", "child:shown"}));
    world.Step(0.1f);
    EXPECT_EQ(CallsOf(log, "child"), (Calls{"created", "shown", "firstFrame", "everyFrame"}));

    parent.SetShown(false);
    parent.SetShown(true);
    EXPECT_EQ(CallsOf(log, "child"), (Calls{"created", "shown", "firstFrame", "everyFrame", "hidden", "shown"}))
        << "created once only";
}

TEST(ComponentLifecycle, AChildHiddenByItsOwnFlagGetsNoCallsWhenItsParentToggles) {
    CallLog log;
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& child = world.CreateObject("Child", &parent);
    child.AddComponent<Recorder>(log, "child", false);
    // The child's own flag keeps it hidden whatever its parent does. The hidden call made here is
    // cleared, so the log covers only the parent's toggles.
    child.SetShown(false);
    log.clear();
    parent.SetShown(false);
    parent.SetShown(true);
    EXPECT_TRUE(log.empty());
}

TEST(ComponentLifecycle, DisabledComponentsGetNoShownOrHiddenCalls) {
    CallLog log;
    Engine::World world;
    SceneObject& object = world.CreateObject("Object");
    // Disabled after its created and shown calls, which the clear below drops, so the toggles
    // alone are tested.
    object.AddComponent<Recorder>(log, "r", false)->SetEnabled(false);
    log.clear();
    object.SetShown(false);
    object.SetShown(true);
    EXPECT_TRUE(log.empty());
}

TEST(ComponentLifecycle, AnAdoptedSceneCreatesEveryComponentInFileOrderBeforeAnyFirstFrame) {
    CallLog log;
    Engine::World world;
    auto scene = std::make_unique<Engine::Scene>("Game");
    SceneObject& a = scene->CreateObject("A");
    a.AddComponent<Recorder>(log, "a1");
    a.AddComponent<Recorder>(log, "a2");
    SceneObject& child = scene->CreateObject("Child", &a);
    child.AddComponent<Recorder>(log, "c");
    SceneObject& hidden = scene->CreateObject("Hidden", &a);
    hidden.SetShown(false);
    hidden.AddComponent<Recorder>(log, "hidden");
    auto* b = scene->CreateObject("B").AddComponent<Recorder>(log, "b");
    // Each component sees the others of the file already in place when it is created.
    std::size_t componentsSeenByA1 = 0;
    a.GetComponent<Recorder>()->During = [&](const std::string& call) {
        if (call == "created") {
            // Root(1) is B, since Child and Hidden sit under A and are not roots. Its one
            // component and the two on A make the 3 expected below.
            componentsSeenByA1 = a.OwnerScene().Root(1).ComponentCount() + a.ComponentCount();
        }
    };
    EXPECT_TRUE(log.empty()) << "a detached scene makes no calls";
    EXPECT_FALSE(b->IsCreated());

    world.AdoptScene(std::move(scene), LoadSceneMode::Single);
    world.Step(0.1f);
    // Creation goes depth first: both components of A, then its child, then B, each shown right
    // after it is created. All first-frame calls follow, and then all every-frame calls as a
    // separate pass. The component on the hidden object appears nowhere.
    EXPECT_EQ(log, (Calls{"a1:created", "a1:shown", "a2:created", "a2:shown", "c:created", "c:shown", "b:created",
                          "b:shown", "a1:firstFrame", "a2:firstFrame", "c:firstFrame", "b:firstFrame",
                          "a1:everyFrame", "a2:everyFrame", "c:everyFrame", "b:everyFrame"}));
    EXPECT_EQ(componentsSeenByA1, 3u);
}

TEST(ComponentLifecycle, AComponentAddedDuringAFrameStartsOnTheNextFrame) {
    CallLog log;
    Engine::World world;
    SceneObject& object = world.CreateObject("Object");
    auto* spawner = object.AddComponent<Recorder>(log, "spawner", false);
    spawner->During = [&](const std::string& call) {
        if (call == "firstFrame") {
            // The new object is shown and in a running scene, so created and shown happen inside
            // the spawner's own call. Its first frame waits for the next step, although this one
            // is still starting components.
            world.CreateObject("Spawned").AddComponent<Recorder>(log, "spawned");
        }
    };
    world.Step(0.1f);
    EXPECT_EQ(CallsOf(log, "spawned"), (Calls{"created", "shown"}));
    world.Step(0.1f);
    EXPECT_EQ(CallsOf(log, "spawned"), (Calls{"created", "shown", "firstFrame", "everyFrame"}));
}

TEST(ComponentLifecycle, PauseAndResumeReachShownComponentsOnce) {
    CallLog log;
    Engine::World world;
    world.CreateObject("Shown").AddComponent<Recorder>(log, "shown", false);
    SceneObject& hidden = world.CreateObject("Hidden");
    hidden.AddComponent<Recorder>(log, "hidden", false);
    // Hidden only after its component was created, so this shows that being created is not enough
    // to hear a pause.
    hidden.SetShown(false);
    SceneObject& kept = world.CreateObject("Kept");
    kept.AddComponent<Recorder>(log, "kept", false);
    kept.KeepAcrossLoads();
    world.Step(0.1f);
    log.clear();

    world.SetPaused(true);
    // Setting the state the world already has makes no calls, so each shown component logs a
    // single paused.
    world.SetPaused(true);
    EXPECT_TRUE(world.IsPaused());
    world.SetPaused(false);
    EXPECT_EQ(log, (Calls{"shown:paused", "kept:paused", "shown:resumed", "kept:resumed"}));
}

TEST(ComponentLifecycle, QuitCallsComeBeforeAnyDestruction) {
    CallLog log;
    Engine::World world;
    world.CreateObject("First").AddComponent<Recorder>(log, "first", false);
    SceneObject& kept = world.CreateObject("Kept");
    kept.AddComponent<Recorder>(log, "kept", false);
    // Created between the other two but expected last in both halves of the log: kept objects come
    // after those of the ordinary scene, for quit calls and for destruction alike.
    kept.KeepAcrossLoads();
    world.CreateObject("Last").AddComponent<Recorder>(log, "last", false);
    world.Step(0.1f);
    log.clear();

    world.Quit();
    // A second Quit must repeat nothing. The exact log below would show any extra call.
    world.Quit();
    EXPECT_TRUE(world.IsQuitting());
    EXPECT_TRUE(world.QuitRequested());
    EXPECT_EQ(log, (Calls{"first:quit", "last:quit", "kept:quit", "first:destroyed", "last:destroyed",
                          "kept:destroyed"}));
}

TEST(ComponentLifecycle, ASingleModeLoadDestroysTheOldSceneBeforeCreatingTheNew) {
    CallLog log;
    Engine::World world;
    // Stands in for reading a scene from a file. The one component carries the scene's name, which
    // tells the two loads apart in the log.
    world.SetSceneReader([&](const std::string& name) {
        auto scene = std::make_unique<Engine::Scene>(name);
        scene->CreateObject("Root").AddComponent<Recorder>(log, name, false);
        return scene;
    });
    // No step follows either load, so the calls checked below are made within LoadScene itself.
    world.LoadScene("Old");
    world.LoadScene("New");
    EXPECT_EQ(log, (Calls{"Old:created", "Old:shown", "Old:destroyed", "New:created", "New:shown"}));
}

TEST(ComponentLifecycle, TheWorldEndingDestroysWhatIsLeft) {
    CallLog log;
    {
        Engine::World world;
        // No frame runs, so the component is destroyed at the end of the block without ever having
        // had its firstFrame.
        world.CreateObject("Object").AddComponent<Recorder>(log, "r", false);
    }
    EXPECT_EQ(CallsOf(log, "r"), (Calls{"created", "shown", "destroyed"}));
}

// One throwing call of each kind: logged with its place and message, and everything else goes on.
TEST(ComponentLifecycle, AnExceptionEscapingAnyCallIsLoggedAndTheFrameGoesOn) {
    const std::vector<std::string> throwingCalls = {"created", "shown",  "firstFrame", "everyFrame",
                                                    "hidden",  "paused", "resumed",    "quit",
                                                    "destroyed"};
    for (const std::string& throwing : throwingCalls) {
        SCOPED_TRACE("throwing in " + throwing);
        TestSupport::LogCapture capture;
        CallLog log;
        // Kept outside the block with the log and the capture, so that calls made as late as the
        // world's end can still use them.
        bool thrown = false;
        {
            Engine::World world;
            SceneObject& faulty = world.CreateObject("Faulty");
            // Hidden while the thrower is armed, so even its creation call throws.
            faulty.SetShown(false);
            auto* thrower = faulty.AddComponent<Recorder>(log, "thrower");
            // Throws only on the first call of its kind. That makes exactly one error to count,
            // and later calls of the same kind must then arrive as usual. The lambda holds its own
            // copy of the name but shares the flag.
            thrower->During = [throwing, &thrown](const std::string& call) {
                if (call == throwing && !thrown) {
                    thrown = true;
                    throw std::runtime_error("boom in " + call);
                }
            };
            faulty.SetShown(true);
            // Sits on the same object as the thrower, so an exception that cut a pass short would
            // show up as a gap in its calls.
            faulty.AddComponent<Recorder>(log, "sibling");

            // From here to the Quit, the steps, the hiding and the pausing reach every remaining
            // kind of call in the list, whichever one is set to throw.
            world.StepFrames(2);
            faulty.SetShown(false);
            faulty.SetShown(true);
            world.SetPaused(true);
            world.SetPaused(false);
            world.Step(0.1f);
            world.Quit();
        }
        EXPECT_EQ(capture.Count(Engine::LogLevel::Error, "boom in " + throwing), 1u) << capture.All();
        // The logged error must also name the object in quotes, so that a reader can tell where it
        // came from.
        EXPECT_TRUE(capture.Contains("'Faulty'")) << capture.All();
        // The sibling's sequence is the same in all nine rounds: a failing neighbour neither costs
        // it a call nor adds one.
        EXPECT_EQ(CallsOf(log, "sibling"),
                  (Calls{"created", "shown", "firstFrame", "everyFrame", "everyFrame", "hidden", "shown", "paused",
                         "resumed", "everyFrame", "quit", "destroyed"}));
        const auto thrower = CallsOf(log, "thrower");
        // Three steps give three calls, the throwing one included, since the recorder notes a call
        // before it runs During. One exception therefore does not stop the thrower's later calls.
        EXPECT_EQ(std::count(thrower.begin(), thrower.end(), "everyFrame"), 3);
        EXPECT_EQ(thrower.back(), "destroyed");
    }
}

TEST(ComponentLifecycle, AThrowingFrameListenerIsLoggedAndTheFrameGoesOn) {
    TestSupport::LogCapture capture;
    CallLog log;
    Engine::World world;
    world.CreateObject("Object").AddComponent<Recorder>(log, "r");
    world.BeforeFrameAction.Add([] { throw std::runtime_error("input failed"); });
    // Fails in the same step as the listener above, so each has to be caught on its own for the
    // other, and then the component, to get its turn.
    world.PostToMainThread([] { throw std::runtime_error("posted work failed"); });
    world.Step(0.1f);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error, "input failed"), 1u);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error, "posted work failed"), 1u);
    EXPECT_EQ(CallsOf(log, "r").back(), "everyFrame");
    EXPECT_EQ(world.Time().FrameCount, 1);
}

TEST(ComponentLifecycle, ARefToADestroyedComponentTestsAsNone) {
    CallLog log;
    Engine::World world;
    SceneObject& object = world.CreateObject("Object");
    Ref<Recorder> ref(object.AddComponent<Recorder>(log, "r"));
    // Refs to the base class and copies follow the same component, so all three must notice its
    // end by themselves.
    Ref<Engine::Component> base = ref;
    Ref<Recorder> copy = ref;
    EXPECT_TRUE(ref == copy);
    // Ends the object and its component within the call, so the refs can be tested at once without
    // a step.
    object.DestroyImmediate();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(base);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_TRUE(ref == Ref<Recorder>()) << "a dead reference equals none";
}
