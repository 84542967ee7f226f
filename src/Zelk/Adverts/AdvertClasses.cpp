#include "Zelk/Adverts/AdvertClasses.h"

#include "Zelk/Adverts/AdvertSettings.h"
#include "engine/content/Registry.h"

namespace Zelk::Adverts {

void RegisterAdvertClasses() { Engine::AssetRegistry::Register<AdvertSettings>(AdvertSettings::TypeName); }

}  // namespace Zelk::Adverts
