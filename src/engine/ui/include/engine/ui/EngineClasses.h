#pragma once

namespace Engine {

/// Registers the engine's component and asset classes (canvases, images, text, buttons, animation,
/// particles, sound effects, sprites, clips) so scene files can name them. Called once by the
/// runner, the tools and the tests before anything is loaded; calling it again does nothing.
void RegisterEngineClasses();

}  // namespace Engine
