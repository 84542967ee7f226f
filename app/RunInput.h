#pragma once

#include <cstdint>

#include "engine/automation/InputRecorder.h"
#include "engine/core/InputTarget.h"
#include "engine/core/World.h"
#include "engine/ui/UiEventSystem.h"

/// Everything that drives a run (the window and the input script) goes through here, so the
/// recording holds exactly what the run saw: pointer input and the back button to the UI event
/// system, pausing and quitting to the world, extra script commands to their own code.
///
/// A pointer step allocates nothing, recorded or not: it is on the path of every drag step.
class RunInput : public Engine::InputTarget {
public:
    RunInput(Engine::World& world, Engine::UiEventSystem& events, Engine::InputRecorder& recorder)
        : world(world), events(events), recorder(recorder) {}

    void PointerDown(int pointerId, Engine::Vector2 position) override;
    void PointerMove(int pointerId, Engine::Vector2 position) override;
    void PointerUp(int pointerId, Engine::Vector2 position) override;
    /// Nothing to record: SDL reports no cancelled touches, and scripts have no such line.
    void PointerCancel(int pointerId) override;
    void Back() override;
    void Pause(bool paused) override;
    void Quit() override;
    void RunCommand(const Engine::ScriptLine& line) override;

private:
    std::int64_t Frame() const { return world.Time().FrameCount; }
    Engine::World& world;
    Engine::UiEventSystem& events;
    Engine::InputRecorder& recorder;
};
