#pragma once

#include <cstddef>
#include <vector>

#include "engine/automation/InputScript.h"
#include "engine/core/InputTarget.h"

namespace Engine {

/// Plays an input script into an input target, frame by frame. Each command takes effect at the
/// start of the next frame, in order; `wait N` lets N frames pass, and `tap` and `drag` let their
/// own frames pass.
///
/// The runner calls BeforeFrame() before each frame and AfterFrame() after it; the script is
/// finished once its last command has taken effect and the frame it took effect in has run.
class ScriptPlayer {
public:
    ScriptPlayer(const InputScript& script, InputTarget& target);

    /// Carries out the commands due at the start of the coming frame. Throws ScriptError (naming
    /// the line) when an extra command cannot be carried out.
    void BeforeFrame();
    void AfterFrame();
    bool Finished() const;

private:
    enum class StepKind { Wait, Down, Move, Up, Pause, Resume, Quit, Extra };
    struct Step {
        StepKind kind;
        int frames = 0;
        int pointerId = 0;
        Vector2 position{};
        const InputScript::Command* command = nullptr;
    };
    void Expand(const InputScript::Command& command);

    std::string source_;
    InputTarget& target_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int framesToWait_ = 0;
    bool actedThisFrame_ = false;
};

}  // namespace Engine
