#include "Zelk/Adverts/AdMobAdvertPlatform.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Zelk/Adverts/AdvertExceptions.h"
#include "Zelk/General/SetTimer.h"
#include "Zelk/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "sdk/ads/AdRequest.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/MobileAds.h"
#include "sdk/ads/RewardedVideoAd.h"

namespace Zelk::Adverts {

namespace Ads = Sdk::Ads;
using Engine::Log;
using General::SetTimer;

namespace {

constexpr int ThreadSyncTimerCount = 5;
constexpr float ThreadSyncTimerDuration = 0.02f;

Ads::AdPosition ToSdkPosition(BannerPosition position) {
    switch (position) {
        case BannerPosition::Bottom: return Ads::AdPosition::Bottom;
        case BannerPosition::Top: return Ads::AdPosition::Top;
        case BannerPosition::BottomLeft: return Ads::AdPosition::BottomLeft;
        case BannerPosition::BottomRight: return Ads::AdPosition::BottomRight;
        case BannerPosition::TopLeft: return Ads::AdPosition::TopLeft;
        case BannerPosition::TopRight: return Ads::AdPosition::TopRight;
        case BannerPosition::Center: return Ads::AdPosition::Center;
    }
    throw NotImplementedException("Unknown banner position: " + BannerPositionName(position));
}

BannerPosition FromSdkPosition(Ads::AdPosition position) {
    switch (position) {
        case Ads::AdPosition::Bottom: return BannerPosition::Bottom;
        case Ads::AdPosition::Top: return BannerPosition::Top;
        case Ads::AdPosition::BottomLeft: return BannerPosition::BottomLeft;
        case Ads::AdPosition::BottomRight: return BannerPosition::BottomRight;
        case Ads::AdPosition::TopLeft: return BannerPosition::TopLeft;
        case Ads::AdPosition::TopRight: return BannerPosition::TopRight;
        case Ads::AdPosition::Center: return BannerPosition::Center;
    }
    return BannerPosition::Bottom;
}

std::string Arguments(const Ads::AdEventSource& sender, const std::string& arguments) {
    return sender.ToString() + ": Arguments: " + arguments;
}

/// The handlers of one request or one display step, of which only the first to run counts: it
/// removes them all. They are subscribed under the lock, so a handler that runs at once waits
/// until every removal is known.
class OneOutcome {
public:
    std::mutex Mutex;

    /// Call with `mutex` held.
    void AddRemoval(std::function<void()> removal) { removals.push_back(std::move(removal)); }

