#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace FrameworkTests {

/// A world whose scenes are made by code: a scene name maps to a function that fills the new
/// scene (an unknown name gives an empty scene of that name, "" included). The framework's static
/// services are reset and their start-up steps run against this world, as at a fresh start.
class FrameworkWorld {
public:
    FrameworkWorld();
    ~FrameworkWorld();

    std::unique_ptr<Engine::World> World;
    std::map<std::string, std::function<void(Engine::Scene&)>> Scenes;

    void Frame(float seconds = 1.0f / 60.0f) { World->Step(seconds); }
    void Frames(int count, float seconds = 1.0f / 60.0f) { World->StepFrames(count, seconds); }
    /// Objects named `name` in every scene of the world, the kept scene included.
    int CountObjects(const std::string& name) const;
};

}  // namespace FrameworkTests
