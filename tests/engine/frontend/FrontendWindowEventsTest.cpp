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
    void PointerDown(int, Engine::Vector2) override {}
    void PointerMove(int, Engine::Vector2) override {}
    void PointerUp(int, Engine::Vector2) override {}
    void PointerCancel(int) override {}
    void Pause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void Quit() override { calls.push_back("quit"); }
    void RunCommand(const Engine::ScriptLine&) override {}
    std::vector<std::string> calls;
};

TEST(FrontendWindowEvents, OnlyMinimisingHidingOrTheSystemSendTheAppToTheBackground) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<std::string> calls;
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
        SCOPED_TRACE(c.what);
        Engine::Frontend frontend(Engine::Frontend::Options{});
        RecordingTarget target;
        for (const Event event : c.events) {
            frontend.HandleWindowEvent(event, target);
        }
        EXPECT_EQ(target.calls, c.calls);
    }
}

/// A window of SDL's dummy video driver, asked for by name: no display needed.
class DummyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        const auto opened = frontend.Open();
        ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
        // Opening is no trip to the background, though SDL may make the window anew for its renderer.
        frontend.PumpEvents(target);
        EXPECT_TRUE(target.calls.empty());
    }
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
        const char* what;
        std::vector<Uint32> events;
        std::vector<std::string> calls;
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
        SCOPED_TRACE(c.what);
        for (const Uint32 type : c.events) {
            Push(type);
        }
        frontend.PumpEvents(target);
        EXPECT_EQ(target.calls, c.calls);
        target.calls.clear();
        // Back in the foreground for the next case.
        Push(SDL_APP_DIDENTERFOREGROUND);
        frontend.PumpEvents(target);
        target.calls.clear();
    }
}

TEST_F(DummyWindow, WorkPostedFromAnotherThreadEndsTheWaitForAnEvent) {
    Engine::World world;
    world.SetWakeHook(frontend.WakeHook());
    ASSERT_TRUE(frontend.WakeHook());
    std::thread poster([&] { world.PostToMainThread([] {}); });
    frontend.WaitForEvent(std::numeric_limits<double>::infinity());  // without end, but for the wake
    poster.join();
    frontend.PumpEvents(target);  // the wake is passed over
    EXPECT_TRUE(target.calls.empty());
    world.SetWakeHook({});

    // Offscreen there is nothing to wait for.
    Engine::Frontend offscreen(Engine::Frontend::Options{Engine::Frontend::Mode::Offscreen});
    ASSERT_TRUE(offscreen.Open());
    EXPECT_FALSE(offscreen.WakeHook());
    offscreen.WaitForEvent(std::numeric_limits<double>::infinity());
}

}  // namespace
