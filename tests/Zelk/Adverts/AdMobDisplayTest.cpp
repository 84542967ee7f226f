#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zelk/Adverts/AdMobTestSupport.h"
#include "Zelk/Adverts/AdvertExceptions.h"
#include "sdk/ads/RewardedVideoAd.h"
#include "sdk/ads/StandIn.h"

using namespace Zelk::Adverts;
using AdvertTests::AdMobFixture;
using Engine::LogLevel;
using Sdk::Ads::AdFormat;
using Sdk::Ads::DisplayStep;
using Sdk::Ads::LoadResponse;
using Sdk::Ads::StandIn;
using Kind = Sdk::Ads::DisplayEventKind;
using Strings = std::vector<std::string>;

namespace {

class AdMobDisplays : public ::testing::Test, public AdMobFixture {
protected:
    // The callback names become the recorded entries: a failure is "failed: " and its message, a
    // reward of 10.0 coins is "reward: coins 10". DisplayAd throws when no video is loaded or one
    // is still showing, so a Load has to come first.
    void DisplayVideo() {
        Platform->DisplayAd(AdType::VideoReward, Outcomes.Plain("watched"), Outcomes.Plain("cancelled"),
                            Outcomes.Error("failed"), Outcomes.Reward("reward"), "tag");
    }
    /// Handlers still on the shared video.
    static std::size_t VideoHandlers() {
        // The instance outlives a display, so this sum has to be back at 0 once the display is
        // over.
        auto& video = Sdk::Ads::RewardedVideoAd::Instance();
        return video.OnAdRewarded.Count() + video.OnAdCompleted.Count() + video.OnAdFailedToLoad.Count() +
               video.OnAdClosed.Count() + video.OnAdLoaded.Count();
    }
    // Returns the message, so that one comparison checks both the exception's type and its text.
    // An exception that is not an E passes through and fails the test in GoogleTest; a call that
    // does not throw gives a text that matches none of the expected messages.
    template <class E>
    static std::string ThrownBy(const std::function<void()>& call) {
        try {
            call();
        } catch (const E& error) {
            return error.what();
        }
        return "(nothing thrown)";
    }
};

}  // namespace

