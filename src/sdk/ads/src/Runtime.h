#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sdk/ads/RewardedVideoAd.h"
#include "sdk/ads/StandIn.h"

namespace Sdk::Ads {

/// The SDK's one worker thread with its queue of timed tasks, the script, the call log and the
/// display on screen. Every event of the SDK is raised by a task of this queue.
class Runtime {
public:
    static Runtime& Get();
    ~Runtime();

    /// Runs `task` on the worker once `delaySeconds` of the SDK's clock have passed. Tasks due at
    /// the same time run in the order they were posted.
    void Post(double delaySeconds, std::function<void()> task);
    void Note(std::string entry);

    /// Picks the answer for the next load of this unit (a queued one first).
    LoadResponse TakeResponse(const std::string& adUnitId);
    /// Answers one load of this unit: `finish` runs on the worker after the answer's latency,
    /// with the answer and, for a success, what the network says served it.
    void PostLoad(const std::string& adUnitId,
                  std::function<void(const LoadResponse&, std::shared_ptr<const ResponseInfo>)> finish);

    /// Loads a banner or an interstitial, which load alike: notes the call as `kind`.LoadAd, does
    /// nothing while a load is under way or after Destroy, and raises the outcome (a burst of them
    /// when the script asks) on the worker, unless the ad was destroyed meanwhile.
    template <class Ad>
    static void LoadUnit(Ad& ad, const char* kind, const AdRequest& request);

    /// Starts a display: plays the script of `format` through `raise`, replacing any display.
    void StartDisplay(AdFormat format, std::string adUnitId, std::function<void(const DisplayStep&)> raise);
    /// Ends the display of this unit without further events (its ad was destroyed).
    void DropDisplay(const std::string& adUnitId, AdFormat format);
    void UserClose();
    DisplayState CurrentDisplay();

    void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    bool IsInitialized();

    // The controls of StandIn.
    void SetInitializationLatency(double seconds);
    void SetDefaultResponse(LoadResponse response);
    void SetResponse(const std::string& adUnitId, LoadResponse response);
    void QueueResponse(const std::string& adUnitId, LoadResponse response);
    void SetDisplayScript(AdFormat format, std::vector<DisplayStep> steps);
    std::vector<std::string> CallLog();
    void ClearCallLog();
    void SetLockStep(bool lockStep);
    bool IsLockStep();
    void Advance(double seconds);
    double Now();
    bool IsWorkerThread();
    void Shutdown();
    void Reset();

    RewardedVideoAd& Rewarded() { return rewarded; }

private:
    Runtime();
    using Clock = std::chrono::steady_clock;
    /// The clock counts whole nanoseconds, so delays add up exactly in lock-step.
    using Ticks = std::int64_t;
    using Key = std::pair<Ticks, std::uint64_t>;
    static Ticks ToTicks(double seconds);

    struct Display {
        std::uint64_t Generation = 0;
        AdFormat Format = AdFormat::RewardedVideo;
        std::string AdUnitId;
        std::vector<DisplayStep> Steps;
        std::function<void(const DisplayStep&)> Raise;
        bool Awaiting = false;
        Ticks WaitStartsAt = 0;
    };

    Ticks NowLocked() const;
    void EnsureWorkerLocked();
    void WakeWorkerLocked();
    void WorkerLoop(std::uint64_t generation);
    bool HasDueTaskLocked() const;
    void RunStep(std::uint64_t generation, std::size_t index);
    void ResetScriptLocked();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::thread worker;
    std::thread::id workerId;
    /// Each worker runs while its generation is current; Shutdown moves the generation on, so a
    /// worker stopped from inside its own task leaves by itself once that task returns.
    std::uint64_t generation = 0;
    bool workerAlive = false;
    /// Tasks under way (two only while a worker stopped from its own task finishes it).
    int running = 0;
    bool lockStep = false;
    bool advancing = false;
    Ticks virtualNow = 0;
    /// Where the Advance under way takes the clock; tasks run at their own due times up to it.
    Ticks advanceTarget = 0;
    Clock::time_point epoch = Clock::now();
    std::map<Key, std::function<void()>> queue;
    std::uint64_t sequence = 0;

    double initLatency = 0.1;
    bool initialized = false;
    LoadResponse defaultResponse;
    std::map<std::string, LoadResponse> responses;
    std::map<std::string, std::deque<LoadResponse>> queued;
    std::map<AdFormat, std::vector<DisplayStep>> scripts;
    std::optional<Display> display;
    std::uint64_t displayGeneration = 0;
    std::uint64_t responseCount = 0;
    std::vector<std::string> log;

    RewardedVideoAd rewarded;
};

template <class Ad>
void Runtime::LoadUnit(Ad& ad, const char* kind, const AdRequest& request) {
    Runtime& runtime = Get();
    runtime.Note(std::string(kind) + ".LoadAd(unit=" + ad.adUnitId + ", " + request.Describe() + ")");
    {
        std::lock_guard lock(ad.mutex);
        if (ad.destroyed || ad.loading) {
            return;
        }
        ad.loading = true;
    }
    std::weak_ptr<Ad> weak = ad.weak_from_this();
    const std::string name = kind;
    runtime.PostLoad(ad.adUnitId, [weak, name](const LoadResponse& response, std::shared_ptr<const ResponseInfo> info) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        {
            std::lock_guard lock(self->mutex);
            if (self->destroyed) {
                return;
            }
            self->loading = false;
            if (response.Succeeds) {
                self->loaded = true;
                self->response = std::move(info);
            }
        }
        for (int i = 0; i < (response.Burst > 1 ? response.Burst : 1); ++i) {
            if (response.Succeeds) {
                Get().Note("event " + name + ".OnAdLoaded");
                self->OnAdLoaded.Raise(*self, EventArgs{});
            } else {
                Get().Note("event " + name + ".OnAdFailedToLoad(" + response.FailureMessage + ")");
                self->OnAdFailedToLoad.Raise(*self, AdFailedToLoadEventArgs{response.FailureMessage});
            }
        }
    });
}

}  // namespace Sdk::Ads