    /// True for the first caller only, after removing every handler.
    bool Finish() {
        std::vector<std::function<void()>> removals;
        {
            std::lock_guard lock(Mutex);
            if (done) {
                return false;
            }
            done = true;
            removals.swap(this->removals);
        }
        for (auto& removal : removals) {
            removal();
        }
        return true;
    }

private:
    bool done = false;
    std::vector<std::function<void()>> removals;
};

template <class Ad, class Event>
std::function<void()> RemovalFrom(const std::shared_ptr<Ad>& ad, Event Ad::*event, Ads::SubscriptionToken token) {
    return [weak = std::weak_ptr<Ad>(ad), event, token] {
        if (auto live = weak.lock()) {
            ((*live).*event).Unsubscribe(token);
        }
    };
}

/// What a request of one kind says while its outcome comes in: the texts of its log lines, and
/// where an advert that loaded goes. The three kinds share one load routine.
struct LoadKind {
    AdType Type;
    /// The name its info lines begin with, or none: the interstitial's outcomes log no info line.
    const char* SdkName;
    /// The failure's info line shows the SDK's message instead of the event's arguments.
    bool FailureLogsMessage;
    /// A banner that loads is on screen at once: displayed, never loaded.
    bool LoadedIsDisplayed;
    const char* UnrequestedLoaded;
    const char* UnrequestedFailed;
    const char* AlreadyHeld;
    const char* FailureWarning;
};

constexpr LoadKind BannerLoad{AdType::Banner,
                              "bannerView",
                              false,
                              true,
                              "Unrequested banner advert finished loading",
                              "Unrequested banner advert failed to load",
                              "Banner advert finished loading with one already displayed",
                              "AdMob: a Banner advert failed to load: "};
constexpr LoadKind VideoRewardLoad{AdType::VideoReward,
                                   "rewardBasedVideoAd",
                                   true,
                                   false,
                                   "Unrequested video reward advert finished loading",
                                   "Unrequested video reward advert failed to load",
                                   "Video reward advert finished loading with one already in use",
                                   "AdMob: a VideoReward advert failed to load: "};
constexpr LoadKind InterstitialLoad{AdType::Interstitial,
                                    nullptr,
                                    false,
                                    false,
                                    "Unrequested interstitial advert finished loading",
                                    "Unrequested interstitial advert failed to load",
                                    "Interstitial advert finished loading with one already in use",
                                    "AdMob: an Interstitial advert failed to load: "};

/// The one shared rewarded video lives as long as the program: leaving it needs no weak hold.
template <class Event>
std::function<void()> RemovalFrom(Ads::RewardedVideoAd& video, Event Ads::RewardedVideoAd::*event,
                                  Ads::SubscriptionToken token) {
    return [&video, event, token] { (video.*event).Unsubscribe(token); };
}

template <class Ad>
Ad& SdkObject(const std::shared_ptr<Ad>& ad) {
    return *ad;
}
inline Ads::RewardedVideoAd& SdkObject(Ads::RewardedVideoAd& video) { return video; }

// ---- the rewarded display ----

/// The SDK's events during one rewarded display. Each of them may come more than once and in any
/// order; a close or a failure normally ends the display.
enum class RewardedEvent : std::uint8_t { Rewarded, Completed, FailedToLoad, Closed };

/// Where one rewarded display stands. An outcome that depends on the close (fully watched, and a
/// reward that came before the close) waits for it; the order in which two waiting outcomes are
/// handed over is the order in which their events came.
enum class RewardedPhase : std::uint8_t {
    Showing,                ///< nothing has come yet
    Rewarded,               ///< the reward came; it is handed over at the close
    Completed,              ///< watched to the end; handed over at the close
    RewardedThenCompleted,  ///< both wait for the close, the reward first
    CompletedThenRewarded,  ///< both wait for the close, the full watch first
    ClosedEarlyPaid,        ///< closed before the end after the reward came: cancelled and paid
    PaidThenCompleted,      ///< as above, then it completed: the full watch waits for a close
    ClosedAfterCompletion,  ///< watched and closed; a reward that comes now is handed over at once
    Done,                   ///< everything was handed over; only a failure still counts
    Failed,                 ///< failed while showing: nothing counts any more
};

/// What a transition does, in this order.
enum class RewardedEffect : std::uint8_t {
    None,
    KeepReward,      ///< note the reward the event carries
    LogCompleted,    ///< the completed event's info line
    Cancel,          ///< the close before the end: log, leave the displayed set, hand over cancelled
    WatchedAtClose,  ///< the close after the end: log, leave the displayed set, hand over watched
    Reward,          ///< hand over the noted reward
    Fail,            ///< log, leave the displayed set quietly, end the handlers, hand over failed
};

struct RewardedStep {
    RewardedPhase Next;
    std::array<RewardedEffect, 2> Effects{};
};

/// The display's one transition. An event that changes nothing (a second reward, a second
/// completion, a close once the full watch was handed over) leaves the phase as it is.
RewardedStep Transition(RewardedPhase phase, RewardedEvent event) {
    using P = RewardedPhase;
    using E = RewardedEffect;
    if (phase == P::Failed) {
        return {phase};
    }
    switch (event) {
        case RewardedEvent::FailedToLoad: return {P::Failed, {E::Fail}};
        case RewardedEvent::Rewarded:
            switch (phase) {
                case P::Showing: return {P::Rewarded, {E::KeepReward}};
                case P::Completed: return {P::CompletedThenRewarded, {E::KeepReward}};
                case P::ClosedAfterCompletion: return {P::Done, {E::KeepReward, E::Reward}};
                default: return {phase};
            }
        case RewardedEvent::Completed:
            switch (phase) {
                case P::Showing: return {P::Completed, {E::LogCompleted}};
                case P::Rewarded: return {P::RewardedThenCompleted, {E::LogCompleted}};
                case P::ClosedEarlyPaid: return {P::PaidThenCompleted, {E::LogCompleted}};
                default: return {phase};
            }
        case RewardedEvent::Closed:
            switch (phase) {
                // A close before the end cancels, each time it comes.
                case P::Showing: return {P::Showing, {E::Cancel}};
                case P::Rewarded: return {P::ClosedEarlyPaid, {E::Cancel, E::Reward}};
                case P::ClosedEarlyPaid: return {P::ClosedEarlyPaid, {E::Cancel}};
                case P::Completed: return {P::ClosedAfterCompletion, {E::WatchedAtClose}};
                case P::RewardedThenCompleted: return {P::Done, {E::Reward, E::WatchedAtClose}};
                case P::CompletedThenRewarded: return {P::Done, {E::WatchedAtClose, E::Reward}};
                case P::PaidThenCompleted: return {P::Done, {E::WatchedAtClose}};
                default: return {phase};
            }
    }
    return {phase};
}

/// One event as the display's handlers hand it on.
struct RewardedSdkEvent {
    RewardedEvent Kind;
    const Ads::AdEventSource& Sender;
    std::string Arguments;  ///< the event's arguments as the log shows them
    std::string Message;    ///< a failure's message
    Ads::Reward Reward;     ///< a reward's type and amount
};

/// The main-thread outcomes of a display.
enum class RewardedOutcome : std::uint8_t { Watched, Cancelled, Failed, Reward };

/// One display of the rewarded video: its phase and reward (touched on the SDK's thread only),
/// the caller's callbacks, and the handlers it put on the shared video, which EndProcess removes.
struct RewardedDisplay {
    RewardedPhase Phase = RewardedPhase::Showing;
    Ads::Reward Reward;
    PlainCallback AdFullyWatched;
    PlainCallback UserCancelled;
    ErrorCallback OnFail;
    RewardCallback RewardGiven;

    /// Main thread: the caller's callback for the outcome, if the caller gave one.
    void Deliver(RewardedOutcome outcome, const Ads::Reward& paid) const {
        switch (outcome) {
            case RewardedOutcome::Watched:
                if (AdFullyWatched) {
                    AdFullyWatched();
                }
                break;
            case RewardedOutcome::Cancelled:
                if (UserCancelled) {
                    UserCancelled();
                }
                break;
            case RewardedOutcome::Failed:
                if (OnFail) {
                    OnFail("rewardedBasedVideoAd failed to load");
                }
                break;
            case RewardedOutcome::Reward:
                if (RewardGiven) {
                    RewardGiven(paid.Type, paid.Amount);
                }
                break;
        }
    }

