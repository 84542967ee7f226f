#pragma once

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Canvas;
}

namespace Zelk::UI {

/// The base of the framework's UI canvases, each kept as a template at "Zelk/" + its class's
/// short name and made once by UiController.
class UiCanvas : public Engine::Component {
public:
    /// The engine's canvas component on this object, looked up once and kept; none when the
    /// object has none (looked up again at the next read).
    Engine::Canvas* Canvas();

    static void Describe(Engine::ClassBuilder<UiCanvas>&);

protected:
    UiCanvas() = default;

private:
    Engine::Ref<Engine::Canvas> cachedCanvas;
};

}  // namespace Zelk::UI
