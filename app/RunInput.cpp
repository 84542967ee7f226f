#include "RunInput.h"

#include <string>

#include "engine/automation/ScriptCommands.h"
#include "engine/automation/ScriptError.h"

void RunInput::PointerDown(int pointerId, Engine::Vector2 position) {
    events_.PointerDown(pointerId, position);
    recorder_.PointerLine(Frame(), "down", pointerId, position);
}

void RunInput::PointerMove(int pointerId, Engine::Vector2 position) {
    events_.PointerMove(pointerId, position);
    recorder_.PointerLine(Frame(), "move", pointerId, position);
}

void RunInput::PointerUp(int pointerId, Engine::Vector2 position) {
    events_.PointerUp(pointerId, position);
    recorder_.PointerLine(Frame(), "up", pointerId, position);
}

void RunInput::PointerCancel(int pointerId) { events_.PointerCancel(pointerId); }

void RunInput::Pause(bool paused) {
    if (world_.IsPaused() == paused) {
        return;
    }
    world_.SetPaused(paused);
    recorder_.Write(Frame(), paused ? "pause" : "resume");
}

void RunInput::Quit() {
    // A closed window reports both the close and the quit; the recording has one quit line.
    if (world_.QuitRequested()) {
        return;
    }
    world_.RequestQuit();
    recorder_.Write(Frame(), "quit");
}

void RunInput::RunCommand(const Engine::ScriptLine& line) {
    const Engine::ScriptCommands::Command* command = Engine::ScriptCommands::Find(line.command);
    if (!command) {
        throw Engine::ScriptError("the command \"" + line.command + "\" is not available");
    }
    command->run(line);
    std::string text = line.command;
    for (const auto& word : line.arguments) {
        text += " " + word;
    }
    recorder_.Write(Frame(), text);
}
