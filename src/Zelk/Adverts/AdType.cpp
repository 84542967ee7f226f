/*
 * Keeps the advert type names in one table, which the engine's enum lookup returns and AdTypeName
 * searches, so a new type needs an entry here.
 */
#include "Zelk/Adverts/AdType.h"

#include "engine/content/Registry.h"

using Zelk::Adverts::AdType;

const std::vector<std::pair<AdType, std::string>>& Engine::EnumNames<AdType>::Values() {
    static const std::vector<std::pair<AdType, std::string>> values = {
        {AdType::Interstitial, "Interstitial"},
        {AdType::VideoReward, "VideoReward"},
        {AdType::Banner, "Banner"},
    };
    return values;
}

namespace Zelk::Adverts {

std::string AdTypeName(AdType adType) {
    for (const auto& [value, name] : Engine::EnumNames<AdType>::Values()) {
        if (value == adType) {
            return name;
        }
    }
    // A value with no entry ends up here: AdType 7 gives "7".
    return std::to_string(static_cast<std::int32_t>(adType));
}

}  // namespace Zelk::Adverts
