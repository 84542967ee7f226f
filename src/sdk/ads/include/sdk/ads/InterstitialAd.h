#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "sdk/ads/AdRequest.h"
#include "sdk/ads/Types.h"

namespace Sdk::Ads {

/// A full-screen advert shown between moments of play; closing it is its only outcome.
/// All calls are thread-safe; the events are raised on the SDK's thread.
class InterstitialAd : public AdEventSource, public std::enable_shared_from_this<InterstitialAd> {
public:
    static std::shared_ptr<InterstitialAd> Create(std::string adUnitId);

    /// A load already under way is not started again; its outcome answers both.
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    /// Plays the display script; without a loaded advert OnAdFailedToShow follows.
    void Show();
    /// Events still waiting are dropped; a display under way ends without further events.
    void Destroy();
    bool IsDestroyed() const;
    const std::string& AdUnitId() const { return adUnitId; }
    std::shared_ptr<const ResponseInfo> GetResponseInfo() const;

    std::string ToString() const override;

    AdEvent OnAdLoaded;
    AdFailedEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;
    AdFailedEvent OnAdFailedToShow;
    AdEvent OnAdClosed;

    explicit InterstitialAd(std::string adUnitId);

private:
    friend class Runtime;
    const std::string adUnitId;
    mutable std::mutex mutex;
    bool loading = false;
    bool loaded = false;
    bool destroyed = false;
    std::shared_ptr<const ResponseInfo> response;
};

}  // namespace Sdk::Ads
