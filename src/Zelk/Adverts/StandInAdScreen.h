#pragma once

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class SceneObject;
class TextLabel;
}  // namespace Engine

namespace Zelk::Adverts {

/// What the ads SDK draws while a full-screen advert plays, for the stand-in SDK that draws
/// nothing itself: an overlay over the whole game (it takes every pointer hit) with a counting-down
/// picture while the advert plays, a skip button that closes it early, and a close button once it
/// has played. Made by the advert controller at start-up from "Zelk/StandInAdScreen", kept across
/// scene loads. Every frame it shows what the SDK reports on screen.
class StandInAdScreen : public Engine::Component {
public:
    /// The user closes the advert (either button).
    void OnClosePressed();

    bool WantsEveryFrame() const override { return true; }
    /// The countdown's next whole second while an advert plays; what the SDK starts or ends comes
    /// with an event it hands over (which wakes the loop).
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<StandInAdScreen>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    void Refresh();

    Engine::Ref<Engine::SceneObject> screen;
    Engine::Ref<Engine::TextLabel> countdownLabel;
    Engine::Ref<Engine::TextLabel> titleLabel;
    Engine::Ref<Engine::SceneObject> skipButton;
    Engine::Ref<Engine::SceneObject> closeButton;
};

}  // namespace Zelk::Adverts
