/*
 * Fills the engine's asset and component registries and the framework's type registry;
 * AdvertController::Initialize looks for its platform in the last, so this must run first.
 */
#include "Zelk/Adverts/AdvertClasses.h"

#include "Zelk/Adverts/AdMobAdvertPlatform.h"
#include "Zelk/Adverts/AdvertSettings.h"
#include "Zelk/Adverts/DummyAd.h"
#include "Zelk/Adverts/IAdvertPlatform.h"
#include "Zelk/Adverts/StandInAdScreen.h"
#include "Zelk/Helper/AssemblyHelper.h"
#include "engine/content/Registry.h"

namespace Zelk::Adverts {

void RegisterAdvertClasses() {
    Engine::AssetRegistry::Register<AdvertSettings>(AdvertSettings::TypeName);
    Engine::ComponentRegistry::Register<DummyAd>("DummyAd");
    Engine::ComponentRegistry::Register<StandInAdScreen>("StandInAdScreen");
    // The advert controller finds its one platform among the framework's classes.
    Helper::TypeRegistry::AddInterface<IAdvertPlatform>("Zelk");
    // CreateOnePlatform rejects several candidates as it does none, so a second IAdvertPlatform
    // class added here would turn adverts off.
    Helper::TypeRegistry::Add<AdMobAdvertPlatform>("Zelk").Implements<IAdvertPlatform>();
}

}  // namespace Zelk::Adverts
