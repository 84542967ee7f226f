#pragma once

#include <cstdint>

#include "Zelk/Serialization/ReflectionJsonFwd.h"
#include "progress/GameParts.h"

// The player's level as the game's parts see them (GameParts): the save's "level" (the highest
// level paid; the level itself follows from the saved XP), the state dump's "level", and
// `validate`'s checks of the level tables and of the texts that show levels and the energy's wait.

/// The save version that brought the level in.
constexpr std::int32_t LevelSaveVersion = 2;

struct SavedLevel {
    std::int32_t highestPaid = 1;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedLevel>& c);
};

GamePart PlayerLevelPart();
