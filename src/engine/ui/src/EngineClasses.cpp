/*
 * Ties the engine's UI component classes and its two file-based asset types to the names they are
 * registered under. RegisterEngineClasses has to run before anything looks these names up in the
 * registries. Components need only a name, while each asset type also gets a function that loads
 * it from a file.
 */
#include "engine/ui/EngineClasses.h"

#include "engine/content/AnimationClip.h"
#include "engine/content/Registry.h"
#include "engine/content/Sprite.h"
#include "engine/ui/AnimationPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/SoundEffect.h"
#include "engine/ui/TextLabel.h"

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
    ComponentRegistry::Register<SoundEffect>("SoundEffect");
    // Register's result is used to set the loader in place. The cast makes the lambda return a
    // pointer to the Asset base, sharing ownership with the loaded clip.
    AssetRegistry::Register<AnimationClip>("AnimationClip").LoadFile = [](const std::string& file) {
        return std::static_pointer_cast<Asset>(AnimationClip::FromFile(file));
    };
    AssetRegistry::Register<Sprite>("Sprite").LoadFile = [](const std::string& file) {
        return std::static_pointer_cast<Asset>(Sprite::FromFile(file));
    };
}

}  // namespace Engine
