#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk/ads/AdRequest.h"
#include "sdk/ads/Types.h"

namespace Sdk::Ads {

/// The SDK's one rewarded video: every caller shares Instance(). While shown it reports opening,
/// start, reward, completion and closing in the order the display script gives; a failure while
/// showing is reported through OnAdFailedToLoad. All calls are thread-safe; the events are raised
/// on the SDK's thread.
class RewardedVideoAd : public AdEventSource {
public:
    static RewardedVideoAd& Instance();

    /// A load already under way is not started again; its outcome answers both.
    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    bool IsLoaded() const;
    /// Plays the display script; without a loaded video OnAdFailedToLoad follows.
    void Show();
    /// The adapter that served the loaded (or showing) video; nothing when none has loaded.
    std::optional<std::string> MediationAdapterClassName() const;

    std::string ToString() const override { return "RewardedVideoAd"; }

    AdEvent OnAdLoaded;
    AdFailedEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;
    AdEvent OnAdStarted;
    RewardEvent OnAdRewarded;
    AdEvent OnAdCompleted;
    AdEvent OnAdClosed;

private:
    friend class Runtime;
    RewardedVideoAd() = default;
    /// Back to a fresh instance with no handlers (tests).
    void Reset();

    mutable std::mutex mutex;
    bool loading = false;
    bool loaded = false;
    std::string adUnitId;
    std::shared_ptr<const ResponseInfo> response;
};

}  // namespace Sdk::Ads
