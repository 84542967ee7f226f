// When the world needs its next frame, what a frame does while the app is in the background, what
// the resume pays, and the window loop's choice between pacing, waiting for input and waiting for
// the resume, driven by a clock of the test's own.

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "common/CallRecorder.h"
#include "engine/core/FramePacer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using Engine::Component;
using Engine::FramePacer;
using EngineTests::CallLog;
using EngineTests::CallsOf;
using EngineTests::Recorder;

namespace {

constexpr float Frame = 1.0f / 60.0f;
constexpr double Never = Component::NeverDue;

/// An every-frame component that is due when the test says.
class Due : public Component {
public:
    bool WantsEveryFrame() const override { return true; }
    double NextFrameDue() const override { return Due; }
    double Due = Never;
};

TEST(WorldNextFrameDue, TheEarliestOfTheComponentsThatRunOrAtOnceWhenTheNextFrameHasWork) {
    Engine::World world;
    EXPECT_EQ(world.NextFrameDue(), Never) << "an empty world waits for input";

    Engine::SceneObject& object = world.CreateObject("A");
    Due& a = *object.AddComponent<Due>();
    EXPECT_EQ(world.NextFrameDue(), 0.0) << "a component waits for its first frame";
    world.Step(Frame);
    EXPECT_EQ(world.NextFrameDue(), Never);

    Due& b = *world.CreateObject("B").AddComponent<Due>();
    world.Step(Frame);
    a.Due = 3.0;
    b.Due = 1.5;
    EXPECT_EQ(world.NextFrameDue(), 1.5);
    b.Due = -2.0;
    EXPECT_EQ(world.NextFrameDue(), 0.0) << "overdue is due now";

    // Only components whose every-frame call runs are asked.
    b.SetEnabled(false);
    EXPECT_EQ(world.NextFrameDue(), 0.0) << "disabling may make a waiting component ready";
    world.Step(Frame);
    EXPECT_EQ(world.NextFrameDue(), 3.0);
    b.SetEnabled(true);
    world.Step(Frame);
    b.Owner().SetShown(false);
    world.Step(Frame);
    EXPECT_EQ(world.NextFrameDue(), 3.0);

    world.PostToMainThread([] {});
    EXPECT_EQ(world.NextFrameDue(), 0.0) << "posted work";
    world.Step(Frame);
    object.Destroy();
    EXPECT_EQ(world.NextFrameDue(), 0.0) << "a destruction to carry out";
    world.Step(Frame);
    EXPECT_EQ(world.NextFrameDue(), Never);
}

TEST(WorldPause, NoGameFrameRunsWhilePausedAndTheResumePaysTheFramesWaited) {
    CallLog log;  // outlives the world, whose end the recorders log
    Engine::World world;
    world.CreateObject("Early").AddComponent<Recorder>(log, "early");
    world.Step(Frame);
    std::vector<bool> before;
    world.BeforeFrameAction.Add([&] { before.push_back(true); });
    const double unscaled = world.Time().UnscaledTime;

    world.SetPaused(true);
    world.CreateObject("Late").AddComponent<Recorder>(log, "late");
    int posted = 0;
    world.PostToMainThread([&] { ++posted; });
    world.StepFrames(30, Frame);
    EXPECT_EQ(world.Time().FrameCount, 31) << "frames while paused are counted";
    EXPECT_EQ(world.Time().UnscaledTime, unscaled) << "but no game time passes";
    EXPECT_EQ(CallsOf(log, "early"), (std::vector<std::string>{"created", "shown", "firstFrame", "everyFrame", "paused"}));
    EXPECT_EQ(CallsOf(log, "late"), (std::vector<std::string>{"created", "shown"}));
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(before.empty());

    world.SetPaused(false);
    EXPECT_NEAR(world.TimeAway(), 30.0 * Frame, 1e-5);
    EXPECT_EQ(CallsOf(log, "late").back(), "resumed");
    world.Step(Frame);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(CallsOf(log, "late"), (std::vector<std::string>{"created", "shown", "resumed", "firstFrame", "everyFrame"}));

    // Each pause counts its own frames; a pause without frames pays nothing.
    world.SetPaused(true);
    world.SetPaused(false);
    EXPECT_EQ(world.TimeAway(), 0.0);
}

TEST(WorldPause, WithAnAwayClockTheResumePaysItsTimeByTheRuleOfARestoredSave) {
    Engine::World world;
    double wall = 1000.0;
    world.SetAwayClock([&] { return wall; });
    auto away = [&](double from, double to) {
        wall = from;
        world.SetPaused(true);
        world.StepFrames(5, Frame);  // frames while paused do not count with a clock
        wall = to;
        world.SetPaused(false);
        return world.TimeAway();
    };
    EXPECT_EQ(away(1000.0, 1060.0), 60.0);
    EXPECT_EQ(away(1100.0, 1000.0), 0.0) << "a clock set back pays nothing";
    // The moment paid up to stays at 1100: away again from 1050 to 1130 pays only from 1100.
    EXPECT_EQ(away(1050.0, 1130.0), 30.0);
    EXPECT_EQ(away(1200.0, 1200.0), 0.0);
    EXPECT_EQ(away(1300.0, std::numeric_limits<double>::quiet_NaN()), 0.0) << "a clock that cannot be read";
    EXPECT_EQ(away(1400.0, 1410.0), 10.0);
}

TEST(WorldWake, PostedWorkAndAWakeFromAnyThreadRunTheHook) {
    Engine::World world;
    world.PostToMainThread([] {});  // without a hook: nothing to call
    std::atomic<int> wakes{0};
    world.SetWakeHook([&] { ++wakes; });
    world.PostToMainThread([] {});
    world.WakeMainThread();
    EXPECT_EQ(wakes, 2);
    std::thread other([&] {
        world.PostToMainThread([] {});
        world.WakeMainThread();
    });
    other.join();
    EXPECT_EQ(wakes, 4);
    world.SetWakeHook({});
    world.WakeMainThread();
    EXPECT_EQ(wakes, 4);
}

/// A fake steady clock and what the pacer asked of it.
struct FakeLoop {
    double Now = 100.0;
    /// When the next event arrives (a wait for one ends there), or never.
    double EventAt = Never;
    std::vector<std::string> Calls;

