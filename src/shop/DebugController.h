#pragma once

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

/// A placeholder for developer tools in the game scene: its first-frame and every-frame steps do
/// nothing.
class DebugController : public Engine::Component {
public:
    bool WantsEveryFrame() const override { return true; }
    double NextFrameDue() const override { return NeverDue; }

    static void Describe(Engine::ClassBuilder<DebugController>& c);

protected:
    void OnFirstFrame() override {}
    void OnEveryFrame() override {}
};
