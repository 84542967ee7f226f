#pragma once

#include <string>
#include <vector>

#include "sdk/ads/Types.h"

namespace Sdk::Ads {

/// How the stand-in answers one load request.
struct LoadResponse {
    bool Succeeds = true;
    std::string FailureMessage = "No fill";
    double LatencySeconds = 0.5;
    /// The outcome event is raised this many times back to back, within one step of the SDK's
    /// thread (so within one frame of a lock-step run).
    int Burst = 1;
    std::string MediationAdapterClassName = "StandInAdapter";
};

/// One step of a display: the event it raises and how long after the previous step.
enum class DisplayEventKind {
    Opening,
    Started,
    Rewarded,        ///< Text is the reward type, Amount its amount
    Completed,
    Closed,          ///< ends the display
    FailedToLoad,    ///< Text is the message; ends the display (the rewarded video's failure)
    FailedToShow,    ///< Text is the message; ends the display (the interstitial's failure)
    AwaitUserClose,  ///< the display waits here until StandIn::UserClose
};
struct DisplayStep {
    DisplayStep() = default;
    DisplayStep(DisplayEventKind event, double delaySeconds = 0.0, std::string text = {}, double amount = 0.0)
        : Event(event), DelaySeconds(delaySeconds), Text(std::move(text)), Amount(amount) {}

    DisplayEventKind Event = DisplayEventKind::Closed;
    double DelaySeconds = 0.0;
    std::string Text;
    double Amount = 0.0;
};

/// What is on screen now, for a host that draws the stand-in's adverts.
struct DisplayState {
    bool Showing = false;
    AdFormat Format = AdFormat::RewardedVideo;
    std::string AdUnitId;
    /// The advert has played its steps and waits for the user to close it.
    bool AwaitingUserClose = false;
    /// Time until the display reaches its wait for the user (0 once there, or without one).
    double SecondsToEnd = 0.0;
};

/// The stand-in's controls for tests and headless runs: how each request is answered, the order
/// of display events, the call log and lock-step time. Thread-safe.
class StandIn {
public:
    /// Delay of the initialisation callback (default 0.1 s).
    static void SetInitializationLatency(double seconds);
    /// The answer for units without one of their own.
    static void SetDefaultResponse(LoadResponse response);
    /// The standing answer for one ad unit id.
    static void SetResponse(const std::string& adUnitId, LoadResponse response);
    /// An answer used once, by the next request of this unit, before its standing answer.
    static void QueueResponse(const std::string& adUnitId, LoadResponse response);

    /// The steps a display of this format plays (not used for banners).
    static void SetDisplayScript(AdFormat format, std::vector<DisplayStep> steps);
    /// Interstitial: opening, then the wait for the user, then closed. Rewarded video: opening,
    /// started, 5 s later rewarded ("Reward", 1) and completed, then the wait for the user.
    static std::vector<DisplayStep> DefaultDisplayScript(AdFormat format);
    /// The user closes the advert on screen: the steps still to come are dropped and closed is
    /// raised. Does nothing without a display.
    static void UserClose();
    static DisplayState CurrentDisplay();

    /// Every call into the SDK and every event it raised, in order, as texts such as
    /// "RewardedVideoAd.LoadAd(unit=u, testDevices=[a])" and "event RewardedVideoAd.OnAdLoaded".
    static std::vector<std::string> CallLog();
    static void ClearCallLog();

    /// In lock-step the SDK's time stands still and its thread runs only inside Advance, which
    /// moves the time on, lets the thread raise every event now due (also those due because of
    /// them) and returns once it has. Off by default: time is real time.
    static void SetLockStep(bool lockStep);
    static bool IsLockStep();
    /// Must not be called from the SDK's thread (it waits for that thread). Does nothing
    /// outside lock-step.
    static void Advance(double seconds);
    /// The SDK's clock in seconds.
    static double Now();
    static bool IsSdkThread();

    /// Stops the thread and goes back to a fresh SDK: defaults, empty log, real time, not
    /// initialised, the rewarded video without handlers (tests).
    static void Reset();
};

}  // namespace Sdk::Ads
