#include "Zelk/General/BaseTimer.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/Guard.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Zelk::General {

float BaseTimer::TimeRemaining() const {
    std::lock_guard lock(stateMutex_);
    return timeRemaining_;
}

bool BaseTimer::TimerIsActive() const {
    std::lock_guard lock(stateMutex_);
    return timerIsActive_;
}

BaseTimer::State BaseTimer::Snapshot() const {
    std::lock_guard lock(stateMutex_);
    return State{timerIsActive_, timeRemaining_};
}

bool BaseTimer::IsTaken() const {
    std::lock_guard lock(stateMutex_);
    return taken_;
}

void BaseTimer::ActivateTimer(bool activate) {
    // The duration is read before taking the lock: subclasses guard it with the same lock.
    const float duration = activate ? GetTimerDuration() : 0.0f;
    std::lock_guard lock(stateMutex_);
    hasActivateBeenCalled = true;
    timerIsActive_ = activate;
    timeRemaining_ = duration;
}

bool BaseTimer::TryHandOver(std::function<void()> onComplete) {
    const float duration = GetTimerDuration();
    {
        std::lock_guard lock(stateMutex_);
        if (timerIsActive_ || taken_) {
            return false;
        }
        taken_ = true;
        handedOver_.push_back(std::move(onComplete));
        hasActivateBeenCalled = true;
        timerIsActive_ = true;
        timeRemaining_ = duration;
    }
    // After the countdown is set, so the woken loop sees it due.
    if (Engine::World* world = world_.load(std::memory_order_acquire)) {
        world->WakeMainThread();
    }
    return true;
}

double BaseTimer::NextFrameDue() const {
    std::lock_guard lock(stateMutex_);
    if (!timerIsActive_ || IsPaused()) {
        return NeverDue;
    }
    return std::max(static_cast<double>(timeRemaining_), 0.0);
}

void BaseTimer::OnCreated() {
    world_.store(Owner().OwnerScene().OwnerWorld(), std::memory_order_release);
    std::lock_guard lock(stateMutex_);
    if (!hasActivateBeenCalled) {
        timerIsActive_ = false;
        hasActivateBeenCalled = true;
        timeRemaining_ = 0.0f;
    }
}

void BaseTimer::OnEveryFrame() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(stateMutex_);
        if (!timerIsActive_ || IsPaused()) {
            return;
        }
        timeRemaining_ -= WorldTime().unscaledDeltaTime;
        if (timeRemaining_ > 0.0f) {
            return;
        }
        timeRemaining_ = 0.0f;
        timerIsActive_ = false;
        work.swap(handedOver_);
    }
    TimerCompleteAction.Raise();
    for (auto& item : work) {
        if (item) {
            Engine::GuardedCall("timer hand-over", item);
        }
    }
    if (!work.empty()) {
        std::lock_guard lock(stateMutex_);
        taken_ = false;
    }
}

void BaseTimer::Describe(Engine::ClassBuilder<BaseTimer>&) {}

}  // namespace Zelk::General
