/*
 * Turns the ad enums, sizes and rewards into text, without shared state.
 */
#include "sdk/ads/Types.h"

#include <sstream>

namespace Sdk::Ads {

const char* AdPositionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return "Top";
        case AdPosition::Bottom: return "Bottom";
        case AdPosition::TopLeft: return "TopLeft";
        case AdPosition::TopRight: return "TopRight";
        case AdPosition::BottomLeft: return "BottomLeft";
        case AdPosition::BottomRight: return "BottomRight";
        case AdPosition::Center: return "Center";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. Without a default
    // case, compilers can warn when a new enumerator is left out.
    return "Unknown";
}

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::RewardedVideo: return "RewardedVideo";
    }
    return "Unknown";
}

std::string AdSize::ToString() const { return std::to_string(Width) + "x" + std::to_string(Height); }

std::string Reward::ToString() const {
    std::ostringstream text;
    // The stream drops trailing zeros: an amount of 1.0 prints as "1", where std::to_string would
    // give "1.000000".
    text << "Reward(Type: " << Type << ", Amount: " << Amount << ")";
    return text.str();
}

}  // namespace Sdk::Ads
