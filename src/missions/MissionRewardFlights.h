#pragma once

#include <cstdint>
#include <vector>

#include "data/PlayerResourceType.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

class HUDResourceElement;
class SellMissionElement;
class SellMissionRewards;

/// The reward of a collected order, seen landing: one icon per resource paid flies from the
/// order's row to that resource's HUD pill, one after the other, on an arc. Each pill's number
/// keeps the amount back until its icon lands (HUDResourceElement::HoldBack and Land), then counts
/// up while the pill pulses. The resources themselves are paid at once, as always.
///
/// Prepare (before the payment) holds the amounts back on the pills; Launch (after it) sends the
/// icons off from the slot, and Cancel lands them at once when the payment did not happen. The
/// icons are fixed, designer-placed images (hidden at rest) on an object drawn above the panels;
/// with none free, or no pill for a resource, that amount is shown at once as before. Hidden or
/// destroyed mid-flight, every amount lands at once, so no number stays short.
class MissionRewardFlights : public Engine::Component {
public:
    void Prepare(const SellMissionRewards& rewards);
    void Launch(const SellMissionElement& from);
    void Cancel();

    /// Icons prepared or in the air.
    std::size_t FlightsUnderway() const;
    const std::vector<Engine::Ref<Engine::Image>>& Icons() const { return icons; }
    float FlightSeconds() const { return flightSeconds; }
    float StaggerSeconds() const { return staggerSeconds; }

    bool WantsEveryFrame() const override { return true; }
    /// Every frame while an icon flies; never at rest.
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<MissionRewardFlights>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;
    void OnHidden() override;
    void OnDestroyed() override;

private:
    enum class Stage : std::uint8_t { Free, Prepared, Flying };
    /// One icon's trip; flights[i] uses icons[i].
    struct Flight {
        MissionRewardFlights::Stage Stage = Stage::Free;
        Engine::Ref<HUDResourceElement> Hud;
        PlayerResourceType Resource = PlayerResourceType::XP;
        std::int32_t Amount = 0;
        Engine::Vector3 From{};
        Engine::Vector3 To{};
        float Wait = 0.0f;
        float Elapsed = 0.0f;
        Engine::Vector3 RestScale{1.0f, 1.0f, 1.0f};
    };

    HUDResourceElement* PillFor(PlayerResourceType resource) const;
    void Place(Flight& flight, Engine::Image& icon, float t) const;
    void LandAt(std::size_t index);
    void LandAll();

    /// The flying icons, hidden at rest.
    std::vector<Engine::Ref<Engine::Image>> icons;
    /// The HUD pills the icons fly to, one per resource.
    std::vector<Engine::Ref<HUDResourceElement>> hudElements;
    /// Seconds of one icon's flight, the gap between two icons' starts, how high the arc rises
    /// above the straight line (canvas pixels), and the icon's size at landing (1 = as authored).
    float flightSeconds = 0.6f;
    float staggerSeconds = 0.12f;
    float arcHeight = 180.0f;
    float landScale = 0.75f;

    std::vector<Flight> flights;
};