    /// Removes every handler of this display; harmless to run again.
    void EndProcess() {
        std::vector<std::pair<Ads::SubscriptionToken, RewardedEvent>> tokens;
        {
            std::lock_guard lock(mutex);
            ended = true;
            tokens.swap(this->tokens);
        }
        for (const auto& [token, event] : tokens) {
            Remove(token, event);
        }
    }

    /// Keeps the token for EndProcess; a handler subscribed after the display ended (its end raced
    /// the subscription) leaves at once.
    void Keep(Ads::SubscriptionToken token, RewardedEvent event) {
        {
            std::lock_guard lock(mutex);
            if (!ended) {
                tokens.emplace_back(token, event);
                return;
            }
        }
        Remove(token, event);
    }

private:
    static void Remove(Ads::SubscriptionToken token, RewardedEvent event) {
        Ads::RewardedVideoAd& video = Ads::RewardedVideoAd::Instance();
        switch (event) {
            case RewardedEvent::Rewarded: video.OnAdRewarded.Unsubscribe(token); break;
            case RewardedEvent::Completed: video.OnAdCompleted.Unsubscribe(token); break;
            case RewardedEvent::FailedToLoad: video.OnAdFailedToLoad.Unsubscribe(token); break;
            case RewardedEvent::Closed: video.OnAdClosed.Unsubscribe(token); break;
        }
    }

    std::mutex mutex;
    bool ended = false;
    std::vector<std::pair<Ads::SubscriptionToken, RewardedEvent>> tokens;
};

}  // namespace

// The platform's private fields, under the names the game's design gives them (camelCase, as
// private fields are), though C++ makes them public members of this private record.
// NOLINTBEGIN(readability-identifier-naming)
struct AdMobAdvertPlatform::State : std::enable_shared_from_this<AdMobAdvertPlatform::State> {
    std::atomic<bool> isInitialized{false};

    // Everything below is shared by the main thread and the SDK's thread.
    mutable std::mutex mutex;
    OptionalText bannerId;
    OptionalText interstitialId;
    OptionalText rewardedId;
    Ads::AdPosition bannerAdPosition = Ads::AdPosition::Bottom;
    std::vector<std::string> testDeviceList;
    std::set<AdType> adRequestedMap;
    std::set<AdType> adLoadedMap;
    std::set<AdType> adDisplayedMap;
    std::set<AdType> adHiddenMap;
    std::shared_ptr<Ads::BannerView> cachedBannerView;
    std::shared_ptr<Ads::InterstitialAd> cachedInterstitialAd;
    std::shared_ptr<RewardedDisplay> rewardedDisplay;
    Engine::World* world = nullptr;

    static bool Has(const std::set<AdType>& set, AdType type) { return set.count(type) > 0; }

    // Call with `mutex` held.
    std::shared_ptr<Ads::BannerView> BannerViewLocked() {
        if (!cachedBannerView) {
            cachedBannerView = Ads::BannerView::Create(bannerId.value_or(""), Ads::AdSize::Banner(), bannerAdPosition);
        }
        return cachedBannerView;
    }
    std::shared_ptr<Ads::InterstitialAd> InterstitialLocked() {
        if (!cachedInterstitialAd) {
            cachedInterstitialAd = Ads::InterstitialAd::Create(interstitialId.value_or(""));
        }
        return cachedInterstitialAd;
    }

    // The hand-over pool, guarded by its own lock: the SDK's thread claims a timer under it, and a
    // pool timer's object leaves the pool under it before it is freed.
    std::mutex poolMutex;
    std::vector<SetTimer*> threadSyncCallbackTimers;
    bool worldEnded = false;

    /// Five one-shot timers of 0.02 s, kept across scene loads. Main thread; once.
    void InitializeThreadSafeTimers();
    /// A pool timer's object is being destroyed (main thread).
    void OnPoolTimerDestroyed(SetTimer* timer, bool worldQuitting);

    /// Runs `callback` on the main thread: through the first idle pool timer (0.02 s later), or,
    /// while the pool is full or not made yet, through the world's queue at the start of the next
    /// frame. A taken timer is free again only after its callback ran. Any thread.
    void CallbackOnThreadSafe(const std::function<void()>& callback) {
        if (!callback) {
            // Nobody to call, but what the SDK reported (an advert loaded) may change what the
            // game shows: a main thread sleeping while nothing is due looks again.
            std::lock_guard lock(mutex);
            if (world) {
                world->WakeMainThread();
            }
            return;
        }
        {
            std::lock_guard lock(poolMutex);
            if (worldEnded) {
                // The game is over: there is no main thread left to run it on.
                return;
            }
            for (SetTimer* timer : threadSyncCallbackTimers) {
                if (timer->TryHandOver(callback)) {
                    return;
                }
            }
        }
        Engine::World* target = nullptr;
        {
            std::lock_guard lock(mutex);
            target = world;
        }
        if (target) {
            target->PostToMainThread(callback);
        } else {
            // Only without any world (warned at Initialize): no main thread to hand it to.
            callback();
        }
    }
    void HandOverFailure(const ErrorCallback& failed, const std::string& message) {
        if (failed) {
            CallbackOnThreadSafe([failed, message] { failed(message); });
        }
    }

