#pragma once

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

/// A placeholder for developer tools in the game scene. It has nothing to do yet, so it asks for
/// no every-frame call: the world's frame walks only the components that do.
class DebugController : public Engine::Component {
public:
    static void Describe(Engine::ClassBuilder<DebugController>& c);
};
