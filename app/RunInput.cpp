/*
 * Passes each input on to the event system, the world or a script command, then writes it to the
 * recorder under the world's current frame number. Acting comes first, so an input that throws
 * leaves no line in the recording. Pause and Quit return early when they would change nothing.
 */
#include "RunInput.h"

#include <string>

#include "engine/automation/ScriptCommands.h"
#include "engine/automation/ScriptError.h"

void RunInput::PointerDown(int pointerId, Engine::Vector2 position) {
    events.PointerDown(pointerId, position);
    recorder.PointerLine(Frame(), "down", pointerId, position);
}

void RunInput::PointerMove(int pointerId, Engine::Vector2 position) {
    events.PointerMove(pointerId, position);
    recorder.PointerLine(Frame(), "move", pointerId, position);
}

void RunInput::PointerUp(int pointerId, Engine::Vector2 position) {
    events.PointerUp(pointerId, position);
    recorder.PointerLine(Frame(), "up", pointerId, position);
}

void RunInput::PointerCancel(int pointerId) { events.PointerCancel(pointerId); }

void RunInput::Back() {
    events.Back();
    recorder.Write(Frame(), "back");
}

void RunInput::Pause(bool paused) {
    // A second pause while already paused writes no line, so the recording holds changes of state
    // only.
    if (world.IsPaused() == paused) {
        return;
    }
    world.SetPaused(paused);
    recorder.Write(Frame(), paused ? "pause" : "resume");
}

void RunInput::Quit() {
    // A closed window reports both the close and the quit; the recording has one quit line.
    if (world.QuitRequested()) {
        return;
    }
    world.RequestQuit();
    recorder.Write(Frame(), "quit");
}

void RunInput::RunCommand(const Engine::ScriptLine& line) {
    const Engine::ScriptCommands::Command* command = Engine::ScriptCommands::Find(line.Command);
    if (!command) {
        // Thrown before anything runs or is recorded; the runner's loop catches it and ends the
        // run with ExitUsage.
        throw Engine::ScriptError("the command \"" + line.Command + "\" is not available");
    }
    command->Run(line);
    // Rebuilds the line with single spaces: command "a" with arguments "b" and "c" is recorded as
    // "a b c".
    std::string text = line.Command;
    for (const auto& word : line.Arguments) {
        text += " " + word;
    }
    recorder.Write(Frame(), text);
}
