#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Registry.h"
#include "engine/Sprite.h"

namespace Engine {

// One explicit call instead of static initialisers, which the linker would drop from a static
// library when nothing references their object file.
void RegisterEngineClasses() {
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<Image>("Image");
    AssetRegistry::Register<Sprite>("Sprite").loadFile = [](const std::string& file) {
        return std::static_pointer_cast<Asset>(Sprite::FromFile(file));
    };
}

}  // namespace Engine