    void RequestBannerAdvert(const Ads::AdRequest& request, PlainCallback complete, ErrorCallback failed);
    void RequestVideoRewardAdvert(const Ads::AdRequest& request, PlainCallback complete, ErrorCallback failed);
    void RequestInterstitialAdvert(const Ads::AdRequest& request, PlainCallback complete, ErrorCallback failed);
    /// The load routine of all three: `ad` is the SDK object (a shared view or ad, or the shared
    /// video) whose loaded and failed-to-load events answer the request, `load` starts the load.
    template <class AdHandle, class Load>
    void LoadAdvert(const LoadKind& kind, AdHandle& ad, PlainCallback complete, ErrorCallback failed, Load&& load);
    /// SDK thread, the first outcome of one request.
    void OnLoaded(const LoadKind& kind, const Ads::AdEventSource& sender, const Ads::EventArgs& args,
                  const PlainCallback& complete);
    void OnFailedToLoad(const LoadKind& kind, const Ads::AdEventSource& sender,
                        const Ads::AdFailedToLoadEventArgs& args, const ErrorCallback& failed);

    void DisplayInterstitialAdvert(PlainCallback adClosed, ErrorCallback onFail);
    void DisplayRewardedAdvert(PlainCallback adFullyWatched, PlainCallback userCancelled, ErrorCallback onFail,
                               RewardCallback rewardGiven);
    /// SDK thread: one event of a rewarded display through its transition, and what that does.
    void AdvanceRewarded(const std::shared_ptr<RewardedDisplay>& display, const RewardedSdkEvent& event);
    /// The one hand-over of a rewarded outcome: the caller's callback on the main thread, then the
    /// end of the display's handlers.
    void HandOverRewarded(const std::shared_ptr<RewardedDisplay>& display, RewardedOutcome outcome);
    /// The advert of this type left the screen; `notFlagged`, when given, is logged if it was not
    /// marked as shown.
    void LeaveDisplayed(AdType type, const char* notFlagged);
    void RequestAd(AdType adType, PlainCallback complete, ErrorCallback failed);
    void DisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                   ErrorCallback completionError, RewardCallback rewardGiven);
    void HideAd(AdType adType, bool hidden);
};
// NOLINTEND(readability-identifier-naming)

namespace {

/// Rides on each pool timer's object so the pool forgets the timer before it is freed: the SDK's
/// thread never claims a timer that is gone.
class ThreadSyncTimerLink : public Engine::Component {
public:
    /// `onDestroyed` learns whether the world is ending.
    explicit ThreadSyncTimerLink(std::function<void(bool)> onDestroyed) : onDestroyed(std::move(onDestroyed)) {}

protected:
    void OnDestroyed() override { onDestroyed(Engine::World::Exists() && Engine::World::Current().IsQuitting()); }

private:
    std::function<void(bool)> onDestroyed;
};

}  // namespace

void AdMobAdvertPlatform::State::InitializeThreadSafeTimers() {
    {
        std::lock_guard lock(poolMutex);
        if (!threadSyncCallbackTimers.empty() || worldEnded) {
            return;
        }
    }
    std::vector<SetTimer*> timers;
    for (int index = 0; index < ThreadSyncTimerCount; ++index) {
        SetTimer& timer =
            SetTimer::CreateTimerInScene("Timer_AdMob_Thread_Sync (" + std::to_string(index) + ")", true);
        timer.SetTimerDuration(ThreadSyncTimerDuration);
        timer.Owner().AddComponent<ThreadSyncTimerLink>([weak = weak_from_this(), pooled = &timer](bool quitting) {
            if (auto state = weak.lock()) {
                state->OnPoolTimerDestroyed(pooled, quitting);
            }
        });
        timers.push_back(&timer);
    }
    std::lock_guard lock(poolMutex);
    threadSyncCallbackTimers = std::move(timers);
}

void AdMobAdvertPlatform::State::OnPoolTimerDestroyed(SetTimer* timer, bool worldQuitting) {
    {
        std::lock_guard lock(poolMutex);
        std::erase(threadSyncCallbackTimers, timer);
        if (worldQuitting) {
            worldEnded = true;
        }
    }
    if (worldQuitting) {
        std::lock_guard lock(mutex);
        world = nullptr;
    }
}

// ---- set-up and queries ----

AdMobAdvertPlatform::AdMobAdvertPlatform() : state(std::make_shared<State>()) {}

AdMobAdvertPlatform::~AdMobAdvertPlatform() {
    std::shared_ptr<RewardedDisplay> display;
    std::shared_ptr<Ads::BannerView> banner;
    std::shared_ptr<Ads::InterstitialAd> interstitial;
    {
        std::lock_guard lock(state->mutex);
        display = std::move(state->rewardedDisplay);
        banner = std::move(state->cachedBannerView);
        interstitial = std::move(state->cachedInterstitialAd);
    }
    // The shared video outlives the platform: take this platform's handlers off it.
    if (display) {
        display->EndProcess();
    }
    if (banner) {
        banner->Destroy();
    }
    if (interstitial) {
        interstitial->Destroy();
    }
}

