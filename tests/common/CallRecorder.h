#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace EngineTests {

/// The calls the engine made, as "tag:call" texts in the order they came.
using CallLog = std::vector<std::string>;

/// A component that writes each engine call into a log, and can act (or throw) inside a call.
class Recorder : public Engine::Component {
public:
    Recorder(CallLog& log, std::string tag, bool everyFrame = true)
        : log(log), tag(std::move(tag)), everyFrame(everyFrame) {}

    bool WantsEveryFrame() const override { return everyFrame; }

    /// Runs inside every call, after it is logged, with the call's name ("created", "everyFrame"...).
    std::function<void(const std::string& call)> During;

    const std::string& Tag() const { return tag; }

protected:
    void OnCreated() override { Note("created"); }
    void OnFirstFrame() override { Note("firstFrame"); }
    void OnShown() override { Note("shown"); }
    void OnHidden() override { Note("hidden"); }
    void OnEveryFrame() override { Note("everyFrame"); }
    void OnAppPause(bool paused) override { Note(paused ? "paused" : "resumed"); }
    void OnAppQuit() override { Note("quit"); }
    void OnDestroyed() override { Note("destroyed"); }

private:
    void Note(const std::string& call) {
        log.push_back(tag + ":" + call);
        if (During) {
            // A copy: the action may destroy this component.
            auto action = During;
            action(call);
        }
    }

    CallLog& log;
    std::string tag;
    const bool everyFrame;
};

/// The entries of the log that belong to one tag, without the tag.
inline std::vector<std::string> CallsOf(const CallLog& log, const std::string& tag) {
    std::vector<std::string> calls;
    const std::string prefix = tag + ":";
    for (const auto& entry : log) {
        if (entry.rfind(prefix, 0) == 0) {
            calls.push_back(entry.substr(prefix.size()));
        }
    }
    return calls;
}

}  // namespace EngineTests
