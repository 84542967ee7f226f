#include "Zelk/IdleTimeManager.h"

#include <charconv>
#include <stdexcept>

#include "Zelk/ActiveSceneSubscription.h"
#include "Zelk/General/SetTimer.h"
#include "Zelk/Helper/UnbiasedClock.h"
#include "Zelk/IIdleTimeListener.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/Excerpt.h"
#include "engine/core/Guard.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

using Zelk::Helper::DateTime;
using Zelk::Helper::TimeSpan;

namespace {

Zelk::ActiveSceneSubscription& Subscription() {
    static Zelk::ActiveSceneSubscription subscription;
    return subscription;
}

std::vector<std::string> SplitAtColons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        if (colon == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
}

/// A 32-bit decimal integer with an optional sign, surrounding blanks allowed.
int ParseField(const std::string& text, const std::string& part, const char* field) {
    std::size_t begin = part.find_first_not_of(" \t");
    std::size_t end = part.find_last_not_of(" \t");
    int value = 0;
    if (begin != std::string::npos) {
        // One sign at most: from_chars would take the '-' of "+-3" as the sign.
        const bool plus = part[begin] == '+';
        if (plus) {
            ++begin;
        }
        const char* first = part.data() + begin;
        const char* last = part.data() + end + 1;
        const auto [stop, error] = std::from_chars(first, last, value);
        if (first != last && !(plus && *first == '-') && error == std::errc() && stop == last) {
            return value;
        }
    }
    // Quoted through Excerpt: the text comes from a file, and a NUL or control byte in it must
    // neither cut the message short nor reach the log raw.
    throw std::invalid_argument("IdleTimeManager.ConvertFromLegacyDateString: the " + std::string(field) + " '" +
                                Engine::Excerpt(part) + "' of the legacy date string '" + Engine::Excerpt(text) +
                                "' is not a 32-bit decimal integer");
}

}  // namespace

TimeSpan IdleTimeManager::timeSinceAway;
std::vector<IdleTimeManager::Listener> IdleTimeManager::IdleTimeListeners;

void IdleTimeManager::RegisterStartupHook() {
    Engine::StartupHooks::Register("IdleTimeManager", &IdleTimeManager::Initialize);
}

void IdleTimeManager::ResetForTests() {
    Subscription().Cancel();
    timeSinceAway = TimeSpan();
    Initialize();
}

void IdleTimeManager::Initialize() {
    IdleTimeListeners.clear();
    Subscription().Subscribe("IdleTimeManager", &IdleTimeManager::OnActiveSceneChanged);
}

void IdleTimeManager::OnActiveSceneChanged(Engine::Scene* /*previous*/, Engine::Scene* next) {
    IdleTimeListeners.clear();
    if (next == nullptr || !next->MakesCalls()) {
        return;  // not a loaded scene: nothing to list, nothing to schedule
    }
    for (Engine::SceneObject* root : next->RootObjects()) {
        for (IIdleTimeListener* listener : root->GetComponentsInChildren<IIdleTimeListener>(true)) {
            IdleTimeListeners.push_back(Listener{dynamic_cast<Engine::Component*>(listener), listener});
        }
    }
    TryProcessIdleTime();
}

void IdleTimeManager::OnRecoverFromIdle(DateTime idleStarted) {
    const TimeSpan span = Zelk::Helper::UnbiasedClock::Now() - idleStarted;
    if (span > timeSinceAway) {
        timeSinceAway = span;
    }
    TryProcessIdleTime();
}

void IdleTimeManager::TryProcessIdleTime() {
    if (timeSinceAway.Ticks() == 0) {
        return;
    }
    Zelk::General::SetTimer::StartTimer(0.1f, &IdleTimeManager::Deliver, std::string(DelayTimerName), true);
}

void IdleTimeManager::Deliver() {
    // The list may hold components destroyed since the change that gathered them: skip those,
    // and keep the span for a later scene when none is left.
    std::vector<Listener> live;
    for (const Listener& entry : IdleTimeListeners) {
        if (entry.Component.Get() != nullptr) {
            live.push_back(entry);
        }
    }
    if (live.empty()) {
        return;
    }
    // Taken before anyone is called, so a listener that fails cannot leave the span pending for
    // the others to be granted again.
    const double seconds = timeSinceAway.TotalSeconds();
    timeSinceAway = TimeSpan();
    for (const Listener& entry : live) {
        if (Engine::Component* component = entry.Component.Get()) {
            Engine::GuardedCall([&] { return "IIdleTimeListener.OnRecoverFromIdle of " + component->ClassName(); },
                                [&] { entry.Listener->OnRecoverFromIdle(seconds); });
        }
    }
}

std::string IdleTimeManager::GetLegacyDateString(DateTime dateTime) {
    return std::to_string(dateTime.Year()) + ":" + std::to_string(dateTime.Month()) + ":" +
           std::to_string(dateTime.Day()) + ":" + std::to_string(dateTime.Hour()) + ":" +
           std::to_string(dateTime.Minute()) + ":" + std::to_string(dateTime.Second());
}

DateTime IdleTimeManager::ConvertFromLegacyDateString(const std::optional<std::string>& dataTime,
                                                      DateTime defaultTime) {
    if (!dataTime || dataTime->empty()) {
        return defaultTime;
    }
    const std::vector<std::string> parts = SplitAtColons(*dataTime);
    if (parts.size() != 6) {
        return defaultTime;
    }
    static const char* const fields[6] = {"year", "month", "day", "hour", "minute", "second"};
    int values[6];
    for (std::size_t i = 0; i < 6; ++i) {
        values[i] = ParseField(*dataTime, parts[i], fields[i]);
    }
    try {
        return DateTime(values[0], values[1], values[2], values[3], values[4], values[5]);
    } catch (const std::out_of_range& error) {
        throw std::out_of_range("IdleTimeManager.ConvertFromLegacyDateString: the legacy date string '" +
                                Engine::Excerpt(*dataTime) +
                                "' holds no valid date: " + error.what());
    }
}
