/*
 * Passes the component's destruction on to the listeners of that instance's own list.
 */
#include "Zelk/BeforeSceneDestroyBroadcaster.h"

#include "engine/content/Registry.h"

void BeforeSceneDestroyBroadcaster::OnDestroyed() { BeforeSceneDestroyedEvent.Raise(); }

void BeforeSceneDestroyBroadcaster::Describe(Engine::ClassBuilder<BeforeSceneDestroyBroadcaster>&) {}
