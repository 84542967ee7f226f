/*
 * Flies reward icons to the HUD pills with a small state machine: a flight goes from Free to
 * Prepared in Prepare, to Flying in Launch, and back to Free in LandAt. The flights and icons
 * vectors share one index. What Prepare holds back on a pill is returned in LandAt, which arrival,
 * cancelling, hiding, destruction and a lost icon or pill all go through. Launch needs Prepare
 * before it, as it starts just the flights it finds Prepared.
 */
#include "missions/MissionRewardFlights.h"

#include <algorithm>
#include <exception>
#include <string>

#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "missions/SellMissionElements.h"
#include "missions/SellMissionRewards.h"
#include "resources/HUDResourceElement.h"

void MissionRewardFlights::Describe(Engine::ClassBuilder<MissionRewardFlights>& c) {
    c.Field("icons", &MissionRewardFlights::icons)
        .Field("hudElements", &MissionRewardFlights::hudElements)
        .Field("flightSeconds", &MissionRewardFlights::flightSeconds)
        .Field("staggerSeconds", &MissionRewardFlights::staggerSeconds)
        .Field("arcHeight", &MissionRewardFlights::arcHeight)
        .Field("landScale", &MissionRewardFlights::landScale);
}

void MissionRewardFlights::OnCreated() {
    // One trip per icon, made now so a collect allocates nothing for its flights.
    flights.assign(icons.size(), Flight{});
    for (const Engine::Ref<Engine::Image>& icon : icons) {
        if (Engine::Image* image = icon.Get()) {
            image->Owner().SetShown(false);
        }
    }
    // The negated test also catches NaN, which a plain "<= 0" would let through. Prepare repeats
    // it and reserves nothing, so no flight reaches the division in OnEveryFrame.
    if (!(flightSeconds > 0.0f)) {
        Engine::Log::Error("MissionRewardFlights on '" + Owner().Path() + "': flightSeconds is " +
                           std::to_string(flightSeconds) + " (it must be above 0); rewards land at once");
    }
}

HUDResourceElement* MissionRewardFlights::PillFor(PlayerResourceType resource) const {
    for (const Engine::Ref<HUDResourceElement>& pill : hudElements) {
        if (pill.Get() && pill->ResourceType() == resource) {
            return pill.Get();
        }
    }
    return nullptr;
}

std::size_t MissionRewardFlights::FlightsUnderway() const {
    return static_cast<std::size_t>(std::count_if(flights.begin(), flights.end(),
                                                  [](const Flight& flight) { return flight.Stage != Stage::Free; }));
}

// A flight still waiting out its stagger is already Flying, so it gets the frames that count its
// wait down. A Prepared one needs none, since Launch or Cancel moves it on.
double MissionRewardFlights::NextFrameDue() const {
    const bool flying =
        std::any_of(flights.begin(), flights.end(), [](const Flight& flight) { return flight.Stage == Stage::Flying; });
    return flying ? 0.0 : NeverDue;
}

void MissionRewardFlights::Prepare(const SellMissionRewards& rewards) {
    if (!(flightSeconds > 0.0f)) {
        return;
    }
    for (const auto& [resource, amount] : rewards.Rewards) {
        if (amount <= 0) {
            continue;  // nothing paid, nothing flies
        }
        HUDResourceElement* pill = PillFor(resource);
        if (!pill) {
            continue;
        }
        std::size_t free = 0;
        // Looks for an index whose flight is Free and whose icon still exists; a Free flight
        // without an icon could show nothing.
        while (free < flights.size() && (flights[free].Stage != Stage::Free || !icons[free].Get())) {
            ++free;
        }
        if (free == flights.size()) {
            continue;  // every icon in the air: this amount shows at once
        }
        Flight& flight = flights[free];
        flight.Stage = Stage::Prepared;
        flight.Hud.Reset(pill);
        flight.Resource = resource;
        flight.Amount = amount;
        pill->HoldBack(amount);
    }
}

