/*
 * Counts down on the main thread and lets other threads start the countdown with work attached.
 * One mutex guards the countdown, the taken flag and the queued work. TryHandOver queues and
 * activates in one locked step; OnEveryFrame subtracts the frame time and, at zero, takes the work
 * out under the lock and runs it with the lock released.
 */
#include "Zelk/General/BaseTimer.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/Guard.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Zelk::General {

float BaseTimer::TimeRemaining() const {
    std::lock_guard lock(stateMutex);
    return timeRemaining;
}

bool BaseTimer::TimerIsActive() const {
    std::lock_guard lock(stateMutex);
    return timerIsActive;
}

BaseTimer::State BaseTimer::Snapshot() const {
    std::lock_guard lock(stateMutex);
    return State{timerIsActive, timeRemaining};
}

bool BaseTimer::IsTaken() const {
    std::lock_guard lock(stateMutex);
    return taken;
}

void BaseTimer::ActivateTimer(bool activate) {
    // The duration is read before taking the lock: subclasses guard it with the same lock.
    const float duration = activate ? GetTimerDuration() : 0.0f;
    std::lock_guard lock(stateMutex);
    // Keeps OnCreated from resetting a countdown that was started before it ran.
    hasActivateBeenCalled = true;
    timerIsActive = activate;
    timeRemaining = duration;
}

bool BaseTimer::TryHandOver(std::function<void()> onComplete) {
    const float duration = GetTimerDuration();
    {
        std::lock_guard lock(stateMutex);
        // A timer can be inactive and still taken: its countdown has ended but its work has not
        // finished running.
        if (timerIsActive || taken) {
            return false;
        }
        taken = true;
        handedOver.push_back(std::move(onComplete));
        hasActivateBeenCalled = true;
        timerIsActive = true;
        timeRemaining = duration;
    }
    // After the countdown is set, so the woken loop sees it due.
    if (Engine::World* world = this->world.load(std::memory_order_acquire)) {
        world->WakeMainThread();
    }
    return true;
}

double BaseTimer::NextFrameDue() const {
    std::lock_guard lock(stateMutex);
    if (!timerIsActive || IsPaused()) {
        return NeverDue;
    }
    return std::max(static_cast<double>(timeRemaining), 0.0);
}

void BaseTimer::OnCreated() {
    world.store(Owner().OwnerScene().OwnerWorld(), std::memory_order_release);
    std::lock_guard lock(stateMutex);
    if (!hasActivateBeenCalled) {
        timerIsActive = false;
        hasActivateBeenCalled = true;
        timeRemaining = 0.0f;
    }
}

void BaseTimer::OnEveryFrame() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(stateMutex);
        if (!timerIsActive || IsPaused()) {
            return;
        }
        timeRemaining -= WorldTime().UnscaledDeltaTime;
        if (timeRemaining > 0.0f) {
            return;
        }
        // An overshoot is dropped: 0.5 seconds left and a 0.6 second frame give -0.1, stored as 0.
        timeRemaining = 0.0f;
        timerIsActive = false;
        work.swap(handedOver);
    }
    // The lock must be free by now, since a callback may call ActivateTimer, which takes it.
    TimerCompleteAction.Raise();
    for (auto& item : work) {
        // An empty function is skipped but still counts as work, so the timer is freed below.
        if (item) {
            Engine::GuardedCall("timer hand-over", item);
        }
    }
    // Without work of its own, this completion must leave the flag alone: a callback raised above
    // may just have handed over new work and taken the timer.
    if (!work.empty()) {
        std::lock_guard lock(stateMutex);
        taken = false;
    }
}

void BaseTimer::Describe(Engine::ClassBuilder<BaseTimer>&) {}

}  // namespace Zelk::General
