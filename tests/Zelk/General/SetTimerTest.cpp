/*
 * Drives countdown timers frame by frame in a code-made world and checks when they complete, whom
 * they call and what becomes of their objects. A timer is given a duration, then activated, and
 * loses each frame's seconds until it reaches zero. One-shots made by StartTimer also remove their
 * scene object, while timers from CreateTimerInScene stay and can be activated or handed over
 * again. Tests pass explicit frame lengths where the remaining time matters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Zelk/FrameworkTestSupport.h"
#include "Zelk/General/SetTimer.h"
#include "Zelk/SceneLoader.h"
#include "common/TestSupport.h"
#include "engine/core/SceneObject.h"

using Zelk::General::SetTimer;

namespace {

class SetTimerTest : public ::testing::Test {
protected:
    // A scene is loaded before each test body, so timers created there have a scene to live in.
    SetTimerTest() { fixture.World->LoadScene("Game"); }
    FrameworkTests::FrameworkWorld fixture;
};

TEST_F(SetTimerTest, TheDefaultNameCarriesTheDurationInItsShortestForm) {
    struct Case {
        float Duration;
        const char* Name;
    };
    for (const Case c : {Case{0.1f, "Timer 0.1s"}, Case{0.0f, "Timer 0s"}, Case{10.0f, "Timer 10s"},
                         Case{0.02f, "Timer 0.02s"}, Case{1.5f, "Timer 1.5s"}, Case{-2.0f, "Timer -2s"}}) {
        EXPECT_EQ(SetTimer::DefaultTimerName(c.Duration), c.Name);
    }
    // A null callback is allowed, and the object still gets the default name because no name is
    // passed.
    SetTimer::StartTimer(0.1f, nullptr);
    EXPECT_EQ(fixture.CountObjects("Timer 0.1s"), 1);
}

TEST_F(SetTimerTest, CreateTimerInSceneNamesTheObjectAndLeavesTheTimerInactive) {
    SetTimer& unnamed = SetTimer::CreateTimerInScene(std::nullopt, false);
    // An empty string counts as a given name and is kept; only nullopt falls back to "Timer".
    SetTimer& empty = SetTimer::CreateTimerInScene(std::string(), false);
    EXPECT_EQ(unnamed.Owner().Name(), "Timer");
    EXPECT_EQ(empty.Owner().Name(), "");
    EXPECT_FALSE(unnamed.TimerIsActive());
    EXPECT_EQ(unnamed.TimeRemaining(), 0.0f);
    EXPECT_EQ(unnamed.GetTimerDuration(), 0.0f);
}

TEST_F(SetTimerTest, AOneShotOfZeroOrLessCompletesAtTheFirstFrameAndRemovesItsObject) {
    for (const float duration : {0.0f, -1.0f}) {
        int completed = 0;
        SetTimer::StartTimer(duration, [&] { ++completed; }, std::string("One shot"));
        // Even a duration of zero or less does not complete inside StartTimer; the callback waits
        // for the next frame.
        EXPECT_EQ(completed, 0);
        fixture.Frame();
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(fixture.CountObjects("One shot"), 0);
        // Further frames show that the callback does not run a second time.
        fixture.Frames(3);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(SetTimerTest, ACountdownThatReachesExactlyZeroCompletesInThatFrame) {
    SetTimer& timer = SetTimer::CreateTimerInScene(std::nullopt, false);
    timer.SetTimerDuration(0.5f);
    int completed = 0;
    timer.TimerCompleteAction.Add([&] { ++completed; });
    timer.ActivateTimer(true);
    // 0.5 and 0.25 are exact in binary, so two frames land on exactly zero and the test tells
    // "zero or less" from "below zero".
    fixture.Frame(0.25f);
    EXPECT_FLOAT_EQ(timer.TimeRemaining(), 0.25f);
    EXPECT_EQ(completed, 0);
    fixture.Frame(0.25f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(timer.TimerIsActive());
    EXPECT_EQ(timer.TimeRemaining(), 0.0f);
}

TEST_F(SetTimerTest, TimersCountUnscaledTime) {
    SetTimer& timer = SetTimer::CreateTimerInScene(std::nullopt, false);
    timer.SetTimerDuration(1.0f);
    timer.ActivateTimer(true);
    // Scale zero stops scaled time altogether, so the drop from 1.0 to 0.6 can only come from
    // unscaled frame time.
    fixture.World->SetTimeScale(0.0f);
    fixture.Frame(0.4f);
    EXPECT_FLOAT_EQ(timer.TimeRemaining(), 0.6f);
}

TEST_F(SetTimerTest, APausedTimerKeepsItsTimeAndCountsOnAfterwards) {
    SetTimer& timer = SetTimer::CreateTimerInScene(std::nullopt, false);
    timer.SetTimerDuration(1.0f);
    timer.ActivateTimer(true);
    fixture.Frame(0.25f);
    timer.SetIsPaused(true);
    // Ten frames of 0.25 make 2.5 seconds, well past the 0.75 left, so a pause that leaked time
    // would show.
    fixture.Frames(10, 0.25f);
    EXPECT_FLOAT_EQ(timer.TimeRemaining(), 0.75f);
    EXPECT_TRUE(timer.TimerIsActive());
    timer.SetIsPaused(false);
    fixture.Frame(0.25f);
    EXPECT_FLOAT_EQ(timer.TimeRemaining(), 0.5f);
}

TEST_F(SetTimerTest, DeactivatingStopsWithoutRaisingAndANewDurationWaitsForTheNextActivation) {
    SetTimer& timer = SetTimer::CreateTimerInScene(std::nullopt, false);
    int completed = 0;
    timer.TimerCompleteAction.Add([&] { ++completed; });
    timer.SetTimerDuration(1.0f);
    timer.ActivateTimer(true);
    // The running countdown keeps the 1.0 it started with; the 3.0 is stored and first used by the
    // activation at the end.
    timer.SetTimerDuration(3.0f);
    EXPECT_FLOAT_EQ(timer.TimeRemaining(), 1.0f);
    timer.ActivateTimer(false);
    EXPECT_FALSE(timer.TimerIsActive());
    EXPECT_EQ(timer.TimeRemaining(), 0.0f);
    // 120 default frames are about two seconds, longer than the cancelled one-second countdown.
    fixture.Frames(120);
    EXPECT_EQ(completed, 0);
    timer.ActivateTimer(true);
    EXPECT_FLOAT_EQ(timer.TimeRemaining(), 3.0f);
}

TEST_F(SetTimerTest, ACallbackMayRestartItsOwnTimerAndEveryListenerRunsAgain) {
    SetTimer& timer = SetTimer::CreateTimerInScene(std::nullopt, false);
    timer.SetTimerDuration(0.5f);
    std::vector<std::string> calls;
    timer.TimerCompleteAction.Add([&] {
        calls.push_back("restart");
        // The size is 1 at the first completion and 3 at the second, so both restart the timer; a
        // third would see 5 and let it stop.
        if (calls.size() < 4) {
            timer.ActivateTimer(true);
        }
    });
    timer.TimerCompleteAction.Add([&] { calls.push_back("second"); });
    timer.ActivateTimer(true);
    // 0.75 overshoots the 0.5 countdown by 0.25, yet the restarted timer shows a full 0.5. The
    // restart made inside the callback must also outlast the completion that called it.
    fixture.Frame(0.75f);  // the time past zero is dropped
    EXPECT_TRUE(timer.TimerIsActive());
    EXPECT_FLOAT_EQ(timer.TimeRemaining(), 0.5f);
    fixture.Frame(0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"restart", "second", "restart", "second"}));
}

TEST_F(SetTimerTest, ATimerActivatedBeforeItsObjectIsFirstShownKeepsItsCountdown) {
    Engine::SceneObject& object = fixture.World->CreateObject("Hidden timer");
    object.SetShown(false);
    auto* timer = object.AddComponent<SetTimer>();
    timer->SetTimerDuration(2.0f);
    timer->ActivateTimer(true);
    fixture.Frames(5);  // hidden: no frames reach it
    object.SetShown(true);
    // Showing the object for the first time must not reset a countdown that was set while it was
    // hidden.
    EXPECT_TRUE(timer->TimerIsActive());
    EXPECT_FLOAT_EQ(timer->TimeRemaining(), 2.0f);
}

TEST_F(SetTimerTest, AOneShotKeptAcrossLoadsSurvivesALoadAndOneThatIsNotNeverCompletes) {
    int kept = 0;
    int dropped = 0;
    SetTimer::StartTimer(0.5f, [&] { ++kept; }, std::string("Kept"), true);
    SetTimer::StartTimer(0.5f, [&] { ++dropped; }, std::string("Dropped"), false);
    Zelk::SceneLoader::LoadScene("Shop");
    // 60 frames are about one second, enough for either half-second timer to finish if it survived
    // the load.
    fixture.Frames(60);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    // The kept timer has removed itself after completing and the other went with its scene, so
    // neither object remains.
    EXPECT_EQ(fixture.CountObjects("Kept") + fixture.CountObjects("Dropped"), 0);
}

TEST_F(SetTimerTest, AOneShotWhoseCallbackFailsStillRemovesItsObject) {
    TestSupport::LogCapture log;
    SetTimer::StartTimer(0.0f, [] { throw std::runtime_error("broken callback"); }, std::string("Failing"));
    fixture.Frame();
    // The exception is logged as an error rather than leaving Frame, and removal of the object
    // does not depend on the callback returning normally.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "broken callback"), 1u);
    EXPECT_EQ(fixture.CountObjects("Failing"), 0);
}

TEST_F(SetTimerTest, AHandOverTakesOnlyAnIdleTimerAndFreesItAfterItsWorkHasRun) {
    SetTimer& timer = SetTimer::CreateTimerInScene(std::string("Pool timer"), true);
    timer.SetTimerDuration(0.02f);
    std::vector<std::string> calls;
    // Records the taken flag during the call, which shows that the timer stays reserved until both
    // the listeners and the handed-over work are done.
    timer.TimerCompleteAction.Add([&] { calls.push_back("listener, taken " + std::to_string(timer.IsTaken())); });
    EXPECT_TRUE(timer.TryHandOver([&] { calls.push_back("work, taken " + std::to_string(timer.IsTaken())); }));
    const auto state = timer.Snapshot();
    EXPECT_TRUE(state.Active);
    EXPECT_FLOAT_EQ(state.TimeRemaining, 0.02f);
    // A refused hand-over drops its work: neither "second" nor "third" turns up in the calls
    // later.
    EXPECT_FALSE(timer.TryHandOver([&] { calls.push_back("second"); }));
    fixture.Frame(0.01f);
    EXPECT_FALSE(timer.TryHandOver([&] { calls.push_back("third"); }));
    // As floats, 0.02 is exactly twice 0.01, so this second frame brings the countdown to zero.
    fixture.Frame(0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"listener, taken 1", "work, taken 1"}));
    EXPECT_FALSE(timer.IsTaken());
    // The work ran once; the timer is free for the next hand-over.
    EXPECT_TRUE(timer.TryHandOver(nullptr));
    fixture.Frames(3);
    // The third entry comes from the permanent listener; the earlier work is not repeated, and a
    // hand-over of null work adds nothing.
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_FALSE(timer.IsTaken());
}

TEST_F(SetTimerTest, ATimerIsDueWhenItsCountdownEndsAndNeverWhileIdleOrPaused) {
    SetTimer& timer = SetTimer::CreateTimerInScene(std::nullopt, false);
    constexpr double Never = Engine::Component::NeverDue;
    EXPECT_EQ(timer.NextFrameDue(), Never);
    timer.SetTimerDuration(2.0f);
    timer.ActivateTimer(true);
    // The due value is the time left, not a moment on a clock: it falls to 1.5 after a frame of
    // 0.5.
    EXPECT_DOUBLE_EQ(timer.NextFrameDue(), 2.0);
    fixture.Frame(0.5f);
    EXPECT_NEAR(timer.NextFrameDue(), 1.5, 1e-6);
    timer.SetIsPaused(true);
    EXPECT_EQ(timer.NextFrameDue(), Never);
    timer.SetIsPaused(false);
    fixture.Frame(1.5f);
    EXPECT_FALSE(timer.TimerIsActive());
    EXPECT_EQ(timer.NextFrameDue(), Never);
}

TEST_F(SetTimerTest, AnActiveTimerIsNotHandedOver) {
    SetTimer& timer = SetTimer::CreateTimerInScene(std::nullopt, false);
    timer.SetTimerDuration(1.0f);
    timer.ActivateTimer(true);
    EXPECT_FALSE(timer.TryHandOver([] {}));
    // The refused attempt must leave the flag clear, or an ordinary running timer would look
    // reserved.
    EXPECT_FALSE(timer.IsTaken());
}

}  // namespace
