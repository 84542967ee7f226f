/*
 * Hands out one live canvas per class, made from its template on demand. A request makes sure the
 * registry is set up, then looks in a map keyed by type; a miss or a dead reference leads to load,
 * instantiate, check and keep, in that order, so a failure leaves no entry behind.
 */
#include "Zelk/UI/UiController.h"

#include "Zelk/ZelkResourcesHelper.h"
#include "engine/content/StartupHooks.h"
#include "engine/content/Templates.h"
#include "engine/core/SceneObject.h"

namespace Zelk::UI {

bool UiController::isInitialized = false;
std::map<std::type_index, Engine::Ref<UiCanvas>> UiController::UiCanvases;

void UiController::RegisterStartupHook() {
    Engine::StartupHooks::Register("UiController", &UiController::Initialize);
}

void UiController::ResetForTests() {
    isInitialized = false;
    UiCanvases.clear();
}

void UiController::Initialize() {
    // GetUiCanvas comes through here on every request; clearing the map each time would forget the
    // live canvases and make second copies.
    if (isInitialized) {
        return;
    }
    UiCanvases.clear();
    isInitialized = true;
}

std::size_t UiController::CanvasCount() {
    std::size_t count = 0;
    for (const auto& [type, canvas] : UiCanvases) {
        // An entry whose object was destroyed stays until its class is next requested, so three
        // entries with one dead count as 2.
        count += canvas.Get() != nullptr ? 1 : 0;
    }
    return count;
}

UiCanvas& UiController::GetUiCanvas(std::type_index type) {
    Initialize();  // a request before start-up still finds a registry
    auto found = UiCanvases.find(type);
    if (found != UiCanvases.end()) {
        if (UiCanvas* kept = found->second.Get()) {
            return *kept;
        }
        UiCanvases.erase(found);  // its object was destroyed: make it again
    }
    const std::string missing = "UI object not found: " + ZelkResourcesHelper::ShortName(type) +
                                ". Create one through Zelk/UI/UICanvases menu";
    Engine::SceneObject* original = ZelkResourcesHelper::LoadSceneObject(type);
    if (original == nullptr) {
        throw std::runtime_error(missing);
    }
    Engine::SceneObject& copy = Engine::Instantiate(*original, nullptr);
    UiCanvas* canvas = copy.GetComponent<UiCanvas>();
    if (canvas == nullptr) {
        // Caching none would answer none for the rest of the run; the copy would linger unused.
        copy.Destroy();
        throw std::runtime_error(missing + " (the template has no UiCanvas on its root object)");
    }
    copy.KeepAcrossLoads();
    // The key is the requested type, not the component's actual one; the cast in the template
    // overload catches a mismatch.
    UiCanvases[type] = Engine::Ref<UiCanvas>(canvas);
    return *canvas;
}

}  // namespace Zelk::UI
