/*
 * Gives BaseTimer a settable duration and builds one-shot timers on scene objects of their own.
 * StartTimer creates the object, adds a completion callback that ends by destroying it, and
 * activates the timer.
 */
#include "Zelk/General/SetTimer.h"

#include <charconv>
#include <mutex>
#include <stdexcept>

#include "engine/content/Registry.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Zelk::General {

void SetTimer::SetTimerDuration(float duration) {
    // TryHandOver may read the duration from another thread. The mutex is not recursive, so
    // neither accessor may be called with it held.
    std::lock_guard lock(StateMutex());
    timerDuration = duration;
}

float SetTimer::GetTimerDuration() const {
    std::lock_guard lock(StateMutex());
    return timerDuration;
}

std::string SetTimer::DefaultTimerName(float duration) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, duration);
    // std::to_chars writes no terminating zero, so the text's end comes from result.ptr.
    return "Timer " + std::string(text, result.ptr) + "s";
}

SetTimer& SetTimer::CreateTimerInScene(const std::optional<std::string>& name, bool dontDestroyOnLoad) {
    if (!Engine::World::Exists()) {
        throw std::logic_error("SetTimer.CreateTimerInScene: no world exists to hold the timer");
    }
    Engine::SceneObject& object = Engine::World::Current().CreateObject(name.value_or("Timer"));
    if (dontDestroyOnLoad) {
        object.KeepAcrossLoads();
    }
    return *object.AddComponent<SetTimer>();
}

void SetTimer::StartTimer(float duration, std::function<void()> onComplete,
                          const std::optional<std::string>& objectName, bool dontDestroyOnLoad) {
    SetTimer& timer = CreateTimerInScene(objectName ? *objectName : DefaultTimerName(duration), dontDestroyOnLoad);
    timer.SetTimerDuration(duration);
    // Holds a Ref, looked up again after the callback, because onComplete may already have
    // destroyed the timer.
    timer.TimerCompleteAction.Add([self = Engine::Ref<SetTimer>(&timer), onComplete = std::move(onComplete)] {
        auto destroy = [&self] {
            if (SetTimer* live = self.Get()) {
                live->Owner().Destroy();
            }
        };
        // A failing callback still frees its timer, or the object would stay for the run.
        try {
            if (onComplete) {
                onComplete();
            }
        } catch (...) {
            destroy();
            // Rethrown so that the failure still reaches whoever raised the list.
            throw;
        }
        destroy();
    });
    // Activation copies the duration into the countdown, so it must follow SetTimerDuration; a new
    // timer's duration is 0.
    timer.ActivateTimer(true);
}

void SetTimer::Describe(Engine::ClassBuilder<SetTimer>& c) { c.Field("timerDuration", &SetTimer::timerDuration); }

}  // namespace Zelk::General
