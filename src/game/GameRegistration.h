#pragma once

/// Registers every component and asset kind of the game (and of the engine first), so scene and
/// template files can name them, and the catalogues' start-up hooks ("MergeItemDataAccessor",
/// "PlayerResourceDataAccessor") with Engine::StartupHooks. The runner, the tools and the tests
/// call it once before loading anything; calling it again does nothing more.
void RegisterGameClasses();
