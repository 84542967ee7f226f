#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Zelk/General/BaseTimer.h"

namespace Zelk::General {

/// The timer whose duration is a plain number of seconds: set in the scene for timers the
/// designer places, by code for the ones code makes. Timer objects are made on the main thread
/// (CreateTimerInScene, StartTimer); other threads use TryHandOver on a timer made for them.
class SetTimer : public BaseTimer {
public:
    /// A running countdown keeps its duration; the new one applies from the next activation.
    void SetTimerDuration(float timerDuration);
    float GetTimerDuration() const override;

    /// A new shown object named `name` ("Timer" when absent; an empty name is kept) in the
    /// active scene, kept across scene loads when asked, with an inactive SetTimer of duration 0.
    static SetTimer& CreateTimerInScene(const std::optional<std::string>& name, bool dontDestroyOnLoad);

    /// A one-shot timer: a new timer object (named `objectName`, or "Timer <duration>s" with the
    /// duration in the shortest form that reads back, "Timer 0.1s"), started at once; when it
    /// completes it raises `onComplete` (when given) and then destroys its object. A duration of 0
    /// or less completes at the first frame. The caller gets no handle: it cannot be stopped.
    static void StartTimer(float duration, std::function<void()> onComplete,
                           const std::optional<std::string>& objectName = std::nullopt,
                           bool dontDestroyOnLoad = false);

    /// "Timer " + the duration's shortest decimal text + "s".
    static std::string DefaultTimerName(float duration);

    static void Describe(Engine::ClassBuilder<SetTimer>&);

private:
    float timerDuration = 0.0f;
};

}  // namespace Zelk::General
