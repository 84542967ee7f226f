#pragma once

#include <string>

#include "Zelk/Adverts/AdType.h"
#include "Zelk/Adverts/AdvertCallbacks.h"
#include "Zelk/Adverts/BannerPosition.h"

namespace Zelk::Adverts {

/// What every advert network adapter offers the advert controller.
///
/// The controller creates the one implementation with its parameterless constructor and keeps it
/// for the life of the app. It calls Initialize exactly once, right after construction, with the
/// identifiers resolved for the running platform (each may be absent); `onComplete` must be
/// invoked once initialisation has finished, on whatever thread.
///
/// Each RequestAd ends with exactly one of `complete` (from then on HasAdOfType is true) or
/// `failed`; while it is in flight IsAdOfTypeRequested is true. Each DisplayAd ends with one of
/// `adFullyWatched`, `userCancelled` or `completionError`, and a rewarded display may also call
/// `rewardGiven`. Placement tags are passed through untouched; a platform may ignore them.
///
/// Misuse is thrown: InvalidOperationException when a call does not fit the state,
/// NotImplementedException when the type is not supported for the call.
class IAdvertPlatform {
public:
    virtual ~IAdvertPlatform() = default;

    virtual void Initialize(PlainCallback onComplete, const OptionalText& appId, const OptionalText& securityToken,
                            const OptionalText& bannerId, const OptionalText& interstitialId,
                            const OptionalText& rewardedId) = 0;
    virtual bool IsInitialized() const = 0;
    /// In the editor, requests and displays are served by the controller's dummy advert.
    virtual bool RequiresDummyAdInEditor() const = 0;
    /// The network that served the current advert of the type; may be absent.
    virtual OptionalText GetCurrentAdProviderName(AdType adType) = 0;
    virtual void AddTestDevice(const std::string& deviceId) = 0;
    virtual bool IsAdOfTypeRequested(AdType adType, const OptionalText& placementTag) const = 0;
    virtual bool HasAdOfType(AdType adType, const OptionalText& placementTag) const = 0;
    virtual bool DisplayingAdOfType(AdType adType) const = 0;
    virtual bool HidingAdOfType(AdType adType) const = 0;
    virtual void RequestAd(AdType adType, PlainCallback complete, ErrorCallback failed,
                           const OptionalText& placementTag) = 0;
    virtual void DisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                           ErrorCallback completionError, RewardCallback rewardGiven,
                           const OptionalText& placementTag) = 0;
    virtual void HideAd(AdType adType, bool hidden) = 0;
    virtual void CloseAd(AdType adType) = 0;
    virtual ::Zelk::Adverts::BannerPosition BannerPosition() const = 0;
    virtual void SetBannerPosition(::Zelk::Adverts::BannerPosition value) = 0;
    virtual void RequestAndDisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                                     ErrorCallback failed, RewardCallback rewardGiven,
                                     const OptionalText& placementTag) = 0;
};

}  // namespace Zelk::Adverts
