#pragma once

#include "engine/core/CallbackList.h"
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
///
/// The back button goes to it first while an advert plays: it presses the button the screen shows
/// (the skip, or the close once the advert has played), and with neither (a screen without a skip)
/// it keeps the press from what lies beneath.
class StandInAdScreen : public Engine::Component {
public:
    /// The user closes the advert (either button).
    void OnClosePressed();
    /// A full-screen advert is on screen.
    static bool AdvertShowing();
    /// The screen offers a way out now: its skip while the advert plays, its close once it has.
    bool AllowsClose() const;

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
    void OnBackPressed();

    Engine::Ref<Engine::SceneObject> screen;
    Engine::Ref<Engine::TextLabel> countdownLabel;
    Engine::Ref<Engine::TextLabel> titleLabel;
    Engine::Ref<Engine::SceneObject> skipButton;
    Engine::Ref<Engine::SceneObject> closeButton;

    Engine::Subscription backButton;
};

}  // namespace Zelk::Adverts
