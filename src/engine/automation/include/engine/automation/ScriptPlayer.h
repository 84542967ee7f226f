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
/// The player works through the script's commands where they lie (a drag's steps are worked out
/// as they come), so it holds nothing per line and a step allocates nothing; the script must
/// outlive it.
class ScriptPlayer {
public:
    ScriptPlayer(const InputScript& script, InputTarget& target);

    /// Carries out the commands due at the start of the coming frame. Throws ScriptError (naming
    /// the line) when an extra command cannot be carried out.
    void BeforeFrame();
    void AfterFrame();
    bool Finished() const;

private:
    enum class StepKind { None, Wait, Down, Move, Up, Back, Pause, Resume, Quit, Extra };
    struct Step {
        StepKind Kind = StepKind::None;
        int Frames = 0;
        int PointerId = 0;
        Vector2 Position{};
        std::size_t Command = 0;  ///< the index of the command it belongs to
    };
    /// The step at `part` of the current command, or None once the command has no more.
    Step StepOf(const InputScript::Command& command, int part) const;
    /// The next step of the script, moving the cursor past it; None at the end.
    Step Next();
    void RunExtra(const InputScript::Command& command);

    const InputScript& script;
    InputTarget& target;
    std::size_t command = 0;
    int part = 0;
    /// One past the last command that has a step.
    std::size_t end = 0;
    int framesToWait = 0;
    bool actedThisFrame = false;
};

}  // namespace Engine
