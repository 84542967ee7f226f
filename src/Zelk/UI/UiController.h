#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "Zelk/UI/UiCanvas.h"
#include "engine/core/Object.h"

namespace Zelk::UI {

/// The registry of the framework's UI canvases: asked for a canvas class, it instantiates the
/// template "Zelk/" + the class's short name the first time, keeps the copy across scene loads and
/// returns the same instance from then on. Main thread only.
class UiController {
public:
    UiController() = delete;

    /// Creates the registry once; later calls change nothing. Run by the start-up hook.
    static void Initialize();

    /// The one instance of canvas class T. Throws std::runtime_error "UI object not found: <short
    /// name>. Create one through Zelk/UI/UICanvases menu" when the template is missing or has no
    /// UiCanvas on its root (its copy is then destroyed and nothing is kept), and std::bad_cast
    /// when the canvas found is not a T. A kept canvas whose object was destroyed is made again.
    template <class T>
    static T& GetUiCanvas() {
        UiCanvas& canvas = GetUiCanvas(typeid(T));
        T* typed = dynamic_cast<T*>(&canvas);
        if (typed == nullptr) {
            throw std::bad_cast();
        }
        return *typed;
    }
    static UiCanvas& GetUiCanvas(std::type_index type);

    static bool IsInitialized() { return isInitialized; }
    /// Classes with a live kept canvas.
    static std::size_t CanvasCount();

    /// Registers the start-up hook "UiController" with Engine::StartupHooks.
    static void RegisterStartupHook();
    /// Forgets the registry (tests); the next Initialize creates it again.
    static void ResetForTests();

private:
    static bool isInitialized;
    static std::map<std::type_index, Engine::Ref<UiCanvas>> UiCanvases;
};

}  // namespace Zelk::UI