void AdMobAdvertPlatform::Initialize(PlainCallback onComplete, const OptionalText& /*appId*/,
                                     const OptionalText& /*securityToken*/, const OptionalText& bannerId,
                                     const OptionalText& interstitialId, const OptionalText& rewardedId) {
    {
        std::lock_guard lock(state->mutex);
        state->adRequestedMap.clear();
        state->adLoadedMap.clear();
        state->adDisplayedMap.clear();
        state->adHiddenMap.clear();
        state->testDeviceList.clear();
        state->bannerId = bannerId;
        state->interstitialId = interstitialId;
        state->rewardedId = rewardedId;
        state->world = Engine::World::Exists() ? &Engine::World::Current() : nullptr;
    }
    if (!Engine::World::Exists()) {
        Log::Warning("AdMobAdvertPlatform: no world is running, so advert callbacks run on the ads SDK's thread");
    } else if (SceneLoader::HasLoadedValidScene()) {
        state->InitializeThreadSafeTimers();
    } else {
        // Subscribed before the controller's own first-scene step, so the pool exists before the
        // first auto-cache request.
        std::weak_ptr<State> weakPool = state;
        SceneLoader::LoadedFirstValidSceneAction.Add([weakPool] {
            if (auto state = weakPool.lock()) {
                state->InitializeThreadSafeTimers();
            }
        });
    }
    // The completion is not handed over: it runs on the thread the SDK reports on.
    std::weak_ptr<State> weak = state;
    Ads::MobileAds::Initialize([weak, onComplete = std::move(onComplete)](const Ads::InitializationStatus&) {
        auto state = weak.lock();
        if (!state) {
            return;
        }
        state->isInitialized = true;
        if (onComplete) {
            onComplete();
        }
    });
}

bool AdMobAdvertPlatform::IsInitialized() const { return state->isInitialized; }

void AdMobAdvertPlatform::AddTestDevice(const std::string& deviceId) {
    std::lock_guard lock(state->mutex);
    state->testDeviceList.push_back(deviceId);
}

bool AdMobAdvertPlatform::IsAdOfTypeRequested(AdType adType, const OptionalText&) const {
    std::lock_guard lock(state->mutex);
    return State::Has(state->adRequestedMap, adType);
}

bool AdMobAdvertPlatform::HasAdOfType(AdType adType, const OptionalText&) const {
    std::lock_guard lock(state->mutex);
    return State::Has(state->adLoadedMap, adType);
}

bool AdMobAdvertPlatform::DisplayingAdOfType(AdType adType) const {
    std::lock_guard lock(state->mutex);
    return State::Has(state->adDisplayedMap, adType);
}

bool AdMobAdvertPlatform::HidingAdOfType(AdType adType) const {
    std::lock_guard lock(state->mutex);
    return State::Has(state->adHiddenMap, adType);
}

BannerPosition AdMobAdvertPlatform::BannerPosition() const {
    std::lock_guard lock(state->mutex);
    return FromSdkPosition(state->bannerAdPosition);
}

void AdMobAdvertPlatform::SetBannerPosition(::Zelk::Adverts::BannerPosition value) {
    const Ads::AdPosition position = ToSdkPosition(value);
    std::lock_guard lock(state->mutex);
    state->bannerAdPosition = position;
    state->BannerViewLocked()->SetPosition(position);
}

OptionalText AdMobAdvertPlatform::GetCurrentAdProviderName(AdType adType) {
    switch (adType) {
        case AdType::Interstitial: {
            std::shared_ptr<const Ads::ResponseInfo> info;
            {
                std::lock_guard lock(state->mutex);
                info = state->InterstitialLocked()->GetResponseInfo();
            }
            return info ? info->MediationAdapterClassName : std::string();
        }
        case AdType::VideoReward:
            return Ads::RewardedVideoAd::Instance().MediationAdapterClassName();
        case AdType::Banner: {
            std::shared_ptr<const Ads::ResponseInfo> info;
            {
                std::lock_guard lock(state->mutex);
                info = state->BannerViewLocked()->GetResponseInfo();
            }
            return info ? info->MediationAdapterClassName : std::string();
        }
    }
    return std::string();
}

// ---- requests ----

void AdMobAdvertPlatform::RequestAd(AdType adType, PlainCallback complete, ErrorCallback failed,
                                    const OptionalText&) {
    state->RequestAd(adType, std::move(complete), std::move(failed));
}

void AdMobAdvertPlatform::State::RequestAd(AdType adType, PlainCallback complete, ErrorCallback failed) {
    Log::Info("RequestAd: " + AdTypeName(adType));
    // Checked before the state changes, so an unsupported type is never left requested.
    if (adType != AdType::Interstitial && adType != AdType::VideoReward && adType != AdType::Banner) {
        throw NotImplementedException("Adverts of type: " + AdTypeName(adType) + ": are not yet supported");
    }
    Ads::AdRequest::Builder builder;
    {
        std::lock_guard lock(mutex);
        for (const auto& device : testDeviceList) {
            builder.AddTestDevice(device);
        }
        adRequestedMap.insert(adType);
    }
    const Ads::AdRequest request = builder.Build();
    switch (adType) {
        case AdType::Interstitial: RequestInterstitialAdvert(request, std::move(complete), std::move(failed)); break;
        case AdType::VideoReward: RequestVideoRewardAdvert(request, std::move(complete), std::move(failed)); break;
        case AdType::Banner: RequestBannerAdvert(request, std::move(complete), std::move(failed)); break;
    }
}

void AdMobAdvertPlatform::State::RequestBannerAdvert(const Ads::AdRequest& request, PlainCallback complete,
                                                     ErrorCallback failed) {
    std::shared_ptr<Ads::BannerView> view;
    {
        std::lock_guard lock(mutex);
        view = BannerViewLocked();
    }
    LoadAdvert(BannerLoad, view, std::move(complete), std::move(failed), [&] { view->LoadAd(request); });
}