    FramePacer Pacer() {
        return FramePacer(
            {[this] { return Now; },
             [this](double seconds) {
                 Calls.push_back("sleep " + std::to_string(seconds));
                 Now += seconds;
             },
             [this](double seconds) {
                 Calls.push_back("wait " + (seconds == Never ? std::string("forever") : std::to_string(seconds)));
                 Now = std::min(Now + seconds, std::max(EventAt, Now));
             }},
            0.016, 0.25);
    }
};

TEST(FramePacer, AChangingFrameIsPacedToTheFramePeriodAndAStallCountsAtMostTheLongestFrame) {
    FakeLoop loop;
    FramePacer pacer = loop.Pacer();
    EXPECT_FLOAT_EQ(pacer.BeginFrame(), 0.016f) << "the first frame";
    loop.Now += 0.004;  // the frame's own work
    pacer.EndFrame(true, Never);
    EXPECT_EQ(loop.Calls, (std::vector<std::string>{"sleep 0.012000"}));
    EXPECT_FLOAT_EQ(pacer.BeginFrame(), 0.016f);
    loop.Now += 2.0;  // a stall
    pacer.EndFrame(true, 0.0);
    EXPECT_EQ(pacer.LastChoice(), FramePacer::Choice::Sleep);
    EXPECT_FLOAT_EQ(pacer.BeginFrame(), 0.25f);
    EXPECT_EQ(pacer.TakeWaited(), 0.0) << "pacing owes nothing";
}

TEST(FramePacer, AStillFrameWaitsForInputUntilSomethingIsDueAndThatTimeIsPaidInFull) {
    struct Case {
        const char* What;
        double Due;
        double EventAt;  // after the frame began at 100
        FramePacer::Choice Choice;
        double Asked;
        double Owed;
    };
    const Case cases[] = {
        {"nothing due: waits for input without end", Never, 130.002, FramePacer::Choice::WaitForEvent, Never, 30.0},
        {"a timer due in 5 s, no input", 5.0, Never, FramePacer::Choice::WaitForEvent, 5.0, 5.0},
        {"a timer due in 5 s, input after 2 s", 5.0, 102.002, FramePacer::Choice::WaitForEvent, 5.0, 2.0},
        {"due within the frame period: paced", 0.01, Never, FramePacer::Choice::Sleep, 0.014, 0.0},
        {"due now: paced", 0.0, Never, FramePacer::Choice::Sleep, 0.014, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        FakeLoop loop;
        loop.EventAt = c.EventAt;
        FramePacer pacer = loop.Pacer();
        pacer.BeginFrame();
        loop.Now += 0.002;
        pacer.EndFrame(false, c.Due);
        EXPECT_EQ(pacer.LastChoice(), c.Choice);
        if (c.Asked == Never) {
            EXPECT_EQ(pacer.LastWaitAsked(), Never);
        } else {
            EXPECT_NEAR(pacer.LastWaitAsked(), c.Asked, 1e-9);
        }
        EXPECT_NEAR(pacer.TakeWaited(), c.Owed, 1e-9) << "stepped before the input";
        EXPECT_EQ(pacer.TakeWaited(), 0.0) << "once";
        // The frame after counts its own time only, not the wait.
        loop.Now += 0.003;
        EXPECT_NEAR(pacer.BeginFrame(), c.Choice == FramePacer::Choice::Sleep ? 0.019 : 0.005, 1e-6);
    }
}

TEST(FramePacer, WhilePausedItWaitsForTheResumeAndPaysTheWaitToNobody) {
    FakeLoop loop;
    FramePacer pacer = loop.Pacer();
    pacer.BeginFrame();
    pacer.EndFrame(true, 0.0);
    loop.EventAt = loop.Now + 600.0;
    pacer.WaitWhilePaused();
    EXPECT_EQ(loop.Calls.back(), "wait forever");
    loop.EventAt = loop.Now + 60.0;
    pacer.WaitWhilePaused();  // an event that does not resume: waits again
    EXPECT_EQ(pacer.TakeWaited(), 0.0) << "the world's resume pays the time away";
    loop.Now += 0.01;
    EXPECT_NEAR(pacer.BeginFrame(), 0.026, 1e-6) << "the frame's own time and its pacing, not the wait";
}

}  // namespace