// Each round plays one script to its end, then a second display that does nothing but close, to
// show that the first one no longer answers.
TEST_F(AdMobDisplays, EachOrderOfVideoEventsGivesItsOutcomes) {
    struct Case {
        const char* Name;
        std::vector<DisplayStep> Steps;
        Strings Expected;
    };
    const DisplayStep rewarded{Kind::Rewarded, 1.0, "coins", 10.0};
    const DisplayStep completed{Kind::Completed, 1.0};
    const DisplayStep closed{Kind::Closed, 0.5};
    // The order of the events decides the outcomes. After a completion they follow the events, as
    // the first two cases show. A close with no completion counts as cancelled even when a reward
    // came before it, and the reward is still paid, after the cancellation: rewarded then closed
    // gives "cancelled", "reward: coins 10".
    const std::vector<Case> cases = {
        {"rewarded, completed, closed", {{Kind::Opening}, {Kind::Started}, rewarded, completed, closed},
         {"reward: coins 10", "watched"}},
        {"completed, rewarded, closed", {completed, rewarded, closed}, {"watched", "reward: coins 10"}},
        {"completed, closed", {completed, closed}, {"watched"}},
        {"closed", {{Kind::Opening}, closed}, {"cancelled"}},
        {"rewarded, closed", {rewarded, closed}, {"cancelled", "reward: coins 10"}},
        {"failed to load", {{Kind::Opening}, {Kind::FailedToLoad, 1.0, "Internal error"}},
         {"failed: rewardedBasedVideoAd failed to load"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StandIn::SetDisplayScript(AdFormat::RewardedVideo, c.Steps);
        Load(AdType::VideoReward);
        // Load passes no callbacks of its own; what is dropped here is the "cancelled" from the
        // end of the round before.
        Outcomes.Clear();
        DisplayVideo();
        // Starting a display uses up the load at once: before a frame has run, the type counts as
        // displayed and no longer as loaded.
        EXPECT_TRUE(Platform->DisplayingAdOfType(AdType::VideoReward));
        EXPECT_FALSE(Platform->HasAdOfType(AdType::VideoReward, std::nullopt));
        // Even with its delays added up, the longest script takes 1.0 + 1.0 + 0.5 = 2.5 s, so 4 s
        // covers every case.
        RunFor(4.0f);
        EXPECT_EQ(Outcomes.Entries(), c.Expected);
        // The display is over and left nothing behind on the shared video.
        EXPECT_FALSE(Platform->DisplayingAdOfType(AdType::VideoReward));
        EXPECT_EQ(VideoHandlers(), 0u);

        // So the next display is answered as itself alone.
        StandIn::SetDisplayScript(AdFormat::RewardedVideo, {closed});
        Load(AdType::VideoReward);
        Outcomes.Clear();
        DisplayVideo();
        RunFor(1.0f);
        // Exactly one entry is expected: a handler surviving from the first display could answer
        // this close as well and add another.
        EXPECT_EQ(Outcomes.Entries(), Strings{"cancelled"});
    }
    EXPECT_EQ(Log.Count(LogLevel::Error), 0u) << Log.All();
}

TEST_F(AdMobDisplays, AVideoWatchedToTheEndAndClosedByTheUserPaysAndCountsAsWatched) {
    Load(AdType::VideoReward);
    DisplayVideo();
    // By 5.5 s the default video has been rewarded and completed, but it stays open until the user
    // closes it. The platform holds both outcomes back until then, so a caller must not expect
    // them while the video is still on screen.
    RunFor(5.5f);
    EXPECT_TRUE(Outcomes.Entries().empty()) << "the outcomes wait for the close";
    EXPECT_TRUE(Platform->DisplayingAdOfType(AdType::VideoReward));
    StandIn::UserClose();
    // Outcomes are posted to the world's queue and delivered by World.Step, so the close shows in
    // the entries only after frames have run.
    Frame();
    Frame();
    EXPECT_EQ(Outcomes.Entries(), (Strings{"reward: Reward 1", "watched"}));
    EXPECT_FALSE(Platform->DisplayingAdOfType(AdType::VideoReward));
    EXPECT_TRUE(Log.Contains("rewardBasedVideoAd.OnAdCompleted: sender: RewardedVideoAd"));
    EXPECT_TRUE(Log.Contains(
        "rewardBasedVideoAd.OnAdClosed (after fully watched): sender: RewardedVideoAd: Arguments: EventArgs"));
}

// At 2 s the default video has not yet paid its reward, which the "(before reward)" log line
// confirms. The 5 s after the close go past the point where the reward would have come, so a late
// one would be caught too.
TEST_F(AdMobDisplays, AVideoClosedEarlyPaysNothing) {
    Load(AdType::VideoReward);
    DisplayVideo();
    RunFor(2.0f);
    StandIn::UserClose();
    RunFor(5.0f);
    EXPECT_EQ(Outcomes.Entries(), Strings{"cancelled"});
    EXPECT_TRUE(Log.Contains("rewardBasedVideoAd.OnAdClosed (before reward): sender: RewardedVideoAd"));
}

// A failure has to clear the displaying state, because a second display of a type still marked as
// displayed is refused with an exception. The second half shows this by playing a whole rewarded
// video after the failed one.
TEST_F(AdMobDisplays, AFailureWhileShowingEndsTheDisplaySoTheNextOneIsAccepted) {
    StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::FailedToLoad, 0.5, "Internal error"}});
    Load(AdType::VideoReward);
    DisplayVideo();
    RunFor(1.0f);
    EXPECT_EQ(Outcomes.Entries(), Strings{"failed: rewardedBasedVideoAd failed to load"});
    EXPECT_FALSE(Platform->DisplayingAdOfType(AdType::VideoReward));

    StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::Rewarded, 0.5, "gems", 2.0}, {Kind::Completed}, {Kind::Closed}});
    Load(AdType::VideoReward);
    Outcomes.Clear();
    DisplayVideo();
    RunFor(1.0f);
    EXPECT_EQ(Outcomes.Entries(), (Strings{"reward: gems 2", "watched"}));
}