void AdMobAdvertPlatform::State::RequestVideoRewardAdvert(const Ads::AdRequest& request, PlainCallback complete,
                                                          ErrorCallback failed) {
    Ads::RewardedVideoAd& video = Ads::RewardedVideoAd::Instance();
    std::string unit;
    {
        std::lock_guard lock(mutex);
        unit = rewardedId.value_or("");
    }
    LoadAdvert(VideoRewardLoad, video, std::move(complete), std::move(failed), [&] { video.LoadAd(request, unit); });
}

void AdMobAdvertPlatform::State::RequestInterstitialAdvert(const Ads::AdRequest& request, PlainCallback complete,
                                                           ErrorCallback failed) {
    std::shared_ptr<Ads::InterstitialAd> ad;
    {
        std::lock_guard lock(mutex);
        ad = InterstitialLocked();
    }
    LoadAdvert(InterstitialLoad, ad, std::move(complete), std::move(failed), [&] { ad->LoadAd(request); });
}

template <class AdHandle, class Load>
void AdMobAdvertPlatform::State::LoadAdvert(const LoadKind& kind, AdHandle& ad, PlainCallback complete,
                                            ErrorCallback failed, Load&& load) {
    using Ad = std::remove_reference_t<decltype(SdkObject(ad))>;
    auto outcome = std::make_shared<OneOutcome>();
    std::weak_ptr<State> weak = shared_from_this();
    const LoadKind* answered = &kind;
    {
        // Subscribed before the load, so an outcome that comes at once is not missed; the first
        // handler to run removes both, so a request yields one outcome.
        std::lock_guard lock(outcome->Mutex);
        const auto loaded = SdkObject(ad).OnAdLoaded.Subscribe(
            [weak, outcome, answered, complete](const Ads::AdEventSource& sender, const Ads::EventArgs& args) {
                auto state = weak.lock();
                if (state && outcome->Finish()) {
                    state->OnLoaded(*answered, sender, args, complete);
                }
            });
        const auto failedToLoad = SdkObject(ad).OnAdFailedToLoad.Subscribe(
            [weak, outcome, answered, failed](const Ads::AdEventSource& sender,
                                              const Ads::AdFailedToLoadEventArgs& args) {
                auto state = weak.lock();
                if (state && outcome->Finish()) {
                    state->OnFailedToLoad(*answered, sender, args, failed);
                }
            });
        outcome->AddRemoval(RemovalFrom(ad, &Ad::OnAdLoaded, loaded));
        outcome->AddRemoval(RemovalFrom(ad, &Ad::OnAdFailedToLoad, failedToLoad));
    }
    load();
}

void AdMobAdvertPlatform::State::OnLoaded(const LoadKind& kind, const Ads::AdEventSource& sender,
                                          const Ads::EventArgs& args, const PlainCallback& complete) {
    if (kind.SdkName) {
        Log::Info(std::string(kind.SdkName) + ".OnAdLoaded: sender: " + Arguments(sender, args.ToString()));
    }
    {
        std::lock_guard lock(mutex);
        if (adRequestedMap.erase(kind.Type) == 0) {
            Log::Error(kind.UnrequestedLoaded);
        }
        std::set<AdType>& held = kind.LoadedIsDisplayed ? adDisplayedMap : adLoadedMap;
        if (!held.insert(kind.Type).second) {
            Log::Error(kind.AlreadyHeld);
        }
    }
    CallbackOnThreadSafe(complete);
}

void AdMobAdvertPlatform::State::OnFailedToLoad(const LoadKind& kind, const Ads::AdEventSource& sender,
                                                const Ads::AdFailedToLoadEventArgs& args, const ErrorCallback& failed) {
    if (kind.SdkName) {
        Log::Info(std::string(kind.SdkName) + ".OnAdFailedToLoad: sender: " +
                  Arguments(sender, kind.FailureLogsMessage ? args.Message : args.ToString()));
    }
    {
        std::lock_guard lock(mutex);
        if (adRequestedMap.erase(kind.Type) == 0) {
            Log::Error(kind.UnrequestedFailed);
        }
    }
    Log::Warning(kind.FailureWarning + args.Message);
    HandOverFailure(failed, args.Message);
}

// ---- display, hide and close ----

void AdMobAdvertPlatform::DisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                                    ErrorCallback completionError, RewardCallback rewardGiven, const OptionalText&) {
    state->DisplayAd(adType, std::move(adFullyWatched), std::move(userCancelled), std::move(completionError),
                      std::move(rewardGiven));
}

void AdMobAdvertPlatform::State::DisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                                           ErrorCallback completionError, RewardCallback rewardGiven) {
    if (adType == AdType::Banner) {
        HideAd(AdType::Banner, false);
    }
    {
        // Both checks come before either set changes, so a refused call loses no loaded advert.
        std::lock_guard lock(mutex);
        if (!Has(adLoadedMap, adType)) {
            throw InvalidOperationException("Ad type of: " + AdTypeName(adType) + ": has not been loaded");
        }
        if (Has(adDisplayedMap, adType)) {
            throw InvalidOperationException("Ad of type: " + AdTypeName(adType) + ": is already being displayed");
        }
        if (adType != AdType::Interstitial && adType != AdType::VideoReward) {
            throw NotImplementedException("Unsupported advert type: " + AdTypeName(adType));
        }
        adLoadedMap.erase(adType);
        adDisplayedMap.insert(adType);
    }
    if (adType == AdType::Interstitial) {
        DisplayInterstitialAdvert(std::move(adFullyWatched), std::move(completionError));
    } else {
        DisplayRewardedAdvert(std::move(adFullyWatched), std::move(userCancelled), std::move(completionError),
                              std::move(rewardGiven));
    }
}