void MissionRewardFlights::Launch(const SellMissionElement& from) {
    const SellMissionCollectElement* collect = from.CollectElement();
    // Grows only when a flight really starts, so one that lands early leaves no gap: with
    // staggerSeconds 0.12, three started icons wait 0, 0.12 and 0.24 seconds.
    float wait = 0.0f;
    for (std::size_t i = 0; i < flights.size(); ++i) {
        Flight& flight = flights[i];
        Engine::Image* icon = icons[i].Get();
        HUDResourceElement* pill = flight.Hud.Get();
        if (flight.Stage != Stage::Prepared) {
            continue;
        }
        if (!icon || !pill) {
            LandAt(i);
            continue;
        }
        // From the row's line of that resource (the slot itself without one) to the pill's icon.
        const Engine::SceneObject* start = &from.Owner();
        if (collect) {
            for (const Engine::Ref<SellMissionRewardElement>& line : collect->RewardElements()) {
                if (line.Get() && line->ResourceType() == flight.Resource) {
                    start = &line->Owner();
                    break;
                }
            }
        }
        try {
            // A throw leaves the flight Prepared, so LandAt returns the amount without applying
            // RestScale, which is not yet set for this trip.
            icon->SetSprite(PlayerResourceDataAccessor::GetResourceSprite(flight.Resource));
        } catch (const std::exception& error) {
            Engine::Log::Error("MissionRewardFlights on '" + Owner().Path() + "': " + error.what() +
                               "; that reward shows at once");
            LandAt(i);
            continue;
        }
        flight.From = start->WorldPosition();
        flight.To = pill->FlightTarget().WorldPosition();
        flight.Wait = wait;
        flight.Elapsed = 0.0f;
        flight.Stage = Stage::Flying;
        // Taken while the icon is at rest; Place scales from this value and LandAt puts it back,
        // so the shrinking does not build up over flights.
        flight.RestScale = icon->Owner().LocalScale();
        wait += std::max(staggerSeconds, 0.0f);
    }
}

// Flights already in the air come from an earlier Launch and keep going.
void MissionRewardFlights::Cancel() {
    for (std::size_t i = 0; i < flights.size(); ++i) {
        if (flights[i].Stage == Stage::Prepared) {
            LandAt(i);
        }
    }
}

void MissionRewardFlights::Place(Flight& flight, Engine::Image& icon, float t) const {
    // Eased along a curve that rises above the straight line: quick off the row, slowing into the pill.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    const Engine::Vector3 middle =
        Engine::Vector3::Lerp(flight.From, flight.To, 0.5f) + Engine::Vector3{0.0f, arcHeight, 0.0f};
    const float u = 1.0f - eased;
    const Engine::Vector3 at = flight.From * (u * u) + middle * (2.0f * u * eased) + flight.To * (eased * eased);
    Engine::SceneObject& object = icon.Owner();
    object.SetWorldPosition(at);
    const float scale = 1.0f + (landScale - 1.0f) * eased;
    object.SetLocalScale({flight.RestScale.X * scale, flight.RestScale.Y * scale, flight.RestScale.Z});
}

void MissionRewardFlights::OnEveryFrame() {
    const float step = WorldTime().UnscaledDeltaTime;
    for (std::size_t i = 0; i < flights.size(); ++i) {
        Flight& flight = flights[i];
        if (flight.Stage != Stage::Flying) {
            continue;
        }
        Engine::Image* icon = icons[i].Get();
        if (!icon || !flight.Hud.Get()) {
            LandAt(i);
            continue;
        }
        float time = step;
        if (flight.Wait > 0.0f) {
            // The overshoot of the wait is flown in this same frame, so starts do not drift with
            // the frame length: a wait of 0.02 and a step of 0.05 leave -0.03, and 0.03 seconds
            // are flown.
            flight.Wait -= time;
            if (flight.Wait > 0.0f) {
                continue;
            }
            time = -flight.Wait;  // the part of this frame after its start
            flight.Wait = 0.0f;
            icon->Owner().SetShown(true);
        } else if (!icon->Owner().IsShownSelf()) {
            // An icon without a wait, such as the first, is shown here; Place below puts it on its
            // path in the same call.
            icon->Owner().SetShown(true);
        }
        flight.Elapsed += time;
        const float t = std::min(flight.Elapsed / flightSeconds, 1.0f);
        if (t >= 1.0f) {
            LandAt(i);
            continue;
        }
        Place(flight, *icon, t);
    }
}

// The early return means an amount is given back once, however many endings meet. Icon and pill
// are tested separately, as one may be gone while the other still needs its cleanup.
void MissionRewardFlights::LandAt(std::size_t index) {
    Flight& flight = flights[index];
    if (flight.Stage == Stage::Free) {
        return;
    }
    if (Engine::Image* icon = icons[index].Get()) {
        icon->Owner().SetShown(false);
        if (flight.Stage == Stage::Flying) {
            icon->Owner().SetLocalScale(flight.RestScale);
        }
    }
    if (HUDResourceElement* pill = flight.Hud.Get()) {
        pill->Land(flight.Amount);
    }
    flight.Stage = Stage::Free;
    flight.Hud.Reset(nullptr);
    flight.Amount = 0;
}

// Hiding and destroying may follow one another; the second pass finds the flights Free and does
// nothing.
void MissionRewardFlights::LandAll() {
    for (std::size_t i = 0; i < flights.size(); ++i) {
        LandAt(i);
    }
}

void MissionRewardFlights::OnHidden() { LandAll(); }

void MissionRewardFlights::OnDestroyed() { LandAll(); }