// The two refusals have different causes: first nothing is loaded, then a video is loaded while
// another is still showing. The second check has to come before the load is used up, otherwise the
// waiting video would be lost with the refused call.
TEST_F(AdMobDisplays, DisplayingWhatIsNotLoadedOrAlreadyShownIsRefusedWithoutLosingTheLoad) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] { DisplayVideo(); }),
              "Ad type of: VideoReward: has not been loaded");
    Load(AdType::VideoReward);
    DisplayVideo();  // the default video waits for the user at its end
    Load(AdType::VideoReward);
    ASSERT_TRUE(Platform->HasAdOfType(AdType::VideoReward, std::nullopt));
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] { DisplayVideo(); }),
              "Ad of type: VideoReward: is already being displayed");
    EXPECT_TRUE(Platform->HasAdOfType(AdType::VideoReward, std::nullopt)) << "the loaded video was dropped";
}

// A banner goes on screen when it loads, so it counts as displayed and not as loaded, and
// DisplayAd throws for it in both states tried here. With no banner showing it throws straight
// away. With a hidden one it first shows it again and then throws, so the exception does not mean
// that nothing happened.
TEST_F(AdMobDisplays, DisplayingABannerShowsItAgainAndThenRefuses) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] {
                  Platform->DisplayAd(AdType::Banner, nullptr, nullptr, nullptr, nullptr, std::nullopt);
              }),
              "Not currently displaying an advert of type: Banner");
    Load(AdType::Banner);
    Platform->HideAd(AdType::Banner, true);
    EXPECT_TRUE(Platform->HidingAdOfType(AdType::Banner));
    EXPECT_TRUE(Log.Contains("HideAd: Banner: true"));
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] {
                  Platform->DisplayAd(AdType::Banner, nullptr, nullptr, nullptr, nullptr, std::nullopt);
              }),
              "Ad type of: Banner: has not been loaded");
    EXPECT_FALSE(Platform->HidingAdOfType(AdType::Banner));
    EXPECT_TRUE(Log.Contains("HideAd: Banner: false"));
    // One Hide from HideAd(true) and one Show from the refused DisplayAd: the view was really
    // shown again, and not just its flag cleared.
    EXPECT_EQ(CallsStartingWith("BannerView.Hide").size(), 1u);
    EXPECT_EQ(CallsStartingWith("BannerView.Show").size(), 1u);
}

// The exception type tells the two cases apart: InvalidOperationException for a banner that is not
// on screen, NotImplementedException for an interstitial that is. The refused call must not leave
// the interstitial marked as hidden.
TEST_F(AdMobDisplays, HidingIsForDisplayedBannersOnly) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] { Platform->HideAd(AdType::Banner, true); }),
              "Not currently displaying an advert of type: Banner");
    Load(AdType::Interstitial);
    Platform->DisplayAd(AdType::Interstitial, nullptr, nullptr, nullptr, nullptr, std::nullopt);
    EXPECT_EQ(ThrownBy<NotImplementedException>([&] { Platform->HideAd(AdType::Interstitial, true); }),
              "Hide/show not yet supported on ads of type: Interstitial");
    EXPECT_FALSE(Platform->HidingAdOfType(AdType::Interstitial));
}

// An interstitial has no completion to wait for, so its close alone gives "watched", where a video
// closed without completing gives "cancelled". CloseAd refuses the type and leaves the display
// running; it takes the user's close to end it.
TEST_F(AdMobDisplays, AnInterstitialClosedCountsAsWatchedAndIsMadeAfreshNextTime) {
    Load(AdType::Interstitial);
    Platform->DisplayAd(AdType::Interstitial, Outcomes.Plain("watched"), Outcomes.Plain("cancelled"),
                        Outcomes.Error("failed"), Outcomes.Reward("reward"), std::nullopt);
    RunFor(1.0f);
    EXPECT_TRUE(Platform->DisplayingAdOfType(AdType::Interstitial));
    EXPECT_EQ(ThrownBy<NotImplementedException>([&] { Platform->CloseAd(AdType::Interstitial); }),
              "Closing not supported on ads of type: Interstitial");
    EXPECT_TRUE(Platform->DisplayingAdOfType(AdType::Interstitial)) << "still on screen";
    StandIn::UserClose();
    Frame();
    Frame();
    EXPECT_EQ(Outcomes.Entries(), Strings{"watched"});
    EXPECT_FALSE(Platform->DisplayingAdOfType(AdType::Interstitial));
    // The closed interstitial is destroyed and not kept for reuse, so the next load has to create
    // another: two Create calls in total, one for each Load.
    EXPECT_EQ(CallsStartingWith("InterstitialAd.Destroy").size(), 1u);
    Load(AdType::Interstitial);
    EXPECT_EQ(CallsStartingWith("InterstitialAd.Create").size(), 2u);
    EXPECT_TRUE(Platform->HasAdOfType(AdType::Interstitial, std::nullopt));
    EXPECT_EQ(Log.Count(LogLevel::Error), 0u) << Log.All();
}