void AdMobAdvertPlatform::State::DisplayInterstitialAdvert(PlainCallback adClosed, ErrorCallback onFail) {
    std::shared_ptr<Ads::InterstitialAd> ad;
    {
        std::lock_guard lock(mutex);
        ad = InterstitialLocked();
    }
    auto outcome = std::make_shared<OneOutcome>();
    std::weak_ptr<State> weak = shared_from_this();
    std::weak_ptr<Ads::InterstitialAd> weakAd = ad;
    // Either way the display is over: the type leaves the displayed set and the ad object goes
    // (the next request makes a fresh one).
    auto end = [weak, weakAd](const char* notFlagged) {
        auto state = weak.lock();
        auto shown = weakAd.lock();
        if (!state) {
            return state;
        }
        {
            std::lock_guard lock(state->mutex);
            if (state->adDisplayedMap.erase(AdType::Interstitial) == 0) {
                Log::Error(notFlagged);
            }
            if (state->cachedInterstitialAd == shown) {
                state->cachedInterstitialAd.reset();
            }
        }
        if (shown) {
            shown->Destroy();
        }
        return state;
    };
    {
        // Subscribed before the show, so a close that comes at once is not missed.
        std::lock_guard lock(outcome->Mutex);
        const auto closed =
            ad->OnAdClosed.Subscribe([outcome, end, adClosed](const Ads::AdEventSource&, const Ads::EventArgs&) {
                if (!outcome->Finish()) {
                    return;
                }
                if (auto state = end("interstitialAd.OnAdClosed: Video was not flagged as displaying")) {
                    state->CallbackOnThreadSafe(adClosed);
                }
            });
        // Without this the display would never end when the SDK cannot show the advert.
        const auto failedToShow = ad->OnAdFailedToShow.Subscribe(
            [outcome, end, onFail](const Ads::AdEventSource&, const Ads::AdFailedToLoadEventArgs& args) {
                if (!outcome->Finish()) {
                    return;
                }
                Log::Warning("AdMob: the Interstitial advert failed to show: " + args.Message);
                if (auto state = end("interstitialAd.OnAdFailedToShow: Video was not flagged as displaying")) {
                    state->HandOverFailure(onFail, args.Message);
                }
            });
        outcome->AddRemoval(RemovalFrom(ad, &Ads::InterstitialAd::OnAdClosed, closed));
        outcome->AddRemoval(RemovalFrom(ad, &Ads::InterstitialAd::OnAdFailedToShow, failedToShow));
    }
    ad->Show();
}

void AdMobAdvertPlatform::State::DisplayRewardedAdvert(PlainCallback adFullyWatched, PlainCallback userCancelled,
                                                       ErrorCallback onFail, RewardCallback rewardGiven) {
    auto record = std::make_shared<RewardedDisplay>();
    record->AdFullyWatched = std::move(adFullyWatched);
    record->UserCancelled = std::move(userCancelled);
    record->OnFail = std::move(onFail);
    record->RewardGiven = std::move(rewardGiven);
    std::shared_ptr<RewardedDisplay> previous;
    {
        std::lock_guard lock(mutex);
        previous = std::exchange(rewardedDisplay, record);
    }
    // The one shared video shows one display at a time: handlers left by an earlier display must
    // not answer this one.
    if (previous) {
        previous->EndProcess();
    }

    std::weak_ptr<State> weak = shared_from_this();
    std::weak_ptr<RewardedDisplay> weakRecord = record;
    auto advance = [weak, weakRecord](const RewardedSdkEvent& event) {
        auto display = weakRecord.lock();
        auto state = weak.lock();
        if (display && state) {
            state->AdvanceRewarded(display, event);
        }
    };
    using Event = RewardedEvent;
    Ads::RewardedVideoAd& video = Ads::RewardedVideoAd::Instance();
    // In this order: rewarded, completed, failed to load, closed.
    record->Keep(video.OnAdRewarded.Subscribe([advance](const Ads::AdEventSource& sender, const Ads::Reward& reward) {
        advance({Event::Rewarded, sender, {}, {}, reward});
    }),
                 Event::Rewarded);
    record->Keep(video.OnAdCompleted.Subscribe([advance](const Ads::AdEventSource& sender, const Ads::EventArgs&) {
        advance({Event::Completed, sender, {}, {}, {}});
    }),
                 Event::Completed);
    record->Keep(video.OnAdFailedToLoad.Subscribe(
                     [advance](const Ads::AdEventSource& sender, const Ads::AdFailedToLoadEventArgs& args) {
                         advance({Event::FailedToLoad, sender, args.ToString(), args.Message, {}});
                     }),
                 Event::FailedToLoad);
    record->Keep(video.OnAdClosed.Subscribe([advance](const Ads::AdEventSource& sender, const Ads::EventArgs& args) {
        advance({Event::Closed, sender, args.ToString(), {}, {}});
    }),
                 Event::Closed);
    video.Show();
}

