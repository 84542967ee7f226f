#include "engine/automation/ScriptPlayer.h"

#include <exception>

#include "engine/automation/ScriptError.h"
#include "engine/core/ContentError.h"

namespace Engine {

ScriptPlayer::ScriptPlayer(const InputScript& script, InputTarget& target) : script_(script), target_(target) {
    // Past the last command with a step (trailing `wait 0` lines have none), nothing is left.
    const auto& commands = script_.Commands();
    end_ = commands.size();
    while (end_ > 0 && StepOf(commands[end_ - 1], 0).kind == StepKind::None) {
        --end_;
    }
}

ScriptPlayer::Step ScriptPlayer::StepOf(const InputScript::Command& command, int part) const {
    using Kind = InputScript::Kind;
    const Step waitOne{StepKind::Wait, 1, 0, {}};
    switch (command.kind) {
        case Kind::Wait: return part == 0 && command.frames > 0 ? Step{StepKind::Wait, command.frames, 0, {}} : Step{};
        case Kind::Down:
        case Kind::Move:
        case Kind::Up: {
            if (part > 0) {
                return {};
            }
            const StepKind kind = command.kind == Kind::Down   ? StepKind::Down
                                  : command.kind == Kind::Move ? StepKind::Move
                                                               : StepKind::Up;
            return {kind, 0, command.pointerId, command.from};
        }
        case Kind::Tap:
            // down, a frame, up, a frame
            switch (part) {
                case 0: return {StepKind::Down, 0, 0, command.from};
                case 2: return {StepKind::Up, 0, 0, command.from};
                case 1:
                case 3: return waitOne;
                default: return {};
            }
        case Kind::Drag: {
            // down, a frame, then each step and a frame, then up and a frame
            const int last = 2 * command.steps + 3;
            if (part > last) {
                return {};
            }
            if (part % 2 == 1) {
                return waitOne;
            }
            if (part == 0) {
                return {StepKind::Down, 0, 0, command.from};
            }
            if (part == last - 1) {
                return {StepKind::Up, 0, 0, command.to};
            }
            const float t = static_cast<float>(part / 2) / static_cast<float>(command.steps);
            return {StepKind::Move, 0, 0, command.from + (command.to - command.from) * t};
        }
        case Kind::Pause: return part == 0 ? Step{StepKind::Pause} : Step{};
        case Kind::Resume: return part == 0 ? Step{StepKind::Resume} : Step{};
        case Kind::Quit: return part == 0 ? Step{StepKind::Quit} : Step{};
        case Kind::Extra: return part == 0 ? Step{StepKind::Extra} : Step{};
    }
    return {};
}

ScriptPlayer::Step ScriptPlayer::Next() {
    const auto& commands = script_.Commands();
    while (command_ < commands.size()) {
        Step step = StepOf(commands[command_], part_);
        if (step.kind != StepKind::None) {
            step.command = command_;
            ++part_;
            return step;
        }
        ++command_;
        part_ = 0;
    }
    return {};
}

void ScriptPlayer::RunExtra(const InputScript::Command& command) {
    const ScriptLine line = script_.LineOf(command);
    try {
        target_.RunCommand(line);
    } catch (const ContentError& error) {
        // Broken content found while the line ran is a content fault, not the script's.
        throw ContentError(InputScript::Describe(script_.Source(), line, error.what()));
    } catch (const std::exception& error) {
        throw ScriptError(InputScript::Describe(script_.Source(), line, error.what()));
    }
}

void ScriptPlayer::BeforeFrame() {
    while (framesToWait_ == 0) {
        const Step step = Next();
        if (step.kind == StepKind::None) {
            return;
        }
        actedThisFrame_ = true;
        switch (step.kind) {
            case StepKind::None: break;
            case StepKind::Wait: framesToWait_ = step.frames; break;
            case StepKind::Down: target_.PointerDown(step.pointerId, step.position); break;
            case StepKind::Move: target_.PointerMove(step.pointerId, step.position); break;
            case StepKind::Up: target_.PointerUp(step.pointerId, step.position); break;
            case StepKind::Pause: target_.Pause(true); break;
            case StepKind::Resume: target_.Pause(false); break;
            case StepKind::Quit:
                target_.Quit();
                // Nothing after a quit takes effect.
                command_ = script_.Commands().size();
                part_ = 0;
                return;
            case StepKind::Extra: RunExtra(script_.Commands()[step.command]); break;
        }
    }
}

void ScriptPlayer::AfterFrame() {
    if (framesToWait_ > 0) {
        --framesToWait_;
    }
    actedThisFrame_ = false;
}

bool ScriptPlayer::Finished() const {
    const bool stepsLeft = command_ + 1 < end_ ||
                           (command_ + 1 == end_ && StepOf(script_.Commands()[command_], part_).kind != StepKind::None);
    return !stepsLeft && framesToWait_ == 0 && !actedThisFrame_;
}

}  // namespace Engine
