#pragma once

#include <set>
#include <string>

#include "Zelk/Serialization/ReflectionJsonFwd.h"
#include "progress/GameParts.h"

class EnergyComponent;

// The player's energy and the chests as the game's parts see them (GameParts): the save's "energy"
// and "chests", the state dump's "energy" and "chests", `validate`'s checks of the chests and of
// what the info panel shows of them, and the refill that time away pays.

/// A counter that refills with play time (the energy, a chest's stock): the seconds it still needs
/// to be full, from which its count follows.
struct SavedCounter {
    float timeToFull = 0.0f;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedCounter>& c);
};

/// Lets `seconds` of time away run off the scene's energy and every chest's stock as play time
/// would (EnergyComponent::PayTimeAway): what a restart from a save pays; a return from the
/// background pays each counter through its own resume call.
void PayEnergyAndChestsTimeAway(Engine::Scene& scene, double seconds);

/// The known item types the chests of the folder's scenes and templates produce (for the checks of
/// what asks for items).
std::set<std::string> ItemTypesChestsProduce(const ContentView& content);

GamePart EnergyAndChestsPart();