void AdMobAdvertPlatform::State::AdvanceRewarded(const std::shared_ptr<RewardedDisplay>& display,
                                                 const RewardedSdkEvent& event) {
    const RewardedStep step = Transition(display->Phase, event.Kind);
    display->Phase = step.Next;
    for (const RewardedEffect effect : step.Effects) {
        switch (effect) {
            case RewardedEffect::None: break;
            case RewardedEffect::KeepReward: display->Reward = event.Reward; break;
            case RewardedEffect::LogCompleted:
                Log::Info("rewardBasedVideoAd.OnAdCompleted: sender: " + event.Sender.ToString());
                break;
            case RewardedEffect::Cancel:
                Log::Info("rewardBasedVideoAd.OnAdClosed (before reward): sender: " +
                          Arguments(event.Sender, event.Arguments));
                LeaveDisplayed(AdType::VideoReward,
                               "rewardBasedVideoAd.OnAdClosed: Video was not flagged as displaying");
                HandOverRewarded(display, RewardedOutcome::Cancelled);
                break;
            case RewardedEffect::WatchedAtClose:
                Log::Info("rewardBasedVideoAd.OnAdClosed (after fully watched): sender: " +
                          Arguments(event.Sender, event.Arguments));
                LeaveDisplayed(AdType::VideoReward,
                               "rewardBasedVideoAd.OnAdClosed: Video was not flagged as displaying");
                HandOverRewarded(display, RewardedOutcome::Watched);
                break;
            case RewardedEffect::Reward: HandOverRewarded(display, RewardedOutcome::Reward); break;
            case RewardedEffect::Fail:
                // A failure while showing ends the display at once, so neither a later display nor
                // a later load meets its handlers or finds the video still flagged as displayed.
                Log::Info("rewardBasedVideoAd.OnAdFailedToLoad: sender: " + Arguments(event.Sender, event.Arguments));
                Log::Warning("AdMob: the VideoReward advert failed while showing: " + event.Message);
                LeaveDisplayed(AdType::VideoReward, nullptr);
                display->EndProcess();
                HandOverRewarded(display, RewardedOutcome::Failed);
                break;
        }
    }
}

void AdMobAdvertPlatform::State::HandOverRewarded(const std::shared_ptr<RewardedDisplay>& display,
                                                  RewardedOutcome outcome) {
    // The reward as it stands now: the SDK's thread may go on changing the record.
    CallbackOnThreadSafe([display, outcome, paid = display->Reward] {
        display->Deliver(outcome, paid);
        display->EndProcess();
    });
}

void AdMobAdvertPlatform::State::LeaveDisplayed(AdType type, const char* notFlagged) {
    std::lock_guard lock(mutex);
    if (adDisplayedMap.erase(type) == 0 && notFlagged) {
        Log::Error(notFlagged);
    }
}

void AdMobAdvertPlatform::HideAd(AdType adType, bool hidden) { state->HideAd(adType, hidden); }

void AdMobAdvertPlatform::State::HideAd(AdType adType, bool hidden) {
    Log::Info("HideAd: " + AdTypeName(adType) + ": " + (hidden ? "true" : "false"));
    std::lock_guard lock(mutex);
    if (!Has(adDisplayedMap, adType)) {
        throw InvalidOperationException("Not currently displaying an advert of type: " + AdTypeName(adType));
    }
    if (adType != AdType::Banner) {
        throw NotImplementedException("Hide/show not yet supported on ads of type: " + AdTypeName(adType));
    }
    if (hidden) {
        BannerViewLocked()->Hide();
        adHiddenMap.insert(AdType::Banner);
    } else {
        BannerViewLocked()->Show();
        adHiddenMap.erase(AdType::Banner);
    }
}

void AdMobAdvertPlatform::CloseAd(AdType adType) {
    Log::Info("CloseAd: " + AdTypeName(adType));
    std::shared_ptr<Ads::BannerView> banner;
    {
        std::lock_guard lock(state->mutex);
        if (!State::Has(state->adDisplayedMap, adType)) {
            throw InvalidOperationException("Not currently displaying an advert of type: " + AdTypeName(adType));
        }
        // Refused before the sets change: an advert still on screen stays flagged as displayed.
        if (adType != AdType::Banner) {
            throw NotImplementedException("Closing not supported on ads of type: " + AdTypeName(adType));
        }
        state->adDisplayedMap.erase(AdType::Banner);
        banner = std::move(state->cachedBannerView);
    }
    if (banner) {
        banner->Destroy();
    }
}

void AdMobAdvertPlatform::RequestAndDisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                                              ErrorCallback failed, RewardCallback rewardGiven, const OptionalText&) {
    if (adType == AdType::Banner) {
        throw InvalidOperationException(
            "Banner ads are loaded and displayed with RequestAd. Use HideAd(true/false) to hide and show them.");
    }
    std::weak_ptr<State> weak = state;
    auto display = [weak, adType, adFullyWatched, userCancelled, failed, rewardGiven] {
        auto state = weak.lock();
        if (!state) {
            return;
        }
        // A display refused after the load still answers the caller, through `failed`.
        try {
            state->DisplayAd(adType, adFullyWatched, userCancelled, failed, rewardGiven);
        } catch (const std::exception& error) {
            if (!failed) {
                throw;
            }
            failed(error.what());
        }
    };
    state->RequestAd(adType, std::move(display), failed);
}

}  // namespace Zelk::Adverts
