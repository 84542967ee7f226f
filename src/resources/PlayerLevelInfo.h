#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

/// Where the player stands in the level table: the level the XP total gives and the XP totals
/// between which that level lies.
class PlayerLevelInfo {
public:
    PlayerLevelInfo(std::int32_t level, std::int32_t xp, std::int32_t levelXP, std::optional<std::int32_t> nextLevelXP)
        : Level(level), XP(xp), LevelXP(levelXP), NextLevelXP(nextLevelXP) {}

    std::int32_t Level;
    /// The XP total.
    std::int32_t XP;
    /// The XP total at which Level starts (0 for level 1).
    std::int32_t LevelXP;
    /// The XP total at which the next level starts; none at the top of the table.
    std::optional<std::int32_t> NextLevelXP;

    /// How far the XP total is from this level to the next, 0 to 1; 1 at the top of the table.
    float Fraction() const {
        if (!NextLevelXP) {
            return 1.0f;
        }
        const double span = static_cast<double>(*NextLevelXP) - LevelXP;
        const double done = static_cast<double>(XP) - LevelXP;
        return span > 0.0 ? static_cast<float>(std::clamp(done / span, 0.0, 1.0)) : 1.0f;
    }
};
