#pragma once

#include <map>
#include <string>
#include <vector>

#include "sdk/ads/Event.h"

namespace Sdk::Ads {

/// Where a banner view sits on the screen.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
const char* AdPositionName(AdPosition position);

/// A banner's size in density-independent pixels.
struct AdSize {
    int Width = 320;
    int Height = 50;
    static AdSize Banner() { return AdSize{320, 50}; }
    std::string ToString() const;
};

/// The kinds of advert the SDK serves.
enum class AdFormat { Banner, Interstitial, RewardedVideo };
const char* AdFormatName(AdFormat format);

/// What the network answered to one load: who served it.
struct ResponseInfo {
    std::string ResponseId;
    std::string MediationAdapterClassName;
};

/// Anything that raises ad events; handlers get it as the sender.
class AdEventSource {
public:
    virtual ~AdEventSource() = default;
    virtual std::string ToString() const = 0;
};

/// The arguments of an event that carries nothing.
struct EventArgs {
    std::string ToString() const { return "EventArgs"; }
};

/// Why a load (or a show) failed.
struct AdFailedToLoadEventArgs {
    std::string Message;
    std::string ToString() const { return "AdFailedToLoadEventArgs(Message: " + Message + ")"; }
};

/// What a rewarded video pays.
struct Reward {
    std::string Type;
    double Amount = 0.0;
    std::string ToString() const;
};

using AdEvent = Event<const AdEventSource&, const EventArgs&>;
using AdFailedEvent = Event<const AdEventSource&, const AdFailedToLoadEventArgs&>;
using RewardEvent = Event<const AdEventSource&, const Reward&>;

/// The state of each mediation adapter once initialisation has finished.
struct InitializationStatus {
    std::map<std::string, std::string> AdapterStates;
};

}  // namespace Sdk::Ads