// The hidden flag belongs to the type and not to the view. It survives CloseAd, which destroys the
// view, and the load that creates the second one, until HideAd(false) clears it.
TEST_F(AdMobDisplays, ClosingABannerDestroysItsViewAndKeepsItHiddenFlag) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] { Platform->CloseAd(AdType::Banner); }),
              "Not currently displaying an advert of type: Banner");
    Load(AdType::Banner);
    Platform->HideAd(AdType::Banner, true);
    Platform->CloseAd(AdType::Banner);
    EXPECT_TRUE(Log.Contains("CloseAd: Banner"));
    EXPECT_FALSE(Platform->DisplayingAdOfType(AdType::Banner));
    EXPECT_TRUE(Platform->HidingAdOfType(AdType::Banner));
    EXPECT_EQ(CallsStartingWith("BannerView.Destroy").size(), 1u);
    Load(AdType::Banner);
    EXPECT_EQ(CallsStartingWith("BannerView.Create").size(), 2u);
    EXPECT_TRUE(Platform->HidingAdOfType(AdType::Banner));
    Platform->HideAd(AdType::Banner, false);
    EXPECT_FALSE(Platform->HidingAdOfType(AdType::Banner));
}

// Runs through a refused type, a success, a failed load and a display refused after a good load. A
// banner throws at once, before it is marked as requested and before a view is made; for the
// video, both later failures arrive through the error callback.
TEST_F(AdMobDisplays, RequestAndDisplayLoadsThenShowsAndReportsEitherFailure) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] {
                  Platform->RequestAndDisplayAd(AdType::Banner, nullptr, nullptr, nullptr, nullptr, std::nullopt);
              }),
              "Banner ads are loaded and displayed with RequestAd. Use HideAd(true/false) to hide and show them.");
    EXPECT_FALSE(Platform->IsAdOfTypeRequested(AdType::Banner, std::nullopt));
    EXPECT_TRUE(CallsStartingWith("BannerView").empty());

    auto requestAndDisplay = [&] {
        Platform->RequestAndDisplayAd(AdType::VideoReward, Outcomes.Plain("watched"), Outcomes.Plain("cancelled"),
                                      Outcomes.Error("failed"), Outcomes.Reward("reward"), std::nullopt);
    };
    StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::Completed, 1.0}, {Kind::Closed}});
    requestAndDisplay();
    // The load takes 0.5 s and the completion comes 1.0 s into the display, about 1.5 s together,
    // so 2 s covers both. With no reward in the script, "watched" stands alone.
    RunFor(2.0f);
    EXPECT_EQ(Outcomes.Entries(), Strings{"watched"});

    Outcomes.Clear();
    LoadResponse failing;
    failing.Succeeds = false;
    failing.FailureMessage = "No fill";
    // The queued answer serves one load: the Load further down gets a normal one again.
    StandIn::QueueResponse("video", failing);
    requestAndDisplay();
    RunFor(1.0f);
    EXPECT_EQ(Outcomes.Entries(), Strings{"failed: No fill"});

    // A display refused after the load still answers through `failed`.
    Outcomes.Clear();
    // The default video stays open until the user closes it, so the first display is still on when
    // the second load is answered 0.5 s later. The refusal that DisplayAd throws to a direct
    // caller then reaches this one as a "failed" entry.
    StandIn::SetDisplayScript(AdFormat::RewardedVideo, StandIn::DefaultDisplayScript(AdFormat::RewardedVideo));
    Load(AdType::VideoReward);
    DisplayVideo();
    requestAndDisplay();
    RunFor(1.0f);
    EXPECT_EQ(Outcomes.Entries(), Strings{"failed: Ad of type: VideoReward: is already being displayed"});
}

