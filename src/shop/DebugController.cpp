/*
 * Registers the component with an empty description: no fields and no operations.
 */
#include "shop/DebugController.h"

#include "engine/content/Registry.h"

void DebugController::Describe(Engine::ClassBuilder<DebugController>&) {}
