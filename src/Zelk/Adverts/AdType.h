#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ClassRegistry.h"

namespace Zelk::Adverts {

/// The kinds of advert.
enum class AdType : std::int32_t {
    Interstitial = 0,  ///< its one outcome is being closed, which counts as fully watched
    VideoReward = 1,   ///< a rewarded video; may pay a reward
    Banner = 2,        ///< anchored at a BannerPosition; on screen as soon as it has loaded
};

/// Every advert type in the order the framework always walks them.
inline constexpr std::array<AdType, 3> AllAdTypes{AdType::Interstitial, AdType::VideoReward, AdType::Banner};

/// The type's name as messages write it ("VideoReward"); a value outside the enumeration gives
/// its number.
std::string AdTypeName(AdType adType);

}  // namespace Zelk::Adverts

template <>
struct Engine::EnumNames<Zelk::Adverts::AdType> {
    static const std::vector<std::pair<Zelk::Adverts::AdType, std::string>>& Values();
};
