#include "engine/automation/ScriptPlayer.h"

#include "engine/core/ContentError.h"

#include <exception>

#include "engine/automation/ScriptError.h"

namespace Engine {

ScriptPlayer::ScriptPlayer(const InputScript& script, InputTarget& target) : source_(script.Source()), target_(target) {
    for (const auto& command : script.Commands()) {
        Expand(command);
    }
}

void ScriptPlayer::Expand(const InputScript::Command& command) {
    using Kind = InputScript::Kind;
    auto add = [&](StepKind kind, Vector2 position = {}, int pointerId = 0) {
        steps_.push_back(Step{kind, 0, pointerId, position, &command});
    };
    auto wait = [&](int frames) {
        if (frames > 0) {
            steps_.push_back(Step{StepKind::Wait, frames, 0, {}, &command});
        }
    };
    switch (command.kind) {
        case Kind::Wait: wait(command.frames); break;
        case Kind::Down: add(StepKind::Down, command.from, command.pointerId); break;
        case Kind::Move: add(StepKind::Move, command.from, command.pointerId); break;
        case Kind::Up: add(StepKind::Up, command.from, command.pointerId); break;
        case Kind::Tap:
            add(StepKind::Down, command.from);
            wait(1);
            add(StepKind::Up, command.from);
            wait(1);
            break;
        case Kind::Drag:
            add(StepKind::Down, command.from);
            wait(1);
            for (int i = 1; i <= command.steps; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(command.steps);
                add(StepKind::Move, command.from + (command.to - command.from) * t);
                wait(1);
            }
            add(StepKind::Up, command.to);
            wait(1);
            break;
        case Kind::Pause: add(StepKind::Pause); break;
        case Kind::Resume: add(StepKind::Resume); break;
        case Kind::Quit: add(StepKind::Quit); break;
        case Kind::Extra: add(StepKind::Extra); break;
    }
}

void ScriptPlayer::BeforeFrame() {
    while (framesToWait_ == 0 && next_ < steps_.size()) {
        const Step& step = steps_[next_++];
        actedThisFrame_ = true;
        switch (step.kind) {
            case StepKind::Wait: framesToWait_ = step.frames; break;
            case StepKind::Down: target_.PointerDown(step.pointerId, step.position); break;
            case StepKind::Move: target_.PointerMove(step.pointerId, step.position); break;
            case StepKind::Up: target_.PointerUp(step.pointerId, step.position); break;
            case StepKind::Pause: target_.Pause(true); break;
            case StepKind::Resume: target_.Pause(false); break;
            case StepKind::Quit:
                target_.Quit();
                // Nothing after a quit takes effect.
                next_ = steps_.size();
                return;
            case StepKind::Extra:
                try {
                    target_.RunCommand(step.command->line);
                } catch (const ContentError& error) {
                    // Broken content found while the line ran is a content fault, not the script's.
                    throw ContentError(InputScript::Describe(source_, step.command->line, error.what()));
                } catch (const std::exception& error) {
                    throw ScriptError(InputScript::Describe(source_, step.command->line, error.what()));
                }
                break;
        }
    }
}

void ScriptPlayer::AfterFrame() {
    if (framesToWait_ > 0) {
        --framesToWait_;
    }
    actedThisFrame_ = false;
}

bool ScriptPlayer::Finished() const { return next_ >= steps_.size() && framesToWait_ == 0 && !actedThisFrame_; }

}  // namespace Engine
