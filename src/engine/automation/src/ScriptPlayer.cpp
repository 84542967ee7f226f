/*
 * Turns a parsed script into calls on the input target. StepOf works out the step at a given part
 * of a command, Next moves the `command` and `part` cursor over the script, and BeforeFrame
 * carries out steps until a wait stops it. AfterFrame counts that wait down, so the two calls must
 * alternate, one pair per frame.
 */
#include "engine/automation/ScriptPlayer.h"

#include <exception>

#include "engine/automation/ScriptError.h"
#include "engine/core/ContentError.h"

namespace Engine {

ScriptPlayer::ScriptPlayer(const InputScript& script, InputTarget& target) : script(script), target(target) {
    // Past the last command with a step (trailing `wait 0` lines have none), nothing is left.
    const auto& commands = this->script.Commands();
    end = commands.size();
    // For `tap`, `wait 0`, `wait 0` this leaves `end` at 1, so Finished does not ask for another
    // frame just to pass the empty waits.
    while (end > 0 && StepOf(commands[end - 1], 0).Kind == StepKind::None) {
        --end;
    }
}

ScriptPlayer::Step ScriptPlayer::StepOf(const InputScript::Command& command, int part) const {
    using Kind = InputScript::Kind;
    const Step waitOne{StepKind::Wait, 1, 0, {}};
    switch (command.Kind) {
        case Kind::Wait: return part == 0 && command.Frames > 0 ? Step{StepKind::Wait, command.Frames, 0, {}} : Step{};
        case Kind::Down:
        case Kind::Move:
        case Kind::Up: {
            if (part > 0) {
                return {};
            }
            const StepKind kind = command.Kind == Kind::Down   ? StepKind::Down
                                  : command.Kind == Kind::Move ? StepKind::Move
                                                               : StepKind::Up;
            return {kind, 0, command.PointerId, command.From};
        }
        case Kind::Tap:
            // down, a frame, up, a frame
            switch (part) {
                case 0: return {StepKind::Down, 0, 0, command.From};
                case 2: return {StepKind::Up, 0, 0, command.From};
                case 1:
                case 3: return waitOne;
                default: return {};
            }
        case Kind::Drag: {
            // down, a frame, then each step and a frame, then up and a frame
            const int last = 2 * command.Steps + 3;
            // With STEPS 2 `last` is 7: part 0 is the down, 2 and 4 are moves, 6 is the up, and
            // the odd parts 1 to 7 each wait a frame.
            if (part > last) {
                return {};
            }
            if (part % 2 == 1) {
                return waitOne;
            }
            if (part == 0) {
                return {StepKind::Down, 0, 0, command.From};
            }
            if (part == last - 1) {
                return {StepKind::Up, 0, 0, command.To};
            }
            // part / 2 runs from 1 to Steps, so with two steps the moves fall at 0.5 and 1. The
            // final move already reaches the end point before the pointer goes up.
            const float t = static_cast<float>(part / 2) / static_cast<float>(command.Steps);
            return {StepKind::Move, 0, 0, command.From + (command.To - command.From) * t};
        }
        case Kind::Back: return part == 0 ? Step{StepKind::Back} : Step{};
        case Kind::Pause: return part == 0 ? Step{StepKind::Pause} : Step{};
        case Kind::Resume: return part == 0 ? Step{StepKind::Resume} : Step{};
        case Kind::Quit: return part == 0 ? Step{StepKind::Quit} : Step{};
        case Kind::Extra: return part == 0 ? Step{StepKind::Extra} : Step{};
    }
    return {};
}

ScriptPlayer::Step ScriptPlayer::Next() {
    const auto& commands = script.Commands();
    // The cursor stays on a command after its last step; the following call gets None from it and
    // only then moves on. Commands without steps, such as `wait 0`, are passed over in the same
    // loop.
    while (command < commands.size()) {
        Step step = StepOf(commands[command], part);
        if (step.Kind != StepKind::None) {
            step.Command = command;
            ++part;
            return step;
        }
        ++command;
        part = 0;
    }
    return {};
}

void ScriptPlayer::RunExtra(const InputScript::Command& command) {
    // The words are split afresh from the script's text, since the command stores only their
    // position.
    const ScriptLine line = script.LineOf(command);
    try {
        target.RunCommand(line);
    } catch (const ContentError& error) {
        // Broken content found while the line ran is a content fault, not the script's.
        throw ContentError(InputScript::Describe(script.Source(), line, error.what()));
    } catch (const std::exception& error) {
        throw ScriptError(InputScript::Describe(script.Source(), line, error.what()));
    }
}

void ScriptPlayer::BeforeFrame() {
    // Steps without a wait between them all happen before the same frame, so a `down` directly
    // followed by an `up` puts both into one frame.
    while (framesToWait == 0) {
        const Step step = Next();
        if (step.Kind == StepKind::None) {
            return;
        }
        // Keeps Finished false until AfterFrame, so the frame in which the last command acted
        // still runs.
        actedThisFrame = true;
        switch (step.Kind) {
            case StepKind::None: break;
            case StepKind::Wait: framesToWait = step.Frames; break;
            case StepKind::Down: target.PointerDown(step.PointerId, step.Position); break;
            case StepKind::Move: target.PointerMove(step.PointerId, step.Position); break;
            case StepKind::Up: target.PointerUp(step.PointerId, step.Position); break;
            case StepKind::Back: target.Back(); break;
            case StepKind::Pause: target.Pause(true); break;
            case StepKind::Resume: target.Pause(false); break;
            case StepKind::Quit:
                target.Quit();
                // Nothing after a quit takes effect.
                command = script.Commands().size();
                part = 0;
                return;
            case StepKind::Extra: RunExtra(script.Commands()[step.Command]); break;
        }
    }
}

void ScriptPlayer::AfterFrame() {
    // `wait 1` sets the count to 1 before a frame and it drops to 0 here, so the next command acts
    // before the following frame.
    if (framesToWait > 0) {
        --framesToWait;
    }
    actedThisFrame = false;
}

bool ScriptPlayer::Finished() const {
    // The cursor may still rest on the last command after its final step, so that command is asked
    // whether it has a part left. Adding 1 to `command` instead of subtracting from `end` avoids
    // unsigned wraparound when `end` is 0; such a script is finished at once.
    const bool stepsLeft = command + 1 < end ||
                           (command + 1 == end && StepOf(script.Commands()[command], part).Kind != StepKind::None);
    return !stepsLeft && framesToWait == 0 && !actedThisFrame;
}

}  // namespace Engine
