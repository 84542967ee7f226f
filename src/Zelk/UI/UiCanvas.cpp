/*
 * Finds the engine canvas on the component's own object on first use and answers later reads from
 * the kept reference while that is live.
 */
#include "Zelk/UI/UiCanvas.h"

#include "engine/content/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace Zelk::UI {

Engine::Canvas* UiCanvas::Canvas() {
    if (Engine::Canvas* cached = cachedCanvas.Get()) {
        return cached;
    }
    cachedCanvas.Reset(Owner().GetComponent<Engine::Canvas>());
    return cachedCanvas.Get();
}

void UiCanvas::Describe(Engine::ClassBuilder<UiCanvas>&) {}

}  // namespace Zelk::UI
