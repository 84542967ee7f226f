/*
 * Runs an interstitial's life from load to display. Loading goes through Runtime::LoadUnit, and
 * Show hands Runtime a callback that turns display steps into the ad's events. Callbacks hold only
 * a weak pointer and check for destruction before raising anything.
 */
#include "sdk/ads/InterstitialAd.h"

#include "Runtime.h"

namespace Sdk::Ads {

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId) {
    Runtime::Get().Note("InterstitialAd.Create(unit=" + adUnitId + ")");
    return std::make_shared<InterstitialAd>(std::move(adUnitId));
}

InterstitialAd::InterstitialAd(std::string adUnitId) : adUnitId(std::move(adUnitId)) {}

std::string InterstitialAd::ToString() const { return "InterstitialAd(" + adUnitId + ")"; }

void InterstitialAd::LoadAd(const AdRequest& request) { Runtime::LoadUnit(*this, "InterstitialAd", request); }

bool InterstitialAd::IsLoaded() const {
    std::lock_guard lock(mutex);
    return loaded;
}

void InterstitialAd::Show() {
    Runtime& runtime = Runtime::Get();
    runtime.Note("InterstitialAd.Show");
    // Weak, so a waiting callback does not keep the ad alive; if the ad is gone by then, the event
    // is dropped.
    std::weak_ptr<InterstitialAd> weak = weak_from_this();
    bool loaded = false;
    {
        std::lock_guard lock(mutex);
        if (destroyed) {
            return;
        }
        loaded = this->loaded;
        // Showing uses up the loaded advert under the same lock that reads it, so of two
        // concurrent calls only one can start a display. The next Show needs a new load.
        this->loaded = false;
    }
    if (!loaded) {
        // Posted instead of raised here, so handlers do not run inside the caller's Show.
        runtime.Post(0.0, [weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed()) {
                const std::string message = "The interstitial has not loaded";
                Runtime::Get().Note("event InterstitialAd.OnAdFailedToShow(" + message + ")");
                self->OnAdFailedToShow.Raise(*self, AdFailedToLoadEventArgs{message});
            }
        });
        return;
    }
    runtime.StartDisplay(AdFormat::Interstitial, adUnitId, [weak](const DisplayStep& step) {
        auto self = weak.lock();
        if (!self || self->IsDestroyed()) {
            return;
        }
        switch (step.Event) {
            case DisplayEventKind::Opening:
                Runtime::Get().Note("event InterstitialAd.OnAdOpening");
                self->OnAdOpening.Raise(*self, EventArgs{});
                break;
            case DisplayEventKind::Closed:
                Runtime::Get().Note("event InterstitialAd.OnAdClosed");
                self->OnAdClosed.Raise(*self, EventArgs{});
                break;
            // Either failure step ends up as OnAdFailedToShow, since the load had already
            // succeeded.
            case DisplayEventKind::FailedToLoad:
            case DisplayEventKind::FailedToShow:
                Runtime::Get().Note("event InterstitialAd.OnAdFailedToShow(" + step.Text + ")");
                self->OnAdFailedToShow.Raise(*self, AdFailedToLoadEventArgs{step.Text});
                break;
            default:
                // An interstitial has no start, reward or completion.
                break;
        }
    });
}

void InterstitialAd::Destroy() {
    Runtime& runtime = Runtime::Get();
    runtime.Note("InterstitialAd.Destroy");
    {
        std::lock_guard lock(mutex);
        // Set before the display is dropped, so a step arriving in between finds the ad destroyed
        // and raises nothing. The lock is released before calling Runtime, whose callbacks take
        // this mutex through IsDestroyed.
        destroyed = true;
        loading = false;
        loaded = false;
    }
    runtime.DropDisplay(adUnitId, AdFormat::Interstitial);
}

bool InterstitialAd::IsDestroyed() const {
    std::lock_guard lock(mutex);
    return destroyed;
}

std::shared_ptr<const ResponseInfo> InterstitialAd::GetResponseInfo() const {
    std::lock_guard lock(mutex);
    return response;
}

}  // namespace Sdk::Ads
