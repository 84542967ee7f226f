#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/InputTarget.h"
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

}  // namespace
