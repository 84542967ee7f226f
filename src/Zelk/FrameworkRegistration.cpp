/*
 * Enters the framework's classes and start-up hooks in the engine's registries, and resets its
 * static services for tests. Registration covers the names content uses, then the class relations
 * for type discovery, then the hooks.
 */
#include "Zelk/FrameworkRegistration.h"

#include "Zelk/ApplicationEventBroadcaster.h"
#include "Zelk/BeforeSceneDestroyBroadcaster.h"
#include "Zelk/General/SetTimer.h"
#include "Zelk/Helper/AssemblyHelper.h"
#include "Zelk/Helper/UnbiasedClock.h"
#include "Zelk/IdleTimeManager.h"
#include "Zelk/LoadingScreenController.h"
#include "Zelk/OnlineServices/UiElementAuthButton.h"
#include "Zelk/Save/SaveOrderSettings.h"
#include "Zelk/SceneLoader.h"
#include "Zelk/Tenjin/AttributionKey.h"
#include "Zelk/Tenjin/TenjinInitialize.h"
#include "Zelk/UI/LoadingScreen.h"
#include "Zelk/UI/UiController.h"
#include "engine/content/Registry.h"
#include "sdk/attribution/AttributionClient.h"

namespace Zelk {

void RegisterFrameworkClasses() {
    using Engine::ComponentRegistry;
    // Scene and template files refer to components by these strings, so renaming one breaks the
    // content that names it.
    ComponentRegistry::Register<General::SetTimer>("SetTimer");
    ComponentRegistry::Register<ApplicationEventBroadcaster>("ApplicationEventBroadcaster");
    ComponentRegistry::Register<BeforeSceneDestroyBroadcaster>("BeforeSceneDestroyBroadcaster");
    ComponentRegistry::Register<UI::LoadingScreen>("LoadingScreen");
    ComponentRegistry::Register<OnlineServices::UiElementAuthButton>("UiElementAuthButton");
    Engine::AssetRegistry::Register<Save::SaveOrderSettings>("SaveOrderSettings");

    // The framework's own classes for type discovery, in module "Zelk".
    using Helper::TypeRegistry;
    // BaseTimer and UiCanvas are entered only for discovery, as the bases of SetTimer and
    // LoadingScreen; they have no component name above.
    TypeRegistry::Add<General::BaseTimer>("Zelk");
    TypeRegistry::Add<General::SetTimer>("Zelk").Base<General::BaseTimer>();
    TypeRegistry::Add<UI::UiCanvas>("Zelk").Abstract();
    TypeRegistry::Add<UI::LoadingScreen>("Zelk").Base<UI::UiCanvas>();

    SceneLoader::RegisterStartupHook();
    // This only records the hook; the broadcaster's object is made later, at an active-scene
    // change.
    ApplicationEventBroadcaster::RegisterStartupHook();
    IdleTimeManager::RegisterStartupHook();
    UI::UiController::RegisterStartupHook();
    Tenjin::TenjinInitialize::RegisterStartupHook();
}

void ResetFrameworkForTests() {
    SceneLoader::ResetForTests();
    // Empties the static pause, quit and frame lists: a listener added before this call is lost,
    // while one added by a later reset stays.
    ApplicationEventBroadcaster::ResetForTests();
    IdleTimeManager::ResetForTests();
    UI::UiController::ResetForTests();
    // The start-up step is called separately here, whereas the reset of
    // ApplicationEventBroadcaster runs its own.
    UI::UiController::Initialize();
    LoadingScreenController::ResetForTests();
    Tenjin::AttributionKey::ResetForTests();
    AttributionSdk::AttributionClient::ResetForTests();
    Tenjin::TenjinInitialize::ResetForTests();
}

}  // namespace Zelk
