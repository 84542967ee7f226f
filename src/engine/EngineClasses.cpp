/*
 * Registers the engine's component and asset classes by name, so content can refer to them as
 * text. It has to run before content naming these classes is loaded, since loading looks the names
 * up in the registries.
 */
#include "engine/AnimationClip.h"
#include "engine/AnimationPlayer.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/DemoController.h"
#include "engine/Image.h"
#include "engine/ParticleEmitter.h"
#include "engine/Registry.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"

namespace Engine {

// One explicit call instead of static initialisers, which the linker would drop from a static
// library when nothing references their object file.
void RegisterEngineClasses() {
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<TextLabel>("TextLabel");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<AnimationPlayer>("AnimationPlayer");
    ComponentRegistry::Register<ParticleEmitter>("ParticleEmitter");
    ComponentRegistry::Register<DemoController>("DemoController");
    // Setting loadFile marks the class as reading its own file format, so Resources refuses it as
    // the kind of a data asset. The cast turns the concrete pointer into the common Asset pointer
    // while sharing the same ownership.
    AssetRegistry::Register<AnimationClip>("AnimationClip").loadFile = [](const std::string& file) {
        return std::static_pointer_cast<Asset>(AnimationClip::FromFile(file));
    };
    AssetRegistry::Register<Sprite>("Sprite").loadFile = [](const std::string& file) {
        return std::static_pointer_cast<Asset>(Sprite::FromFile(file));
    };
}

}  // namespace Engine
