#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

namespace Engine {

/// Plays one sound effect through Engine::Audio when a scene event calls Play: how a scene makes a
/// sound without code (bind a button's onClickEvent, or any game event, to it). `effect` is the
/// effect's name, `step` its pitch step.
class SoundEffect : public Component {
public:
    void Play();

    const std::string& Effect() const { return effect; }
    void SetEffect(std::string value) { effect = std::move(value); }

    static void Describe(ClassBuilder<SoundEffect>&);

private:
    std::string effect;
    std::int32_t step = 0;
};

}  // namespace Engine
