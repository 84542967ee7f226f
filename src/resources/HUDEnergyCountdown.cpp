/*
 * Turns an energy clock's exact wait into a short label text. Refresh reads the clock, reduces the
 * wait to the number of whole seconds shown, and formats it only if that number differs from the
 * last one. NextFrameDue uses the same rounding, so the two must change together or the label
 * would change late.
 */
#include "resources/HUDEnergyCountdown.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "engine/core/World.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"

void HUDEnergyCountdown::Describe(Engine::ClassBuilder<HUDEnergyCountdown>& c) {
    c.Field("energyClock", &HUDEnergyCountdown::energyClock)
        .RequiredAs<IEnergyClock>()
        .Field("textComponent", &HUDEnergyCountdown::textComponent)
        .Required();
}

const IEnergyClock* HUDEnergyCountdown::Clock() const {
    const Engine::Component* clock = energyClock.Get();
    const std::int64_t id = clock ? clock->InstanceId() : 0;
    // Id 0 stands for an empty field. The cached pointer is handed out only while the field still
    // resolves to a component, so a cast left from one that is gone is not returned.
    if (id != clockCastFrom) {
        clockCastFrom = id;
        clockCast = dynamic_cast<const IEnergyClock*>(clock);
    }
    return clock ? clockCast : nullptr;
}

void HUDEnergyCountdown::OnCreated() {
    const std::string where = "HUDEnergyCountdown on '" + Owner().Path() + "'";
    if (!energyClock) {
        Engine::Log::Error(where + ": the field energyClock names no component; the countdown stays empty");
    } else if (!Clock()) {
        Engine::Log::Error(where + ": the field energyClock names a " + energyClock->ClassName() +
                           ", which keeps no energy; the countdown stays empty");
    }
    // Forced, so the label's authored text is replaced from the start.
    Refresh(true);
}

std::int64_t HUDEnergyCountdown::ShownSeconds(bool full, double seconds) {
    if (full) {
        return -1;
    }
    // Rounded up: the last second of a wait reads 0:01, and a wait of nothing left is the unit itself.
    const double whole = std::ceil(std::max(seconds, 0.0));
    // 12.4 gives 13, and 0 gives 1. The cap at 1.0e12 keeps the cast within 64 bits and the text
    // within Format's 32 bytes.
    return whole < 1.0 ? 1 : static_cast<std::int64_t>(std::min(whole, 1.0e12));
}

// 73 gives "+1 in 1:13" and -1 gives FullText. The length returned leaves out the closing zero, as
// the string made from it expects.
std::size_t HUDEnergyCountdown::Format(std::int64_t shown, char* out) {
    if (shown < 0) {
        std::memcpy(out, FullText, std::strlen(FullText) + 1);
        return std::strlen(FullText);
    }
    const int written = std::snprintf(out, 32, "+1 in %lld:%02lld", static_cast<long long>(shown / 60),
                                      static_cast<long long>(shown % 60));
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

std::string HUDEnergyCountdown::TextFor(bool full, double seconds) {
    char text[32];
    return std::string(text, Format(ShownSeconds(full, seconds), text));
}

void HUDEnergyCountdown::OnEveryFrame() { Refresh(false); }

double HUDEnergyCountdown::NextFrameDue() const {
    const IEnergyClock* clock = Clock();
    const float scale = WorldTime().TimeScale;
    // At a scale of 0 the wait does not shrink, so no change can be foretold; the test also keeps
    // the division below from dividing by 0.
    if (!clock || clock->EnergyIsFull() || !(scale > 0.0f)) {
        return NeverDue;
    }
    // The label shows the wait rounded up: it changes once the wait falls below the next whole
    // second down (the last second ends with the unit itself, which the energy wakes for).
    const double seconds = std::max(clock->SecondsToNextEnergy(), 0.0);
    // At 12.4 seconds the label reads 0:13 and changes at 12, so 0.4 seconds of play remain, which
    // is 0.2 real seconds at a time scale of 2. At exactly 12 the next change is a full second
    // away.
    const double shownDown = std::max(std::ceil(seconds) - 1.0, 0.0);
    return (seconds - shownDown) / scale;
}

void HUDEnergyCountdown::Refresh(bool force) {
    const IEnergyClock* clock = Clock();
    Engine::TextLabel* label = textComponent.Get();
    if (!clock || !label) {
        return;
    }
    const std::int64_t shown = ShownSeconds(clock->EnergyIsFull(), clock->SecondsToNextEnergy());
    if (shown == shownSeconds && !force) {
        return;
    }
    shownSeconds = shown;
    // Short enough for the string's own room: no heap block.
    char text[32];
    label->SetText(std::string(text, Format(shown, text)));
}
