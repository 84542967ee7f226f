#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

/// Hands the app's pause, quit and every-frame calls to static services, which have no scene
/// object of their own. At the first valid active-scene change the start-up step creates one
/// object named "ApplicationEventBroadcaster", kept across scene loads, carrying this component;
/// before that none of the lists is raised. The lists are static and outlive the object.
/// Calls, on the main thread: OnAppPause relays to ApplicationPauseAction, OnAppQuit to
/// ApplicationQuitAction, OnEveryFrame to UpdateAction.
class ApplicationEventBroadcaster : public Engine::Component {
public:
    /// Raised with true when the app goes to the background, false when it comes back.
    static Engine::CallbackList<bool> ApplicationPauseAction;
    static Engine::CallbackList<> ApplicationQuitAction;
    static Engine::CallbackList<> UpdateAction;

    bool WantsEveryFrame() const override { return true; }
    /// Every frame while a static service listens to UpdateAction.
    double NextFrameDue() const override { return UpdateAction.Empty() ? NeverDue : 0.0; }

    /// Registers the start-up hook "ApplicationEventBroadcaster" with Engine::StartupHooks.
    static void RegisterStartupHook();
    /// Forgets listeners and whether the object was made, then runs the start-up step again
    /// against the current world (tests).
    static void ResetForTests();

    static void Describe(Engine::ClassBuilder<ApplicationEventBroadcaster>&);

protected:
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;
    void OnEveryFrame() override;

private:
    static void Initialize();
};
