/*
 * Keeps the state of the one rewarded video and turns answers and display steps from Runtime into
 * its events. LoadAd posts a load whose task sets the flags and raises the outcome; Show uses up
 * the loaded flag and has Runtime play the display script. The mutex guards the fields only and is
 * released before an event is raised, so a handler may call LoadAd, Show or IsLoaded again.
 */
#include "sdk/ads/RewardedVideoAd.h"

#include "Runtime.h"

namespace Sdk::Ads {

// The ad is a member of Runtime and is reset in place, so the reference holds until the program
// exits.
RewardedVideoAd& RewardedVideoAd::Instance() { return Runtime::Get().Rewarded(); }

void RewardedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnitId) {
    Runtime& runtime = Runtime::Get();
    runtime.Note("RewardedVideoAd.LoadAd(unit=" + adUnitId + ", " + request.Describe() + ")");
    {
        std::lock_guard lock(mutex);
        // A call during a load is still logged but changes nothing, not even the unit id.
        if (loading) {
            return;
        }
        // Set under the same lock as the check, so two threads cannot both post a load.
        loading = true;
        this->adUnitId = adUnitId;
    }
    runtime.PostLoad(adUnitId, [this](const LoadResponse& response, std::shared_ptr<const ResponseInfo> info) {
        {
            std::lock_guard lock(mutex);
            loading = false;
            // A failed load leaves an earlier loaded flag and response as they were.
            if (response.Succeeds) {
                loaded = true;
                this->response = std::move(info);
            }
        }
        // A Burst of 3 raises the outcome three times; 1, 0 or a negative value raises it once.
        for (int i = 0; i < (response.Burst > 1 ? response.Burst : 1); ++i) {
            if (response.Succeeds) {
                Runtime::Get().Note("event RewardedVideoAd.OnAdLoaded");
                OnAdLoaded.Raise(*this, EventArgs{});
            } else {
                Runtime::Get().Note("event RewardedVideoAd.OnAdFailedToLoad(" + response.FailureMessage + ")");
                OnAdFailedToLoad.Raise(*this, AdFailedToLoadEventArgs{response.FailureMessage});
            }
        }
    });
}

bool RewardedVideoAd::IsLoaded() const {
    std::lock_guard lock(mutex);
    return loaded;
}

std::optional<std::string> RewardedVideoAd::MediationAdapterClassName() const {
    std::lock_guard lock(mutex);
    // Empty until a load succeeds. Show does not clear it, so the name can still be read during
    // and after the display.
    if (!response) {
        return std::nullopt;
    }
    return response->MediationAdapterClassName;
}

void RewardedVideoAd::Show() {
    Runtime& runtime = Runtime::Get();
    runtime.Note("RewardedVideoAd.Show");
    bool loaded = false;
    std::string unit;
    {
        // Reading and clearing the flag in one locked step lets one load pay for one display, even
        // when two threads call Show together.
        std::lock_guard lock(mutex);
        loaded = this->loaded;
        this->loaded = false;
        unit = adUnitId;
    }
    if (!loaded) {
        // Posted instead of raised here, so the handler runs on the worker like the other events
        // and not inside the caller's Show.
        runtime.Post(0.0, [this] {
            const std::string message = "The rewarded video has not loaded";
            Runtime::Get().Note("event RewardedVideoAd.OnAdFailedToLoad(" + message + ")");
            OnAdFailedToLoad.Raise(*this, AdFailedToLoadEventArgs{message});
        });
        return;
    }
    runtime.StartDisplay(AdFormat::RewardedVideo, unit, [this](const DisplayStep& step) {
        Runtime& events = Runtime::Get();
        switch (step.Event) {
            case DisplayEventKind::Opening:
                events.Note("event RewardedVideoAd.OnAdOpening");
                OnAdOpening.Raise(*this, EventArgs{});
                break;
            case DisplayEventKind::Started:
                events.Note("event RewardedVideoAd.OnAdStarted");
                OnAdStarted.Raise(*this, EventArgs{});
                break;
            case DisplayEventKind::Rewarded: {
                const Reward reward{step.Text, step.Amount};
                events.Note("event RewardedVideoAd.OnAdRewarded(" + reward.ToString() + ")");
                OnAdRewarded.Raise(*this, reward);
                break;
            }
            case DisplayEventKind::Completed:
                events.Note("event RewardedVideoAd.OnAdCompleted");
                OnAdCompleted.Raise(*this, EventArgs{});
                break;
            case DisplayEventKind::Closed:
                events.Note("event RewardedVideoAd.OnAdClosed");
                OnAdClosed.Raise(*this, EventArgs{});
                break;
            // The ad has no separate event for a failed display, so both kinds arrive as
            // OnAdFailedToLoad with the step's text.
            case DisplayEventKind::FailedToLoad:
            case DisplayEventKind::FailedToShow:
                events.Note("event RewardedVideoAd.OnAdFailedToLoad(" + step.Text + ")");
                OnAdFailedToLoad.Raise(*this, AdFailedToLoadEventArgs{step.Text});
                break;
            // RunStep halts at this step without calling back, so there is nothing to raise.
            case DisplayEventKind::AwaitUserClose:
                break;
        }
    });
}

// Runtime::Reset calls this once Shutdown has emptied the queue. Handlers are dropped too, so
// users must subscribe again.
void RewardedVideoAd::Reset() {
    {
        std::lock_guard lock(mutex);
        loading = false;
        loaded = false;
        adUnitId.clear();
        response.reset();
    }
    OnAdLoaded.Clear();
    OnAdFailedToLoad.Clear();
    OnAdOpening.Clear();
    OnAdStarted.Clear();
    OnAdRewarded.Clear();
    OnAdCompleted.Clear();
    OnAdClosed.Clear();
}

}  // namespace Sdk::Ads
