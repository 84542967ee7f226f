/*
 * These tests check how the front end turns window and SDL events into calls on an input target.
 * The first hands window events straight to HandleWindowEvent, while the fixture's tests queue raw
 * SDL events and let PumpEvents translate them. Both ways end in a target that records the name of
 * each call of interest, and the recorded list must equal the expected one in content and order.
 * The last test is about sleeping instead: a task posted to the world from another thread must end
 * a wait that has no time limit.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "engine/core/InputTarget.h"
#include "engine/core/World.h"
#include "engine/frontend/Frontend.h"

namespace {

using Event = Engine::Frontend::WindowEvent;

/// Records what the front end hands on.
class RecordingTarget : public Engine::InputTarget {
public:
    // Pointer calls and script commands leave no trace in Calls, so the comparisons below see
    // back, pause, resume and quit alone.
    void PointerDown(int, Engine::Vector2) override {}
    void PointerMove(int, Engine::Vector2) override {}
    void PointerUp(int, Engine::Vector2) override {}
    void PointerCancel(int) override {}
    void Back() override { Calls.push_back("back"); }
    // One callback becomes two words, so a plain list comparison also checks that a pause comes
    // before its resume.
    void Pause(bool paused) override { Calls.push_back(paused ? "pause" : "resume"); }
    void Quit() override { Calls.push_back("quit"); }
    void RunCommand(const Engine::ScriptLine&) override {}
    std::vector<std::string> Calls;
};

TEST(FrontendWindowEvents, OnlyMinimisingHidingOrTheSystemSendTheAppToTheBackground) {
    struct Case {
        const char* What;
        std::vector<Event> Events;
        std::vector<std::string> Calls;
    };
    const Case cases[] = {
        // A window under an X server without a window manager: focus comes and goes at start.
        {"focus alone", {Event::Shown, Event::FocusLost, Event::FocusGained, Event::FocusLost}, {}},
        {"minimise and restore", {Event::Minimized, Event::FocusLost, Event::Restored, Event::FocusGained},
         {"pause", "resume"}},
        {"hide and show", {Event::Hidden, Event::Shown}, {"pause", "resume"}},
        {"the system", {Event::WillEnterBackground, Event::Minimized, Event::DidEnterForeground},
         {"pause", "resume"}},
        {"the system, told late", {Event::DidEnterBackground, Event::DidEnterForeground}, {"pause", "resume"}},
        {"will and did", {Event::WillEnterBackground, Event::DidEnterBackground, Event::DidEnterForeground},
         {"pause", "resume"}},
        {"repeats change nothing", {Event::Minimized, Event::Hidden, Event::Restored, Event::Shown}, {"pause", "resume"}},
        {"focus does not resume", {Event::Minimized, Event::FocusGained}, {"pause"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case needs a new front end, because being in the background is remembered between
        // events: "focus does not resume" ends paused.
        Engine::Frontend frontend(Engine::Frontend::Options{});
        RecordingTarget target;
        for (const Event event : c.Events) {
            frontend.HandleWindowEvent(event, target);
        }
        EXPECT_EQ(target.Calls, c.Calls);
    }
}

/// A window of SDL's dummy video driver, asked for by name: no display needed.
class DummyWindow : public ::testing::Test {
protected:
    // The driver has to be chosen before Open, since SDL reads the variable when its video system
    // starts. A fatal failure in here makes googletest skip the test body.
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        const auto opened = frontend.Open();
        ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
        // Opening is no trip to the background, though SDL may make the window anew for its renderer.
        frontend.PumpEvents(target);
        EXPECT_TRUE(target.Calls.empty());
    }
    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. A
    // failed ASSERT leaves just this helper, and the calling test goes on.
    static void Push(Uint32 type) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    Engine::Frontend frontend{Engine::Frontend::Options{}};
    RecordingTarget target;
};

TEST_F(DummyWindow, ThePhonesLifecycleEventsPauseResumeAndQuit) {
    struct Case {
        const char* What;
        std::vector<Uint32> Events;
        std::vector<std::string> Calls;
    };
    const Case cases[] = {
        {"going to the background and back",
         {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_WILLENTERFOREGROUND,
          SDL_APP_DIDENTERFOREGROUND},
         {"pause", "resume"}},
        {"only told once it is there", {SDL_APP_DIDENTERBACKGROUND, SDL_APP_DIDENTERFOREGROUND}, {"pause", "resume"}},
        {"ended from the background", {SDL_APP_DIDENTERBACKGROUND, SDL_APP_TERMINATING}, {"pause", "quit"}},
        {"ended", {SDL_APP_TERMINATING}, {"quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The whole case is queued before a single pump, so one PumpEvents call must work through
        // several events in their order.
        for (const Uint32 type : c.Events) {
            Push(type);
        }
        frontend.PumpEvents(target);
        EXPECT_EQ(target.Calls, c.Calls);
        // The front end is shared by all cases here, so both the record and the background state
        // have to be reset. After "ended from the background" it would otherwise still count as
        // paused.
        target.Calls.clear();
        // Back in the foreground for the next case.
        Push(SDL_APP_DIDENTERFOREGROUND);
        frontend.PumpEvents(target);
        // The event that brings it back may itself have recorded a "resume", which must not count
        // for the next case.
        target.Calls.clear();
    }
}

TEST_F(DummyWindow, ThePhonesBackButtonAndEscapeGoBackAndCtrlQQuits) {
    struct Key {
        SDL_Scancode Scancode;
        SDL_Keycode Sym;
        Uint16 Mod;
        Uint8 Repeat;
    };
    struct Case {
        const char* What;
        std::vector<Key> Keys;
        std::vector<std::string> Calls;
    };
    const Case cases[] = {
        {"the phone's back button", {{SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, KMOD_NONE, 0}}, {"back"}},
        {"its key code alone", {{SDL_SCANCODE_UNKNOWN, SDLK_AC_BACK, KMOD_NONE, 0}}, {"back"}},
        {"Escape on a desktop", {{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 0}}, {"back"}},
        {"held down, it counts once",
         {{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 0}, {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 1}},
         {"back"}},
        {"Ctrl+Q", {{SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL, 0}}, {"quit"}},
        {"Q alone", {{SDL_SCANCODE_Q, SDLK_q, KMOD_NONE, 0}}, {}},
        {"another key", {{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        for (const Key& key : c.Keys) {
            // Press and release are both sent, so a front end that acted on each would record
            // "back" twice.
            for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event event;
                SDL_zero(event);
                event.type = type;
                event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                // A non-zero repeat marks a press that the keyboard generated while the key was
                // held, and such a press must add no second "back".
                event.key.repeat = key.Repeat;
                event.key.keysym.scancode = key.Scancode;
                event.key.keysym.sym = key.Sym;
                event.key.keysym.mod = key.Mod;
                ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            }
        }
        frontend.PumpEvents(target);
        EXPECT_EQ(target.Calls, c.Calls);
        target.Calls.clear();
    }
}

TEST_F(DummyWindow, WorkPostedFromAnotherThreadEndsTheWaitForAnEvent) {
    Engine::World world;
    world.SetWakeHook(frontend.WakeHook());
    ASSERT_TRUE(frontend.WakeHook());
    // The post may come before or after the wait has begun, and the wake must work in both orders;
    // a lost one would leave the test hanging.
    std::thread poster([&] { world.PostToMainThread([] {}); });
    frontend.WaitForEvent(std::numeric_limits<double>::infinity());  // without end, but for the wake
    poster.join();
    frontend.PumpEvents(target);  // the wake is passed over
    EXPECT_TRUE(target.Calls.empty());
    world.SetWakeHook({});

    // Offscreen there is nothing to wait for.
    Engine::Frontend offscreen(Engine::Frontend::Options{Engine::Frontend::Mode::Offscreen});
    ASSERT_TRUE(offscreen.Open());
    EXPECT_FALSE(offscreen.WakeHook());
    // An endless wait must return at once here, since no hook exists that could end it.
    offscreen.WaitForEvent(std::numeric_limits<double>::infinity());
}

}  // namespace
