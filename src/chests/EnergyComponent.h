#pragma once

#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "resources/IntValueChangedEvent.h"

/// A counter that refills with play time up to a maximum: the player's energy, and each chest's
/// stock. It keeps only T, the seconds still needed to be full (0 <= T <= max x R, R the seconds
/// per unit); the count is max - ceil(T / R). A new counter is full.
///
/// Every frame T runs down by the scaled frame time; a change of the count raises
/// energyTotalChangedEvent once per call, however many units it moved. Nothing runs down while the
/// app is in the background; when it comes back the time away is paid at once (PayTimeAway).
class EnergyComponent : public Engine::Component {
public:
    using EnergyValueChangedEvent = Engine::SceneEvent<IntValueChangedEvent>;

    std::int32_t MaxEnergy() const { return maxEnergy; }
    float CurrentTimeToMaxEnergy() const { return currentTimeToMaxEnergy; }
    std::int32_t SingleEnergyRegenTime() const { return singleEnergyRegenTime; }
    /// The scene's seconds per unit, which creation takes unless code set its own.
    std::int32_t BaseSingleEnergyRegenTime() const { return baseSingleEnergyRegenTime; }

    std::int32_t GetCurrentEnergyTotal() const;
    /// Adds `amount` units; a negative amount spends (the count stops at 0).
    void IncrementEnergy(std::int32_t amount);
    /// Whole seconds until the next unit (halves to even); 0 when full.
    std::int32_t GetTimeToNextEnergyGain() const;
    /// Progress toward the next unit, 0 to 1; 1 when full.
    float GetFractionToNextEnergyGain() const;

    /// Replace the scene values; a value set before creation survives it. T is left alone.
    void SetMaxEnergy(std::int32_t value);
    void SetSingleEnergyRegenTime(std::int32_t time);
    /// Plain setters of T: no clamping, no event.
    void SetTimeToMaxEnergy(float timeToMaxEnergy) { currentTimeToMaxEnergy = timeToMaxEnergy; }
    void SetToMaxEnergy() { currentTimeToMaxEnergy = 0.0f; }

    /// For code listeners (tests, tools) through its CodeListeners.
    EnergyValueChangedEvent& EnergyTotalChanged() { return energyTotalChangedEvent; }

    /// Lets `seconds` of time spent away (the app in the background, or not running) run off T at
    /// once, as play time would have: a change of the count raises the event once. Nothing for a
    /// time that is not above 0.
    void PayTimeAway(double seconds);

    bool WantsEveryFrame() const override { return true; }
    /// When the count next changes (the HUD shows it); never while full or while time stands still.
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<EnergyComponent>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;
    /// Coming back pays the world's time away.
    void OnAppPause(bool paused) override;

private:
    friend struct ChestsTestAccess;

    void IncrementTimeToMaxEnergy(float increment);

    std::int32_t baseMaxEnergy = 10;
    std::int32_t maxEnergy = 0;
    bool hasSetMaxEnergy = false;
    std::int32_t baseSingleEnergyRegenTime = 60;
    std::int32_t singleEnergyRegenTime = 0;
    bool hasSetSingleEnergyRegenTime = false;
    float currentTimeToMaxEnergy = 0.0f;
    EnergyValueChangedEvent energyTotalChangedEvent;
};
