#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"
#include "resources/IEnergyClock.h"

/// The small line under the energy number: "+1 in 0:13" while the energy is below its maximum (the
/// wait for the next unit, minutes unpadded, seconds rounded up so it never reads 0:00 before the
/// unit comes) and "Full" at it.
///
/// It looks every frame but sets the label only when the second shown changes: an idle frame builds
/// no text and allocates nothing.
class HUDEnergyCountdown : public Engine::Component {
public:
    static constexpr const char* FullText = "Full";

    /// The text for a wait of `seconds` (rounded up to whole seconds), or FullText.
    static std::string TextFor(bool full, double seconds);
    Engine::TextLabel* TextComponent() const { return textComponent.Get(); }
    const IEnergyClock* Clock() const;

    bool WantsEveryFrame() const override { return true; }
    /// When the second shown next changes; never while the energy is full (a unit spent is a frame
    /// that runs anyway).
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<HUDEnergyCountdown>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    /// The whole seconds shown for a wait, or -1 for full.
    static std::int64_t ShownSeconds(bool full, double seconds);
    /// Writes the text for `shown` into `out` (room for 32 bytes) and returns its length.
    static std::size_t Format(std::int64_t shown, char* out);
    void Refresh(bool force);

    Engine::Ref<Engine::Component> energyClock;
    Engine::Ref<Engine::TextLabel> textComponent;

    std::int64_t shownSeconds = -2;
    /// energyClock as the interface, cast again only when the field names another component
    /// (told apart by its instance id, which no other object shares).
    mutable std::int64_t clockCastFrom = 0;
    mutable const IEnergyClock* clockCast = nullptr;
};
