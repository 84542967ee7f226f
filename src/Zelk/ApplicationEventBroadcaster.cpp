/*
 * Turns one component's pause, quit and frame calls into raises of static lists. Initialize, run
 * as a start-up hook, subscribes to active-scene changes and creates the object carrying the
 * component at the first usable one.
 */
#include "Zelk/ApplicationEventBroadcaster.h"

#include "Zelk/ActiveSceneSubscription.h"
#include "engine/content/Registry.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

Zelk::ActiveSceneSubscription& Subscription() {
    // Built at first use, so it does not depend on the order in which static objects of different
    // source files are initialised.
    static Zelk::ActiveSceneSubscription subscription;
    return subscription;
}

}  // namespace

Engine::CallbackList<bool> ApplicationEventBroadcaster::ApplicationPauseAction;
Engine::CallbackList<> ApplicationEventBroadcaster::ApplicationQuitAction;
Engine::CallbackList<> ApplicationEventBroadcaster::UpdateAction;

void ApplicationEventBroadcaster::RegisterStartupHook() {
    Engine::StartupHooks::Register("ApplicationEventBroadcaster", &ApplicationEventBroadcaster::Initialize);
}

void ApplicationEventBroadcaster::ResetForTests() {
    // Drops a subscription still waiting, so that Initialize below starts with just one.
    Subscription().Cancel();
    ApplicationPauseAction.Clear();
    ApplicationQuitAction.Clear();
    UpdateAction.Clear();
    Initialize();
}

void ApplicationEventBroadcaster::Initialize() {
    Subscription().Subscribe("ApplicationEventBroadcaster", [](Engine::Scene*, Engine::Scene* next) {
        // The subscription stays in place here and waits for the next change.
        if (next == nullptr || next->Name().empty()) {
            return;
        }
        // Cancelled before the object is made: a second broadcaster would raise each list twice
        // per call.
        Subscription().Cancel();
        // Made in the new active scene, then moved to the kept scene.
        Engine::SceneObject& object = next->CreateObject("ApplicationEventBroadcaster");
        object.KeepAcrossLoads();
        object.AddComponent<ApplicationEventBroadcaster>();
    });
}

void ApplicationEventBroadcaster::OnAppPause(bool paused) { ApplicationPauseAction.Raise(paused); }

void ApplicationEventBroadcaster::OnAppQuit() { ApplicationQuitAction.Raise(); }

void ApplicationEventBroadcaster::OnEveryFrame() { UpdateAction.Raise(); }

void ApplicationEventBroadcaster::Describe(Engine::ClassBuilder<ApplicationEventBroadcaster>&) {}