// Rewarded then closed would call both the cancelled and the reward callback, so this script meets
// two absent ones. The display still has to finish its clean-up: state cleared, handlers removed,
// no error logged.
TEST_F(AdMobDisplays, AbsentDisplayCallbacksAreSkipped) {
    StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::Rewarded, 0.1, "coins", 1.0}, {Kind::Closed}});
    Load(AdType::VideoReward);
    Platform->DisplayAd(AdType::VideoReward, nullptr, nullptr, nullptr, nullptr, std::nullopt);
    RunFor(1.0f);
    EXPECT_FALSE(Platform->DisplayingAdOfType(AdType::VideoReward));
    EXPECT_EQ(VideoHandlers(), 0u);
    EXPECT_EQ(Log.Count(LogLevel::Error), 0u) << Log.All();
}

// The callback gets the SDK's bare message, while the log gets it with the advert type in front.
// The display ends as well, so the type can be loaded again.
TEST_F(AdMobDisplays, AnInterstitialThatCannotShowEndsItsDisplayWithTheFailure) {
    StandIn::SetDisplayScript(AdFormat::Interstitial, {{Kind::FailedToShow, 0.1, "Activity gone"}});
    Load(AdType::Interstitial);
    Platform->DisplayAd(AdType::Interstitial, Outcomes.Plain("watched"), Outcomes.Plain("cancelled"),
                        Outcomes.Error("failed"), nullptr, std::nullopt);
    RunFor(0.5f);
    EXPECT_EQ(Outcomes.Entries(), Strings{"failed: Activity gone"});
    EXPECT_FALSE(Platform->DisplayingAdOfType(AdType::Interstitial));
    EXPECT_EQ(Log.Count(LogLevel::Warning, "AdMob: the Interstitial advert failed to show: Activity gone"), 1u);
    Load(AdType::Interstitial);
    EXPECT_TRUE(Platform->HasAdOfType(AdType::Interstitial, std::nullopt));
}

TEST_F(AdMobDisplays, RepeatedAndLateVideoEventsCountOnce) {
    // Raised straight on the shared video, in orders the stand-in's scripts cannot give.
    struct Case {
        const char* Name;
        std::string Events;  // R rewarded (amount counts up from 1), C completed, X closed
        Strings Expected;
        std::size_t CompletedLines;
    };
    const std::vector<Case> cases = {
        {"a second reward is ignored", "RRCX", {"reward: coins 1", "watched"}, 1},
        {"a second completion is ignored", "CCX", {"watched"}, 1},
        {"a reward after the close that followed the end is paid at once", "CXR", {"watched", "reward: coins 1"}, 1},
        {"a close once all is handed over changes nothing", "RCXX", {"reward: coins 1", "watched"}, 1},
    };
    auto& video = Sdk::Ads::RewardedVideoAd::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::AwaitUserClose}});
        Load(AdType::VideoReward);
        Outcomes.Clear();
        // The log keeps growing over the cases, so each one compares the number of lines it added
        // and not the total.
        const std::size_t completedBefore = Log.Count(LogLevel::Info, "rewardBasedVideoAd.OnAdCompleted");
        DisplayVideo();
        int amount = 1;
        for (const char event : c.Events) {
            switch (event) {
                // The amount goes up with each reward, so the entry shows which one was paid: for
                // "RRCX" it must be "coins 1", where "coins 2" would mean that the second had
                // replaced the first.
                case 'R': video.OnAdRewarded.Raise(video, Sdk::Ads::Reward{"coins", double(amount++)}); break;
                case 'C': video.OnAdCompleted.Raise(video, Sdk::Ads::EventArgs{}); break;
                case 'X': video.OnAdClosed.Raise(video, Sdk::Ads::EventArgs{}); break;
            }
        }
        RunFor(0.1f);
        EXPECT_EQ(Outcomes.Entries(), c.Expected);
        EXPECT_EQ(Log.Count(LogLevel::Info, "rewardBasedVideoAd.OnAdCompleted") - completedBefore, c.CompletedLines);
        EXPECT_FALSE(Platform->DisplayingAdOfType(AdType::VideoReward));
        EXPECT_EQ(VideoHandlers(), 0u);
        StandIn::UserClose();
        RunFor(0.1f);
    }
    EXPECT_EQ(Log.Count(LogLevel::Error), 0u) << Log.All();
}
