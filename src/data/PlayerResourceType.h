#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ClassRegistry.h"

/// The player's resources, in the order code walks them.
enum class PlayerResourceType : std::int32_t { XP = 0, Gold = 1, Gems = 2, Energy = 3 };

/// The names content uses for the resources.
const std::string& PlayerResourceTypeName(PlayerResourceType type);

template <>
struct Engine::EnumNames<PlayerResourceType> {
    static const std::vector<std::pair<PlayerResourceType, std::string>>& Values();
};
