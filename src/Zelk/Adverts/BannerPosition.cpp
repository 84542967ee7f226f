/*
 * Keeps one table of banner positions and their names, and looks names up in it.
 */
#include "Zelk/Adverts/BannerPosition.h"

#include "engine/content/Registry.h"

using Zelk::Adverts::BannerPosition;

const std::vector<std::pair<BannerPosition, std::string>>& Engine::EnumNames<BannerPosition>::Values() {
    // Built on the first call and then shared, so the returned reference stays valid. A new
    // position needs a row here, or BannerPositionName gives its number.
    static const std::vector<std::pair<BannerPosition, std::string>> values = {
        {BannerPosition::Bottom, "Bottom"},         {BannerPosition::Top, "Top"},
        {BannerPosition::BottomLeft, "BottomLeft"}, {BannerPosition::BottomRight, "BottomRight"},
        {BannerPosition::TopLeft, "TopLeft"},       {BannerPosition::TopRight, "TopRight"},
        {BannerPosition::Center, "Center"},
    };
    return values;
}

namespace Zelk::Adverts {

std::string BannerPositionName(BannerPosition position) {
    for (const auto& [value, name] : Engine::EnumNames<BannerPosition>::Values()) {
        if (value == position) {
            return name;
        }
    }
    // No row matched: a cast value of 7 gives "7".
    return std::to_string(static_cast<std::int32_t>(position));
}

}  // namespace Zelk::Adverts
