#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/MobileAds.h"
#include "sdk/ads/RewardedVideoAd.h"
#include "sdk/ads/StandIn.h"

using namespace Sdk::Ads;
using Strings = std::vector<std::string>;

namespace {

/// Events as the handlers saw them, with whether each ran on the SDK's thread.
class Seen {
public:
    // IsSdkThread is asked on the calling thread, which is the one running the handler. An event
    // raised elsewhere is stored as "loaded (off the SDK thread)", which no longer equals
    // "loaded", so the exact comparisons in the tests check the thread as well as the order.
    void Add(std::string entry) {
        std::lock_guard lock(mutex);
        if (!StandIn::IsSdkThread()) {
            entry += " (off the SDK thread)";
        }
        entries.push_back(std::move(entry));
        changed.notify_all();
    }
    // Returns a copy made under the lock, so the caller can compare it while handlers go on
    // adding.
    std::vector<std::string> Entries() {
        std::lock_guard lock(mutex);
        return entries;
    }
    /// Waits (real time) until `count` entries are in; false after five seconds.
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        // The condition is tested before the first wait, so entries that arrived before this call
        // count and it returns at once. Add changes the list under the same mutex, so no wake-up
        // can slip between the test and the wait.
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return entries.size() >= count; });
    }

private:
    // Guards entries, and is the mutex that changed waits on.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> entries;
};

// Turns each event of the video into one line of text in seen. The handlers keep a reference to
// seen, so it must outlive every event the ad can still raise. Loading before calling this keeps
// "loaded" out of the list.
void Watch(RewardedVideoAd& ad, Seen& seen) {
    ad.OnAdLoaded.Subscribe([&](const AdEventSource&, const EventArgs&) { seen.Add("loaded"); });
    ad.OnAdFailedToLoad.Subscribe(
        [&](const AdEventSource&, const AdFailedToLoadEventArgs& args) { seen.Add("failed: " + args.Message); });
    ad.OnAdOpening.Subscribe([&](const AdEventSource&, const EventArgs&) { seen.Add("opening"); });
    ad.OnAdStarted.Subscribe([&](const AdEventSource&, const EventArgs&) { seen.Add("started"); });
    // The reward's own text goes into the entry, so type and amount are compared along with the
    // order.
    ad.OnAdRewarded.Subscribe([&](const AdEventSource&, const Reward& reward) { seen.Add("rewarded " + reward.ToString()); });
    ad.OnAdCompleted.Subscribe([&](const AdEventSource&, const EventArgs&) { seen.Add("completed"); });
    ad.OnAdClosed.Subscribe([&](const AdEventSource&, const EventArgs&) { seen.Add("closed"); });
}

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes first and the mode is set after it, so that a test does not depend on the
        // mode Reset leaves behind. Tests that reset between cases repeat the same pair.
        StandIn::Reset();
        StandIn::SetLockStep(true);
    }
    // Scripted answers and display scripts would otherwise outlive the test that set them and
    // change the next one.
    void TearDown() override { StandIn::Reset(); }

    static AdRequest Request() { return AdRequest::Builder().Build(); }
    // Leaves a loaded video ready to show. It advances by the latency of a default LoadResponse,
    // so it suits only units that are answered that quickly; a unit given a slower answer would
    // still be loading on return.
    static void LoadVideo(const std::string& unit = "video") {
        RewardedVideoAd::Instance().LoadAd(Request(), unit);
        StandIn::Advance(LoadResponse{}.LatencySeconds);
    }
};

}  // namespace

TEST_F(StandInTest, InitialisationCompletesOnTheSdkThreadAfterItsLatency) {
    StandIn::SetInitializationLatency(0.3);
    Seen seen;
    MobileAds::Initialize([&](const InitializationStatus& status) {
        seen.Add("complete with " + std::to_string(status.AdapterStates.size()) + " adapter");
    });
    // 0.2 of the 0.3 seconds have passed, so neither the callback nor IsInitialized may report
    // completion yet. The further 0.1 reaches the latency.
    StandIn::Advance(0.2);
    EXPECT_TRUE(seen.Entries().empty());
    EXPECT_FALSE(MobileAds::IsInitialized());
    StandIn::Advance(0.1);
    EXPECT_EQ(seen.Entries(), (std::vector<std::string>{"complete with 1 adapter"}));
    EXPECT_TRUE(MobileAds::IsInitialized());
}

