#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ClassRegistry.h"

namespace Zelk::Adverts {

/// The framework's banner anchor. Adapters translate it to their SDK's position by name, never by
/// number: the numbers differ from the SDK's.
enum class BannerPosition : std::int32_t {
    Bottom = 0,
    Top = 1,
    BottomLeft = 2,
    BottomRight = 3,
    TopLeft = 4,
    TopRight = 5,
    Center = 6,
};

/// "Bottom", "TopLeft"...; a value outside the enumeration gives its number.
std::string BannerPositionName(BannerPosition position);

}  // namespace Zelk::Adverts

template <>
struct Engine::EnumNames<Zelk::Adverts::BannerPosition> {
    static const std::vector<std::pair<Zelk::Adverts::BannerPosition, std::string>>& Values();
};
