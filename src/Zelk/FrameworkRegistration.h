#pragma once

namespace Zelk {

/// Registers the framework's component classes (so scene and template files can name them, and
/// with Zelk::Helper::TypeRegistry under module "Zelk" for type discovery) and
/// the start-up hooks of SceneLoader, ApplicationEventBroadcaster, IdleTimeManager, UiController
/// and TenjinInitialize with Engine::StartupHooks. Called from the game's registration before
/// anything loads; calling it again does nothing more.
void RegisterFrameworkClasses();

/// Every static service of the framework back to the state of a fresh start, with its start-up
/// step run again against the current world (tests, which make one world after another).
void ResetFrameworkForTests();

}  // namespace Zelk
