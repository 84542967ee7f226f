/*
 * Holds the one table that pairs resource values with their content names, and searches it to name
 * a value. A new enum value needs a row here, or its name comes back as the unknown text.
 */
#include "data/PlayerResourceType.h"

#include "engine/content/Registry.h"

const std::vector<std::pair<PlayerResourceType, std::string>>& Engine::EnumNames<PlayerResourceType>::Values() {
    static const std::vector<std::pair<PlayerResourceType, std::string>> values = {
        {PlayerResourceType::XP, "XP"},
        {PlayerResourceType::Gold, "Gold"},
        {PlayerResourceType::Gems, "Gems"},
        {PlayerResourceType::Energy, "Energy"},
    };
    return values;
}

const std::string& PlayerResourceTypeName(PlayerResourceType type) {
    for (const auto& [value, name] : Engine::EnumNames<PlayerResourceType>::Values()) {
        if (value == type) {
            return name;
        }
    }
    // Static, because the function returns a reference that must outlive the call.
    static const std::string unknown = "(unknown resource)";
    return unknown;
}
