#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

namespace Engine {
class World;
}

namespace Zelk::General {

/// A countdown in unscaled real time that raises TimerCompleteAction when it runs out.
///
/// Calls: OnCreated leaves a timer that was not activated before inactive; OnEveryFrame (while
/// shown and enabled, main thread) counts down unless paused, and on reaching zero resets the
/// state first and then raises the callbacks, so a callback may start the next countdown.
///
/// Threads. The countdown, completion and every callback run on the main thread, and
/// TimerCompleteAction is only ever touched there. Another thread hands work to the main thread
/// with TryHandOver, which takes the timer only when it is idle and not taken, queues the work and
/// starts the countdown in one step under the timer's lock: another thread sees the timer either
/// idle or active with its full duration, and two threads never take the same one. A taken timer
/// is free again only after the work queued with it has run, and a hand-over wakes a main thread
/// that sleeps while nothing is due. Everything else is main-thread only.
class BaseTimer : public Engine::Component {
public:
    /// Raised on the main thread each time the countdown reaches zero; not cleared by completion.
    Engine::CallbackList<> TimerCompleteAction;

    /// Seconds left in the current countdown; 0 when inactive. Any thread.
    float TimeRemaining() const;
    /// Any thread.
    bool TimerIsActive() const;
    /// While true an active timer does not count down; time spent paused is not made up.
    bool IsPaused() const { return isPaused.load(std::memory_order_relaxed); }
    void SetIsPaused(bool paused) { isPaused.store(paused, std::memory_order_relaxed); }

    /// Starts (from the full duration, also when running) or stops the countdown; stopping raises
    /// nothing. Main thread.
    void ActivateTimer(bool activate);

    /// Any thread: when the timer is inactive and not taken, takes it, queues `onComplete` to run
    /// once on the main thread at its completion (after TimerCompleteAction) and starts the
    /// countdown; returns false, changing nothing, otherwise.
    bool TryHandOver(std::function<void()> onComplete);
    /// Whether a hand-over holds the timer (until its work has run). Any thread.
    bool IsTaken() const;

    /// Both values read together under the timer's lock (tests, and callers on other threads).
    struct State {
        bool Active;
        float TimeRemaining;
    };
    State Snapshot() const;

    /// The full duration in seconds an activation starts from.
    virtual float GetTimerDuration() const = 0;

    bool WantsEveryFrame() const override { return true; }
    /// The time remaining while counting down (not paused).
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<BaseTimer>&);

protected:
    BaseTimer() = default;
    void OnCreated() override;
    void OnEveryFrame() override;
    /// Subclasses guard their duration with this lock when another thread may read it.
    std::mutex& StateMutex() const { return stateMutex; }

private:
    mutable std::mutex stateMutex;
    float timeRemaining = 0.0f;
    bool timerIsActive = false;
    bool hasActivateBeenCalled = false;
    bool taken = false;
    std::vector<std::function<void()>> handedOver;
    std::atomic<bool> isPaused{false};
    /// The world of the timer's scene, for other threads to wake; set when created.
    std::atomic<Engine::World*> world{nullptr};
};

}  // namespace Zelk::General