// Runs each case from a fresh StandIn and sends one request per expected outcome, checking just
// before and just after the latency that the answer comes on time.
TEST_F(StandInTest, EachUnitIsAnsweredAsScriptedAfterItsLatency) {
    struct Case {
        const char* Name;
        std::string Unit;
        // Answers used up one per request before the unit's standing answer applies again.
        std::vector<LoadResponse> Queued;
        std::vector<std::string> Expected;  // one outcome per request
    };
    LoadResponse slowFailure;
    slowFailure.Succeeds = false;
    slowFailure.FailureMessage = "Network error";
    slowFailure.LatencySeconds = 2.0;
    StandIn::SetResponse("failing", slowFailure);
    LoadResponse quick;
    quick.LatencySeconds = 0.1;
    StandIn::SetResponse("quick", quick);
    const std::vector<Case> cases = {
        {"standing success", "quick", {}, {"loaded", "loaded"}},
        {"standing failure", "failing", {}, {"failed: Network error"}},
        {"queued answers come first, once", "quick", {slowFailure}, {"failed: Network error", "loaded"}},
        {"an empty unit id is refused", "", {}, {"failed: Invalid request: the ad unit id is empty"}},
        {"units without an answer get the default", "other", {}, {"loaded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts the case without the queued answers and subscriptions of the one before, whose
        // Seen is already gone. The standing answers therefore have to be set again below.
        StandIn::Reset();
        StandIn::SetLockStep(true);
        StandIn::SetResponse("failing", slowFailure);
        StandIn::SetResponse("quick", quick);
        for (const auto& response : c.Queued) {
            StandIn::QueueResponse(c.Unit, response);
        }
        Seen seen;
        Watch(RewardedVideoAd::Instance(), seen);
        std::vector<std::string> outcomes;
        for (std::size_t i = 0; i < c.Expected.size(); ++i) {
            // Picks the latency of the answer that request i will get. For "quick" with one queued
            // slowFailure, i = 0 gives 2.0 because the queue still holds an answer, and i = 1
            // gives 0.1 because it is used up. "other" and the empty unit take the default
            // latency, and "failing" takes 2.0.
            const double latency = c.Unit == "quick" && c.Queued.size() <= i ? 0.1
                                   : c.Unit == "other" || c.Unit.empty() ? LoadResponse{}.LatencySeconds
                                                                         : 2.0;
            // The previous request has been answered by now, which matters because a load still
            // under way would swallow this one.
            RewardedVideoAd::Instance().LoadAd(Request(), c.Unit);
            // Stops short of the latency: for 2.0 seconds this advances 1.8, and the second step
            // adds the remaining 0.2. Only the i answers of earlier requests may be in at this
            // point.
            StandIn::Advance(latency * 0.9);
            EXPECT_EQ(seen.Entries().size(), i) << "answered before its latency";
            // The extra 1e-9 makes up for rounding in the two products, so that their sum cannot
            // fall just short of the due time.
            StandIn::Advance(latency * 0.1 + 1e-9);
            ASSERT_EQ(seen.Entries().size(), i + 1);
        }
        EXPECT_EQ(seen.Entries(), c.Expected);
    }
}

// The second LoadAd comes before any Advance, while the first load still waits, and must add no
// second "loaded". Five seconds leave ample time for a second answer to show up if there were one.
TEST_F(StandInTest, ALoadUnderWayIsNotStartedAgain) {
    Seen seen;
    Watch(RewardedVideoAd::Instance(), seen);
    RewardedVideoAd::Instance().LoadAd(Request(), "video");
    RewardedVideoAd::Instance().LoadAd(Request(), "video");
    StandIn::Advance(5.0);
    EXPECT_EQ(seen.Entries(), (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(RewardedVideoAd::Instance().IsLoaded());
    EXPECT_EQ(RewardedVideoAd::Instance().MediationAdapterClassName(), "StandInAdapter");
}

// One LoadAd with Burst set to 6 has to raise "loaded" six times. The step of 1/60 second, about
// 0.0167, is longer than the 0.01 latency, so all six belong to this single Advance.
TEST_F(StandInTest, ABurstRaisesItsEventsWithinOneAdvance) {
    LoadResponse burst;
    burst.Burst = 6;
    burst.LatencySeconds = 0.01;
    StandIn::SetResponse("video", burst);
    Seen seen;
    Watch(RewardedVideoAd::Instance(), seen);
    RewardedVideoAd::Instance().LoadAd(Request(), "video");
    StandIn::Advance(1.0 / 60.0);
    EXPECT_EQ(seen.Entries(), std::vector<std::string>(6, "loaded"));
}

TEST_F(StandInTest, DisplayScriptsRaiseTheirEventsInOrder) {
    using K = DisplayEventKind;
    struct Case {
        const char* Name;
        // In a step, the third value is the reward type or the failure message, depending on the
        // kind, and the fourth is the reward amount. The expected strings below show how they come
        // back in the events.
        std::vector<DisplayStep> Steps;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {"watched, reward first",
         {{K::Opening}, {K::Rewarded, 1.0, "coins", 10.0}, {K::Completed}, {K::Closed, 0.5}},
         {"opening", "rewarded Reward(Type: coins, Amount: 10)", "completed", "closed"}},
        {"watched, completion first",
         {{K::Completed, 1.0}, {K::Rewarded, 0.0, "coins", 1.0}, {K::Closed}},
         {"completed", "rewarded Reward(Type: coins, Amount: 1)", "closed"}},
        {"closed at once", {{K::Closed}}, {"closed"}},
        {"failure ends the display", {{K::Opening}, {K::FailedToLoad, 0.0, "Internal error"}, {K::Closed}},
         {"opening", "failed: Internal error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StandIn::Reset();
        StandIn::SetLockStep(true);
        StandIn::SetDisplayScript(AdFormat::RewardedVideo, c.Steps);
        // Loads before the handlers are attached, so the expected lists start with the display's
        // own events.
        LoadVideo();
        Seen seen;
        Watch(RewardedVideoAd::Instance(), seen);
        RewardedVideoAd::Instance().Show();
        // Checked before any Advance: Show uses up the loaded video at once, not when its first
        // event is raised.
        EXPECT_FALSE(RewardedVideoAd::Instance().IsLoaded()) << "a shown video is used up";
        StandIn::Advance(10.0);
        EXPECT_EQ(seen.Entries(), c.Expected);
        // Also holds for the script that fails: its Closed step is never raised, yet the display
        // has ended.
        EXPECT_FALSE(StandIn::CurrentDisplay().Showing);
    }
}

// Follows the built-in script: a countdown of five seconds, then a wait that no amount of time
// ends. Only UserClose brings the "closed" event.
TEST_F(StandInTest, TheDefaultVideoCountsDownThenWaitsForTheUserToClose) {
    LoadVideo();
    Seen seen;
    Watch(RewardedVideoAd::Instance(), seen);
    RewardedVideoAd::Instance().Show();
    // Advancing by zero runs what is due now without moving the clock, so the video is on screen
    // with its full countdown left.
    StandIn::Advance(0.0);
    DisplayState state = StandIn::CurrentDisplay();
    EXPECT_TRUE(state.Showing);
    EXPECT_EQ(state.Format, AdFormat::RewardedVideo);
    EXPECT_EQ(state.AdUnitId, "video");
    EXPECT_FALSE(state.AwaitingUserClose);
    EXPECT_NEAR(state.SecondsToEnd, 5.0, 1e-6);
    StandIn::Advance(2.0);
    EXPECT_NEAR(StandIn::CurrentDisplay().SecondsToEnd, 3.0, 1e-6);
    StandIn::Advance(3.0);
    state = StandIn::CurrentDisplay();
    EXPECT_TRUE(state.AwaitingUserClose);
    // Compared exactly, unlike the running countdown above, which allows for rounding: once the
    // wait for the user begins the value is plain zero.
    EXPECT_EQ(state.SecondsToEnd, 0.0);
    // A long wait must add nothing: the list below still ends with "completed" and has no
    // "closed".
    StandIn::Advance(100.0);
    EXPECT_EQ(seen.Entries(), (std::vector<std::string>{"opening", "started", "rewarded Reward(Type: Reward, Amount: 1)",
                                                        "completed"}));
    StandIn::UserClose();
    // Gives the SDK its turn to raise the event that the close asked for; no time needs to pass.
    StandIn::Advance(0.0);
    EXPECT_EQ(seen.Entries().back(), "closed");
    EXPECT_FALSE(StandIn::CurrentDisplay().Showing);
}

// After one second only "opening" and "started" have been raised. The close then replaces the rest
// of the script, so ten more seconds bring neither the reward nor the completion.
TEST_F(StandInTest, ClosingEarlyDropsTheStepsStillToCome) {
    LoadVideo();
    Seen seen;
    Watch(RewardedVideoAd::Instance(), seen);
    RewardedVideoAd::Instance().Show();
    StandIn::Advance(1.0);
    StandIn::UserClose();
    StandIn::Advance(10.0);
    EXPECT_EQ(seen.Entries(), (std::vector<std::string>{"opening", "started", "closed"}));
    StandIn::UserClose();  // nothing on screen: nothing happens
    StandIn::Advance(1.0);
    EXPECT_EQ(seen.Entries().size(), 3u);
}

// The two formats report the same mistake through different events: the rewarded video through
// OnAdFailedToLoad, the interstitial through OnAdFailedToShow. Both answers come with the next
// Advance, even one of zero seconds.
TEST_F(StandInTest, ShowingWithoutALoadedAdvertFails) {
    Seen seen;
    Watch(RewardedVideoAd::Instance(), seen);
    RewardedVideoAd::Instance().Show();
    StandIn::Advance(0.0);
    EXPECT_EQ(seen.Entries(), (std::vector<std::string>{"failed: The rewarded video has not loaded"}));

    auto interstitial = InterstitialAd::Create("inter");
    std::string message;
    interstitial->OnAdFailedToShow.Subscribe(
        [&](const AdEventSource&, const AdFailedToLoadEventArgs& args) { message = args.Message; });
    interstitial->Show();
    StandIn::Advance(0.0);
    EXPECT_EQ(message, "The interstitial has not loaded");
}

// Takes one banner through its life. Visibility and position follow the calls at once, while
// loading needs an Advance.
TEST_F(StandInTest, ABannerShowsOnceLoadedAndHidesShowsMovesAndGoes) {
    auto banner = BannerView::Create("banner", AdSize::Banner(), AdPosition::Bottom);
    int loaded = 0;
    std::string sender;
    banner->OnAdLoaded.Subscribe([&](const AdEventSource& source, const EventArgs&) {
        ++loaded;
        sender = source.ToString();
    });
    // Hiding before the load is remembered: the loaded banner stays invisible until Show is
    // called.
    banner->Hide();
    banner->LoadAd(Request());
    // There is no response info until the load has been answered, so callers have to expect null.
    EXPECT_EQ(banner->GetResponseInfo(), nullptr);
    StandIn::Advance(1.0);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(sender, "BannerView(banner)");
    ASSERT_NE(banner->GetResponseInfo(), nullptr);
    EXPECT_EQ(banner->GetResponseInfo()->MediationAdapterClassName, "StandInAdapter");
    EXPECT_FALSE(banner->IsVisible()) << "hidden before it loaded";
    banner->Show();
    EXPECT_TRUE(banner->IsVisible());
    banner->SetPosition(AdPosition::TopLeft);
    EXPECT_EQ(banner->Position(), AdPosition::TopLeft);

    // Destroys the banner with a load still waiting. Its answer is dropped, so the count stays at
    // the 1 from the first load.
    banner->LoadAd(Request());
    banner->Destroy();
    StandIn::Advance(1.0);
    EXPECT_EQ(loaded, 1) << "a destroyed banner raises nothing more";
    EXPECT_FALSE(banner->IsVisible());
}

// Destroy takes the advert off the screen at once, without an Advance and without raising
// "closed". A UserClose after it finds nothing to close.
TEST_F(StandInTest, AnInterstitialDestroyedWhileShowingRaisesNothingMore) {
    auto interstitial = InterstitialAd::Create("inter");
    interstitial->LoadAd(Request());
    StandIn::Advance(1.0);
    ASSERT_TRUE(interstitial->IsLoaded());
    std::vector<std::string> events;
    std::mutex mutex;
    interstitial->OnAdOpening.Subscribe([&](const AdEventSource&, const EventArgs&) {
        std::lock_guard lock(mutex);
        events.push_back("opening");
    });
    interstitial->OnAdClosed.Subscribe([&](const AdEventSource&, const EventArgs&) {
        std::lock_guard lock(mutex);
        events.push_back("closed");
    });
    interstitial->Show();
    StandIn::Advance(0.0);
    EXPECT_TRUE(StandIn::CurrentDisplay().Showing);
    interstitial->Destroy();
    EXPECT_FALSE(StandIn::CurrentDisplay().Showing);
    StandIn::UserClose();
    StandIn::Advance(1.0);
    // The handlers write events under this mutex from the SDK's thread, so the read takes it too.
    std::lock_guard lock(mutex);
    EXPECT_EQ(events, (std::vector<std::string>{"opening"}));
}

// The log holds calls and raised events in one list, in the order they happened. A test device
// added twice is kept twice. The event line appears although nothing here subscribes to
// OnAdLoaded, and the calls to StandIn itself leave no line.
TEST_F(StandInTest, TheCallLogNamesCallsWithTheirTestDevicesAndEvents) {
    const AdRequest request = AdRequest::Builder().AddTestDevice("phone-1").AddTestDevice("phone-1").Build();
    EXPECT_EQ(request.TestDevices(), (std::vector<std::string>{"phone-1", "phone-1"}));
    RewardedVideoAd::Instance().LoadAd(request, "video");
    auto banner = BannerView::Create("banner", AdSize::Banner(), AdPosition::Top);
    banner->Hide();
    StandIn::Advance(1.0);
    EXPECT_EQ(StandIn::CallLog(), (std::vector<std::string>{
                                      "RewardedVideoAd.LoadAd(unit=video, testDevices=[phone-1, phone-1])",
                                      "BannerView.Create(unit=banner, size=320x50, position=Top)",
                                      "BannerView.Hide",
                                      "event RewardedVideoAd.OnAdLoaded",
                                  }));
    StandIn::ClearCallLog();
    EXPECT_TRUE(StandIn::CallLog().empty());
}

TEST_F(StandInTest, LockStepTimeStandsStillBetweenAdvances) {
    const double before = StandIn::Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Exact equality is right here: in lock-step the clock moves only through Advance, however
    // long the test really sleeps.
    EXPECT_EQ(StandIn::Now(), before);
    RewardedVideoAd::Instance().LoadAd(Request(), "video");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(RewardedVideoAd::Instance().IsLoaded()) << "the SDK ran outside Advance";
    StandIn::Advance(0.5);
    EXPECT_TRUE(RewardedVideoAd::Instance().IsLoaded());
}

TEST_F(StandInTest, LockStepStartsNoThreadBeforeATaskIsDueAndLeavingItRunsWhatWaits) {
    const auto threads = [] {
        // Linux lists one entry per thread of the process in this directory, so the distance
        // between the iterators is the number of threads.
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
    };
    // Taken after SetUp, so a thread that already exists counts on both sides of the comparison.
    const auto before = threads();
    Seen seen;
    Watch(RewardedVideoAd::Instance(), seen);
    RewardedVideoAd::Instance().LoadAd(Request(), "video");
    StandIn::Advance(0.001);  // sooner than the answer comes
    EXPECT_EQ(threads(), before) << "a short lock-step run (a start-up) pays for no thread";
    // Leaving lock-step must keep the waiting load and let it come due by the real clock. From
    // here on the test has to wait with WaitFor, since Advance no longer decides when events come.
    StandIn::SetLockStep(false);
    ASSERT_TRUE(seen.WaitFor(1)) << "the load waiting from lock-step is answered in real time";
    EXPECT_EQ(seen.Entries(), (std::vector<std::string>{"loaded"}));
}

// The handler runs on the SDK's thread, and a call to Advance from there must throw
// std::logic_error. It is caught inside the handler so that it does not leave it. Without an
// exception, error stays empty, the search finds nothing and the test fails.
TEST_F(StandInTest, AdvanceOnTheSdkThreadIsRefused) {
    std::string error;
    Seen seen;
    MobileAds::Initialize([&](const InitializationStatus&) {
        try {
            StandIn::Advance(1.0);
        } catch (const std::logic_error& e) {
            error = e.what();
        }
        seen.Add("done");
    });
    StandIn::Advance(1.0);
    EXPECT_NE(error.find("SDK's own thread"), std::string::npos) << error;
}

TEST_F(StandInTest, InRealTimeEventsArriveOnTheirOwn) {
    // Undoes the mode set by the fixture. "video" has no answer of its own, so the short default
    // response set below applies to it.
    StandIn::SetLockStep(false);
    LoadResponse quick;
    quick.LatencySeconds = 0.01;
    StandIn::SetDefaultResponse(quick);
    Seen seen;
    Watch(RewardedVideoAd::Instance(), seen);
    RewardedVideoAd::Instance().LoadAd(Request(), "video");
    ASSERT_TRUE(seen.WaitFor(1));
    EXPECT_EQ(seen.Entries(), (std::vector<std::string>{"loaded"}));
}

// Shutdown drops the load that waits, and five more seconds do not bring it back. A later
// Initialize works again, and its list holds only "initialised", so the old load is not revived
// either.
TEST_F(StandInTest, ShutdownDropsWaitingEventsAndTheThreadComesBackWhenNeeded) {
    Seen seen;
    Watch(RewardedVideoAd::Instance(), seen);
    RewardedVideoAd::Instance().LoadAd(Request(), "video");
    MobileAds::Shutdown();
    StandIn::Advance(5.0);
    EXPECT_TRUE(seen.Entries().empty());
    MobileAds::Initialize([&](const InitializationStatus&) { seen.Add("initialised"); });
    StandIn::Advance(5.0);
    EXPECT_EQ(seen.Entries(), (std::vector<std::string>{"initialised"}));
}

TEST_F(StandInTest, AHandlerMayShutTheSdkDown) {
    Seen seen;
    // The order inside the handler matters: Shutdown comes first, so Add already sees a thread
    // that no longer counts as the SDK's and marks the entry.
    MobileAds::Initialize([&](const InitializationStatus&) {
        MobileAds::Shutdown();
        seen.Add("shut down");
    });
    RewardedVideoAd::Instance().LoadAd(Request(), "video");
    StandIn::Advance(1.0);
    // Once shut down, the thread that ran the handler is the SDK's no longer.
    EXPECT_EQ(seen.Entries(), Strings{"shut down (off the SDK thread)"});
    EXPECT_FALSE(RewardedVideoAd::Instance().IsLoaded()) << "the waiting load was dropped";
    MobileAds::Initialize([&](const InitializationStatus&) { seen.Add("again"); });
    StandIn::Advance(1.0);
    // The second entry carries no mark, which shows that the new initialisation has an SDK thread
    // of its own.
    EXPECT_EQ(seen.Entries(), (Strings{"shut down (off the SDK thread)", "again"}));
}

// Three threads work on one shared banner, the single rewarded video and an interstitial each,
// while the worker raises events. How the calls interleave is left open, so only the minimum is
// checked: some event arrived and the banner still stands.
TEST_F(StandInTest, CallsFromSeveralThreadsMeetTheWorkerSafely) {
    StandIn::SetLockStep(false);
    LoadResponse quick;
    quick.LatencySeconds = 0.0;
    StandIn::SetDefaultResponse(quick);
    // Closes the interstitial by script, so nobody has to call UserClose for OnAdClosed to come.
    StandIn::SetDisplayScript(AdFormat::Interstitial, {{DisplayEventKind::Opening}, {DisplayEventKind::Closed}});
    auto banner = BannerView::Create("banner", AdSize::Banner(), AdPosition::Bottom);
    // Atomic because the handlers count on the SDK's thread while this one reads.
    std::atomic<int> events{0};
    banner->OnAdLoaded.Subscribe([&](const AdEventSource&, const EventArgs&) { ++events; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // t is copied because the loop changes it while the thread runs. The other captures are
        // references, which stay valid because the threads are joined before this function ends.
        threads.emplace_back([&, t] {
            auto interstitial = InterstitialAd::Create("inter-" + std::to_string(t));
            interstitial->OnAdClosed.Subscribe([&](const AdEventSource&, const EventArgs&) { ++events; });
            for (int i = 0; i < 50; ++i) {
                banner->LoadAd(Request());
                banner->Hide();
                banner->Show();
                interstitial->LoadAd(Request());
                // May come before the load is answered. Either outcome will do, since failures are
                // not counted.
                interstitial->Show();
                RewardedVideoAd::Instance().LoadAd(Request(), "video");
                (void)StandIn::CurrentDisplay();
                (void)RewardedVideoAd::Instance().MediationAdapterClassName();
            }
            interstitial->Destroy();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // In real time the worker may still be behind the callers.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the first event only, at most five seconds; the exact number depends on timing.
    while (events.load() == 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Drops the events still waiting, whose handlers refer to the local counter. It must leave the
    // banner undestroyed, as checked below.
    MobileAds::Shutdown();
    EXPECT_GT(events.load(), 0);
    EXPECT_FALSE(banner->IsDestroyed());
}
