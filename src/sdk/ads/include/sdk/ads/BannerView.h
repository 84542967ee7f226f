#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "sdk/ads/AdRequest.h"
#include "sdk/ads/Types.h"

namespace Sdk::Ads {

/// A banner advert anchored at a screen position. It appears once it has loaded, unless hidden.
/// All calls are thread-safe; the events are raised on the SDK's thread.
class BannerView : public AdEventSource, public std::enable_shared_from_this<BannerView> {
public:
    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);

    /// A load already under way is not started again; its outcome answers both.
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void SetPosition(AdPosition position);
    /// Takes the banner off the screen for good; events still waiting are dropped.
    void Destroy();

    AdPosition Position() const;
    bool IsVisible() const;
    bool IsDestroyed() const;
    const std::string& AdUnitId() const { return adUnitId; }
    /// The answer of the last successful load, or nullptr before one.
    std::shared_ptr<const ResponseInfo> GetResponseInfo() const;

    std::string ToString() const override;

    AdEvent OnAdLoaded;
    AdFailedEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;
    AdEvent OnAdClosed;

    BannerView(std::string adUnitId, AdSize size, AdPosition position);

private:
    friend class Runtime;
    const std::string adUnitId;
    const AdSize size;
    mutable std::mutex mutex;
    AdPosition position;
    bool loading = false;
    bool loaded = false;
    bool hidden = false;
    bool destroyed = false;
    std::shared_ptr<const ResponseInfo> response;
};

}  // namespace Sdk::Ads
