/*
 * Keeps one number, T, the seconds still missing until the counter is full, and derives the count,
 * the next gain and the progress from it. Frame time and spending go through
 * IncrementTimeToMaxEnergy, which clamps T, while time away is subtracted by PayTimeAway; both
 * compare the count before and after and raise the event on a difference. Creation fills in the
 * maximum and the seconds per unit, which are 0 until then unless code has set them.
 */
#include "chests/EnergyComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void EnergyComponent::Describe(Engine::ClassBuilder<EnergyComponent>& c) {
    c.Field("baseMaxEnergy", &EnergyComponent::baseMaxEnergy)
        .Field("baseSingleEnergyRegenTime", &EnergyComponent::baseSingleEnergyRegenTime)
        .Field("energyTotalChangedEvent", &EnergyComponent::energyTotalChangedEvent);
}

void EnergyComponent::OnCreated() {
    if (!hasSetMaxEnergy) {
        maxEnergy = baseMaxEnergy;
    }
    if (!hasSetSingleEnergyRegenTime) {
        singleEnergyRegenTime = baseSingleEnergyRegenTime;
    }
}

void EnergyComponent::SetMaxEnergy(std::int32_t value) {
    maxEnergy = value;
    hasSetMaxEnergy = true;
}

void EnergyComponent::SetSingleEnergyRegenTime(std::int32_t time) {
    singleEnergyRegenTime = time;
    hasSetSingleEnergyRegenTime = true;
}

std::int32_t EnergyComponent::GetCurrentEnergyTotal() const {
    const float t = currentTimeToMaxEnergy;
    // Nearly zero counts as full, so float dust left by the frame steps does not hide a unit.
    const float tolerance = std::max(0.000001f * std::fabs(t), 8.0f * std::numeric_limits<float>::min());
    if (t > 0.0f && std::fabs(t) < tolerance) {
        return maxEnergy;
    }
    std::int32_t missing = 0;
    // Counts the unit boundaries 0, R, 2R and so on that lie below T, so a partly refilled unit
    // still counts as missing. With a maximum of 10 and 60 seconds per unit, T = 130 passes 0, 60
    // and 120, so 3 are missing and the count is 7; T = 120 gives 8.
    for (std::int64_t i = 0; i < maxEnergy; ++i) {
        if (t > static_cast<float>(i * singleEnergyRegenTime)) {
            ++missing;
        } else {
            break;
        }
    }
    return maxEnergy - missing;
}

void EnergyComponent::IncrementTimeToMaxEnergy(float increment) {
    const std::int32_t before = GetCurrentEnergyTotal();
    // Widened to 64 bits before multiplying, so a large maximum does not overflow; the floor of 0
    // below keeps the bounds in order, which std::clamp requires.
    const float upper = static_cast<float>(static_cast<std::int64_t>(maxEnergy) * singleEnergyRegenTime);
    currentTimeToMaxEnergy = std::clamp(currentTimeToMaxEnergy + increment, 0.0f, std::max(upper, 0.0f));
    const std::int32_t after = GetCurrentEnergyTotal();
    if (before != after) {
        energyTotalChangedEvent.Invoke(IntValueChangedEvent(before, after));
    }
}

void EnergyComponent::IncrementEnergy(std::int32_t amount) {
    // Spending 2 units at 60 seconds each adds 120 to T, so progress toward the next unit is kept
    // unless T hits its upper limit.
    IncrementTimeToMaxEnergy(-static_cast<float>(static_cast<std::int64_t>(amount) * singleEnergyRegenTime));
}

void EnergyComponent::PayTimeAway(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0.0)) {
        return;
    }
    const std::int32_t before = GetCurrentEnergyTotal();
    currentTimeToMaxEnergy = static_cast<float>(std::max(static_cast<double>(currentTimeToMaxEnergy) - seconds, 0.0));
    const std::int32_t after = GetCurrentEnergyTotal();
    if (after != before) {
        energyTotalChangedEvent.Invoke(IntValueChangedEvent(before, after));
    }
}

void EnergyComponent::OnAppPause(bool paused) {
    if (paused) {
        return;
    }
    if (const Engine::World* world = Owner().OwnerScene().OwnerWorld()) {
        PayTimeAway(world->TimeAway());
    }
}

double EnergyComponent::NextFrameDue() const {
    const float scale = WorldTime().TimeScale;
    const std::int32_t count = GetCurrentEnergyTotal();
    if (!(currentTimeToMaxEnergy > 0.0f) || count >= maxEnergy || singleEnergyRegenTime <= 0 || !(scale > 0.0f)) {
        return NeverDue;
    }
    // The next unit comes when T has run down to the time still missing after it.
    const double missingAfterNext =
        static_cast<double>(static_cast<std::int64_t>(maxEnergy) - count - 1) * singleEnergyRegenTime;
    // T = 130 with count 7 of 10 leaves 2 x 60 seconds after the next unit, so 10 game seconds
    // remain; at a time scale of 2 they pass in 5.
    return std::max(static_cast<double>(currentTimeToMaxEnergy) - missingAfterNext, 0.0) / scale;
}

void EnergyComponent::OnEveryFrame() {
    // A full counter stays full: nothing to count down.
    if (currentTimeToMaxEnergy == 0.0f) {
        return;
    }
    IncrementTimeToMaxEnergy(-WorldTime().DeltaTime);
}

std::int32_t EnergyComponent::GetTimeToNextEnergyGain() const {
    const std::int32_t count = GetCurrentEnergyTotal();
    if (count == maxEnergy) {
        return 0;
    }
    // full - afterNext is the time the units after the next one take: count 7 of 10 gives 600 -
    // 480 = 120, so T = 130 yields 10.
    const auto full = static_cast<float>(static_cast<std::int64_t>(maxEnergy) * singleEnergyRegenTime);
    const auto afterNext = static_cast<float>((static_cast<std::int64_t>(count) + 1) * singleEnergyRegenTime);
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<std::int32_t>(std::nearbyint(currentTimeToMaxEnergy - (full - afterNext)));
}

float EnergyComponent::GetFractionToNextEnergyGain() const {
    const std::int32_t t = GetTimeToNextEnergyGain();
    // The rounded wait is also 0 in the last half second before a gain, so progress already reads
    // 1 there.
    if (t == 0) {
        return 1.0f;
    }
    return static_cast<float>(singleEnergyRegenTime - t) / static_cast<float>(singleEnergyRegenTime);
}
