/*
 * Plays a named effect at a given step on request, doing nothing when no effect name is set.
 */
#include "engine/ui/SoundEffect.h"

#include "engine/content/Registry.h"
#include "engine/core/Audio.h"

namespace Engine {

void SoundEffect::Play() {
    if (!effect.empty()) {
        Audio::Play(effect, step);
    }
}

void SoundEffect::Describe(ClassBuilder<SoundEffect>& c) {
    c.Field("effect", &SoundEffect::effect).Field("step", &SoundEffect::step).Operation("Play", &SoundEffect::Play);
}

}  // namespace Engine
