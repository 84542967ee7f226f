#pragma once

#include <memory>
#include <string>

#include "Zelk/Adverts/IAdvertPlatform.h"

namespace Zelk::Adverts {

/// The adapter for the AdMob network over the mobile ads SDK: a banner view, an interstitial and
/// the SDK's one shared rewarded video.
///
/// Threads: the SDK reports every event on a thread of its own. The handlers there update the
/// request state at once (so HasAdOfType reports a load before its callback runs) and hand every
/// caller-visible callback to the main thread: through a pool of five 0.02 s timers kept across
/// scene loads (made at the first valid scene, or in Initialize once it has passed), or through the
/// world's main-thread queue while the pool is full or not made yet. Only Initialize's `onComplete`
/// runs on the SDK's thread. The four type sets, the pool and the cached SDK objects are guarded
/// for use from both threads.
///
/// Lifetime: created on the main thread while the world runs; the SDK must be shut down
/// (Sdk::Ads::MobileAds::Shutdown) before that world ends, as callbacks are handed to it. Once the
/// world's kept objects go, nothing more is handed over.
class AdMobAdvertPlatform : public IAdvertPlatform {
public:
    AdMobAdvertPlatform();
    ~AdMobAdvertPlatform() override;
    AdMobAdvertPlatform(const AdMobAdvertPlatform&) = delete;
    AdMobAdvertPlatform& operator=(const AdMobAdvertPlatform&) = delete;

    /// `appId` and `securityToken` are accepted and not used (nor logged).
    void Initialize(PlainCallback onComplete, const OptionalText& appId, const OptionalText& securityToken,
                    const OptionalText& bannerId, const OptionalText& interstitialId,
                    const OptionalText& rewardedId) override;
    bool IsInitialized() const override;
    bool RequiresDummyAdInEditor() const override { return true; }
    OptionalText GetCurrentAdProviderName(AdType adType) override;
    /// Reaches every request made afterwards; duplicates are kept.
    void AddTestDevice(const std::string& deviceId) override;
    bool IsAdOfTypeRequested(AdType adType, const OptionalText& placementTag) const override;
    bool HasAdOfType(AdType adType, const OptionalText& placementTag) const override;
    bool DisplayingAdOfType(AdType adType) const override;
    bool HidingAdOfType(AdType adType) const override;
    /// A banner that loads is on screen at once: it counts as displayed, never as loaded.
    void RequestAd(AdType adType, PlainCallback complete, ErrorCallback failed,
                   const OptionalText& placementTag) override;
    void DisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                   ErrorCallback completionError, RewardCallback rewardGiven,
                   const OptionalText& placementTag) override;
    void HideAd(AdType adType, bool hidden) override;
    void CloseAd(AdType adType) override;
    ::Zelk::Adverts::BannerPosition BannerPosition() const override;
    /// Creates the banner view if there is none yet.
    void SetBannerPosition(::Zelk::Adverts::BannerPosition value) override;
    /// `failed` hears of a load failure and of a display failure alike.
    void RequestAndDisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                             ErrorCallback failed, RewardCallback rewardGiven,
                             const OptionalText& placementTag) override;

private:
    struct State;
    // Shared with the SDK's handlers, which hold it weakly: an event that comes after the
    // platform has gone finds nothing to update.
    std::shared_ptr<State> state;
};

}  // namespace Zelk::Adverts
