#pragma once

#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class AnimationPlayer;
class SceneObject;
class TextLabel;
}  // namespace Engine

/// The demo scene's one behaviour: its button's click switches the lamp on or off (showing the
/// lamp plays its particle burst), counts the clicks on a label, and restarts the spinner's clip.
/// While it exists the state dump has a "demo" section: {"clicks": N, "lampOn": bool}.
/// The runner registers it; it is no part of the engine or the game.
class DemoController : public Engine::Component {
public:
    /// Bound to the button's click in the scene.
    void ToggleLamp();
    std::int32_t Clicks() const { return clicks; }

    static void Describe(Engine::ClassBuilder<DemoController>& c);

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void ShowCount();

    Engine::Ref<Engine::SceneObject> lamp;
    Engine::Ref<Engine::TextLabel> counterLabel;
    Engine::Ref<Engine::AnimationPlayer> spinner;
    std::int32_t clicks = 0;
};
