#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/SceneObject.h"

namespace Engine {

class TextLabel;
class AnimationPlayer;

/// The demo scene's one behaviour: its button's click switches the lamp on or off (showing the
/// lamp plays its particle burst), counts the clicks on a label, and restarts the spinner's clip.
/// While it exists the state dump has a "demo" section: {"clicks": N, "lampOn": bool}.
class DemoController : public Component {
public:
    /// Bound to the button's click in the scene.
    void ToggleLamp();
    std::int32_t Clicks() const { return clicks_; }

    static void Describe(ClassBuilder<DemoController>& c) {
        c.Field("lamp", &DemoController::lamp)
            .Field("counterLabel", &DemoController::counterLabel)
            .Field("spinner", &DemoController::spinner)
            .Operation("ToggleLamp", &DemoController::ToggleLamp);
    }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void ShowCount();

    Ref<SceneObject> lamp;
    Ref<TextLabel> counterLabel;
    Ref<AnimationPlayer> spinner;
    std::int32_t clicks_ = 0;
};

}  // namespace Engine
