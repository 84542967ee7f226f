#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Zelk/Helper/DateTime.h"
#include "engine/core/Object.h"

class IIdleTimeListener;
namespace Engine {
class Component;
class Scene;
}  // namespace Engine

/// Delivers the time spent away to the components of the active scene that implement
/// IIdleTimeListener. Code that knows when the player left reports it with OnRecoverFromIdle; the
/// longest span not yet delivered is kept and, 0.1 seconds later (a one-shot timer kept across
/// loads), passed in seconds to every listener gathered at the last active-scene change. While the
/// scene has no listener the span stays pending until a later change brings some. Stores nothing.
/// Main thread only.
class IdleTimeManager {
public:
    IdleTimeManager() = delete;

    /// Reports the moment the player left (local time of the unbiased clock).
    static void OnRecoverFromIdle(Zelk::Helper::DateTime idleStarted);

    /// "year:month:day:hour:minute:second", plain decimal integers: 2021:3:5:14:7:9.
    static std::string GetLegacyDateString(Zelk::Helper::DateTime dateTime);
    /// The date and time a legacy date string holds. `defaultTime` for an absent or empty text and
    /// for a text without exactly six ":"-separated parts. Six parts of which one is not a 32-bit
    /// integer throw std::invalid_argument; values that make no date (a month of 13, 30 February)
    /// throw std::out_of_range. Both messages quote the text (control bytes shown as \xNN).
    static Zelk::Helper::DateTime ConvertFromLegacyDateString(const std::optional<std::string>& dataTime,
                                                              Zelk::Helper::DateTime defaultTime);

    /// The longest span reported since the last delivery; zero when nothing is pending.
    static Zelk::Helper::TimeSpan TimeSinceAway() { return timeSinceAway; }
    /// The listeners gathered at the last active-scene change (destroyed ones test as none).
    static std::size_t ListenerCount() { return IdleTimeListeners.size(); }

    /// The name of the delay timer's object.
    static constexpr const char* DelayTimerName = "IdleTimeManager_Process_Idle_Time_Delay_Timer";

    /// Registers the start-up hook "IdleTimeManager" with Engine::StartupHooks.
    static void RegisterStartupHook();
    /// Nothing pending, no listeners, and the start-up step run again against the current world.
    static void ResetForTests();

private:
    struct Listener {
        Engine::Ref<Engine::Component> Component;
        IIdleTimeListener* Listener;
    };

    static void Initialize();
    static void OnActiveSceneChanged(Engine::Scene* previous, Engine::Scene* next);
    static void TryProcessIdleTime();
    static void Deliver();

    static Zelk::Helper::TimeSpan timeSinceAway;
    static std::vector<Listener> IdleTimeListeners;
};
