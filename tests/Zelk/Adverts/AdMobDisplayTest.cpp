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
    void DisplayVideo() {
        platform->DisplayAd(AdType::VideoReward, outcomes.Plain("watched"), outcomes.Plain("cancelled"),
                            outcomes.Error("failed"), outcomes.Reward("reward"), "tag");
    }
    /// Handlers still on the shared video.
    static std::size_t VideoHandlers() {
        auto& video = Sdk::Ads::RewardedVideoAd::Instance();
        return video.OnAdRewarded.Count() + video.OnAdCompleted.Count() + video.OnAdFailedToLoad.Count() +
               video.OnAdClosed.Count() + video.OnAdLoaded.Count();
    }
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

TEST_F(AdMobDisplays, EachOrderOfVideoEventsGivesItsOutcomes) {
    struct Case {
        const char* name;
        std::vector<DisplayStep> steps;
        Strings expected;
    };
    const DisplayStep rewarded{Kind::Rewarded, 1.0, "coins", 10.0};
    const DisplayStep completed{Kind::Completed, 1.0};
    const DisplayStep closed{Kind::Closed, 0.5};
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
        SCOPED_TRACE(c.name);
        StandIn::SetDisplayScript(AdFormat::RewardedVideo, c.steps);
        Load(AdType::VideoReward);
        outcomes.Clear();
        DisplayVideo();
        EXPECT_TRUE(platform->DisplayingAdOfType(AdType::VideoReward));
        EXPECT_FALSE(platform->HasAdOfType(AdType::VideoReward, std::nullopt));
        RunFor(4.0f);
        EXPECT_EQ(outcomes.Entries(), c.expected);
        // The display is over and left nothing behind on the shared video.
        EXPECT_FALSE(platform->DisplayingAdOfType(AdType::VideoReward));
        EXPECT_EQ(VideoHandlers(), 0u);

        // So the next display is answered as itself alone.
        StandIn::SetDisplayScript(AdFormat::RewardedVideo, {closed});
        Load(AdType::VideoReward);
        outcomes.Clear();
        DisplayVideo();
        RunFor(1.0f);
        EXPECT_EQ(outcomes.Entries(), Strings{"cancelled"});
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.All();
}

TEST_F(AdMobDisplays, AVideoWatchedToTheEndAndClosedByTheUserPaysAndCountsAsWatched) {
    Load(AdType::VideoReward);
    DisplayVideo();
    RunFor(5.5f);
    EXPECT_TRUE(outcomes.Entries().empty()) << "the outcomes wait for the close";
    EXPECT_TRUE(platform->DisplayingAdOfType(AdType::VideoReward));
    StandIn::UserClose();
    Frame();
    Frame();
    EXPECT_EQ(outcomes.Entries(), (Strings{"reward: Reward 1", "watched"}));
    EXPECT_FALSE(platform->DisplayingAdOfType(AdType::VideoReward));
    EXPECT_TRUE(log.Contains("rewardBasedVideoAd.OnAdCompleted: sender: RewardedVideoAd"));
    EXPECT_TRUE(log.Contains(
        "rewardBasedVideoAd.OnAdClosed (after fully watched): sender: RewardedVideoAd: Arguments: EventArgs"));
}

TEST_F(AdMobDisplays, AVideoClosedEarlyPaysNothing) {
    Load(AdType::VideoReward);
    DisplayVideo();
    RunFor(2.0f);
    StandIn::UserClose();
    RunFor(5.0f);
    EXPECT_EQ(outcomes.Entries(), Strings{"cancelled"});
    EXPECT_TRUE(log.Contains("rewardBasedVideoAd.OnAdClosed (before reward): sender: RewardedVideoAd"));
}

TEST_F(AdMobDisplays, AFailureWhileShowingEndsTheDisplaySoTheNextOneIsAccepted) {
    StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::FailedToLoad, 0.5, "Internal error"}});
    Load(AdType::VideoReward);
    DisplayVideo();
    RunFor(1.0f);
    EXPECT_EQ(outcomes.Entries(), Strings{"failed: rewardedBasedVideoAd failed to load"});
    EXPECT_FALSE(platform->DisplayingAdOfType(AdType::VideoReward));

    StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::Rewarded, 0.5, "gems", 2.0}, {Kind::Completed}, {Kind::Closed}});
    Load(AdType::VideoReward);
    outcomes.Clear();
    DisplayVideo();
    RunFor(1.0f);
    EXPECT_EQ(outcomes.Entries(), (Strings{"reward: gems 2", "watched"}));
}

TEST_F(AdMobDisplays, DisplayingWhatIsNotLoadedOrAlreadyShownIsRefusedWithoutLosingTheLoad) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] { DisplayVideo(); }),
              "Ad type of: VideoReward: has not been loaded");
    Load(AdType::VideoReward);
    DisplayVideo();  // the default video waits for the user at its end
    Load(AdType::VideoReward);
    ASSERT_TRUE(platform->HasAdOfType(AdType::VideoReward, std::nullopt));
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] { DisplayVideo(); }),
              "Ad of type: VideoReward: is already being displayed");
    EXPECT_TRUE(platform->HasAdOfType(AdType::VideoReward, std::nullopt)) << "the loaded video was dropped";
}

TEST_F(AdMobDisplays, DisplayingABannerShowsItAgainAndThenRefuses) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] {
                  platform->DisplayAd(AdType::Banner, nullptr, nullptr, nullptr, nullptr, std::nullopt);
              }),
              "Not currently displaying an advert of type: Banner");
    Load(AdType::Banner);
    platform->HideAd(AdType::Banner, true);
    EXPECT_TRUE(platform->HidingAdOfType(AdType::Banner));
    EXPECT_TRUE(log.Contains("HideAd: Banner: true"));
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] {
                  platform->DisplayAd(AdType::Banner, nullptr, nullptr, nullptr, nullptr, std::nullopt);
              }),
              "Ad type of: Banner: has not been loaded");
    EXPECT_FALSE(platform->HidingAdOfType(AdType::Banner));
    EXPECT_TRUE(log.Contains("HideAd: Banner: false"));
    EXPECT_EQ(CallsStartingWith("BannerView.Hide").size(), 1u);
    EXPECT_EQ(CallsStartingWith("BannerView.Show").size(), 1u);
}

TEST_F(AdMobDisplays, HidingIsForDisplayedBannersOnly) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] { platform->HideAd(AdType::Banner, true); }),
              "Not currently displaying an advert of type: Banner");
    Load(AdType::Interstitial);
    platform->DisplayAd(AdType::Interstitial, nullptr, nullptr, nullptr, nullptr, std::nullopt);
    EXPECT_EQ(ThrownBy<NotImplementedException>([&] { platform->HideAd(AdType::Interstitial, true); }),
              "Hide/show not yet supported on ads of type: Interstitial");
    EXPECT_FALSE(platform->HidingAdOfType(AdType::Interstitial));
}

TEST_F(AdMobDisplays, AnInterstitialClosedCountsAsWatchedAndIsMadeAfreshNextTime) {
    Load(AdType::Interstitial);
    platform->DisplayAd(AdType::Interstitial, outcomes.Plain("watched"), outcomes.Plain("cancelled"),
                        outcomes.Error("failed"), outcomes.Reward("reward"), std::nullopt);
    RunFor(1.0f);
    EXPECT_TRUE(platform->DisplayingAdOfType(AdType::Interstitial));
    EXPECT_EQ(ThrownBy<NotImplementedException>([&] { platform->CloseAd(AdType::Interstitial); }),
              "Closing not supported on ads of type: Interstitial");
    EXPECT_TRUE(platform->DisplayingAdOfType(AdType::Interstitial)) << "still on screen";
    StandIn::UserClose();
    Frame();
    Frame();
    EXPECT_EQ(outcomes.Entries(), Strings{"watched"});
    EXPECT_FALSE(platform->DisplayingAdOfType(AdType::Interstitial));
    EXPECT_EQ(CallsStartingWith("InterstitialAd.Destroy").size(), 1u);
    Load(AdType::Interstitial);
    EXPECT_EQ(CallsStartingWith("InterstitialAd.Create").size(), 2u);
    EXPECT_TRUE(platform->HasAdOfType(AdType::Interstitial, std::nullopt));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.All();
}

TEST_F(AdMobDisplays, ClosingABannerDestroysItsViewAndKeepsItHiddenFlag) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] { platform->CloseAd(AdType::Banner); }),
              "Not currently displaying an advert of type: Banner");
    Load(AdType::Banner);
    platform->HideAd(AdType::Banner, true);
    platform->CloseAd(AdType::Banner);
    EXPECT_TRUE(log.Contains("CloseAd: Banner"));
    EXPECT_FALSE(platform->DisplayingAdOfType(AdType::Banner));
    EXPECT_TRUE(platform->HidingAdOfType(AdType::Banner));
    EXPECT_EQ(CallsStartingWith("BannerView.Destroy").size(), 1u);
    Load(AdType::Banner);
    EXPECT_EQ(CallsStartingWith("BannerView.Create").size(), 2u);
    EXPECT_TRUE(platform->HidingAdOfType(AdType::Banner));
    platform->HideAd(AdType::Banner, false);
    EXPECT_FALSE(platform->HidingAdOfType(AdType::Banner));
}

TEST_F(AdMobDisplays, RequestAndDisplayLoadsThenShowsAndReportsEitherFailure) {
    EXPECT_EQ(ThrownBy<InvalidOperationException>([&] {
                  platform->RequestAndDisplayAd(AdType::Banner, nullptr, nullptr, nullptr, nullptr, std::nullopt);
              }),
              "Banner ads are loaded and displayed with RequestAd. Use HideAd(true/false) to hide and show them.");
    EXPECT_FALSE(platform->IsAdOfTypeRequested(AdType::Banner, std::nullopt));
    EXPECT_TRUE(CallsStartingWith("BannerView").empty());

    auto requestAndDisplay = [&] {
        platform->RequestAndDisplayAd(AdType::VideoReward, outcomes.Plain("watched"), outcomes.Plain("cancelled"),
                                      outcomes.Error("failed"), outcomes.Reward("reward"), std::nullopt);
    };
    StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::Completed, 1.0}, {Kind::Closed}});
    requestAndDisplay();
    RunFor(2.0f);
    EXPECT_EQ(outcomes.Entries(), Strings{"watched"});

    outcomes.Clear();
    LoadResponse failing;
    failing.Succeeds = false;
    failing.FailureMessage = "No fill";
    StandIn::QueueResponse("video", failing);
    requestAndDisplay();
    RunFor(1.0f);
    EXPECT_EQ(outcomes.Entries(), Strings{"failed: No fill"});

    // A display refused after the load still answers through `failed`.
    outcomes.Clear();
    StandIn::SetDisplayScript(AdFormat::RewardedVideo, StandIn::DefaultDisplayScript(AdFormat::RewardedVideo));
    Load(AdType::VideoReward);
    DisplayVideo();
    requestAndDisplay();
    RunFor(1.0f);
    EXPECT_EQ(outcomes.Entries(), Strings{"failed: Ad of type: VideoReward: is already being displayed"});
}

TEST_F(AdMobDisplays, AbsentDisplayCallbacksAreSkipped) {
    StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::Rewarded, 0.1, "coins", 1.0}, {Kind::Closed}});
    Load(AdType::VideoReward);
    platform->DisplayAd(AdType::VideoReward, nullptr, nullptr, nullptr, nullptr, std::nullopt);
    RunFor(1.0f);
    EXPECT_FALSE(platform->DisplayingAdOfType(AdType::VideoReward));
    EXPECT_EQ(VideoHandlers(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.All();
}

TEST_F(AdMobDisplays, AnInterstitialThatCannotShowEndsItsDisplayWithTheFailure) {
    StandIn::SetDisplayScript(AdFormat::Interstitial, {{Kind::FailedToShow, 0.1, "Activity gone"}});
    Load(AdType::Interstitial);
    platform->DisplayAd(AdType::Interstitial, outcomes.Plain("watched"), outcomes.Plain("cancelled"),
                        outcomes.Error("failed"), nullptr, std::nullopt);
    RunFor(0.5f);
    EXPECT_EQ(outcomes.Entries(), Strings{"failed: Activity gone"});
    EXPECT_FALSE(platform->DisplayingAdOfType(AdType::Interstitial));
    EXPECT_EQ(log.Count(LogLevel::Warning, "AdMob: the Interstitial advert failed to show: Activity gone"), 1u);
    Load(AdType::Interstitial);
    EXPECT_TRUE(platform->HasAdOfType(AdType::Interstitial, std::nullopt));
}

TEST_F(AdMobDisplays, RepeatedAndLateVideoEventsCountOnce) {
    // Raised straight on the shared video, in orders the stand-in's scripts cannot give.
    struct Case {
        const char* name;
        std::string events;  // R rewarded (amount counts up from 1), C completed, X closed
        Strings expected;
        std::size_t completedLines;
    };
    const std::vector<Case> cases = {
        {"a second reward is ignored", "RRCX", {"reward: coins 1", "watched"}, 1},
        {"a second completion is ignored", "CCX", {"watched"}, 1},
        {"a reward after the close that followed the end is paid at once", "CXR", {"watched", "reward: coins 1"}, 1},
        {"a close once all is handed over changes nothing", "RCXX", {"reward: coins 1", "watched"}, 1},
    };
    auto& video = Sdk::Ads::RewardedVideoAd::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn::SetDisplayScript(AdFormat::RewardedVideo, {{Kind::AwaitUserClose}});
        Load(AdType::VideoReward);
        outcomes.Clear();
        const std::size_t completedBefore = log.Count(LogLevel::Info, "rewardBasedVideoAd.OnAdCompleted");
        DisplayVideo();
        int amount = 1;
        for (const char event : c.events) {
            switch (event) {
                case 'R': video.OnAdRewarded.Raise(video, Sdk::Ads::Reward{"coins", double(amount++)}); break;
                case 'C': video.OnAdCompleted.Raise(video, Sdk::Ads::EventArgs{}); break;
                case 'X': video.OnAdClosed.Raise(video, Sdk::Ads::EventArgs{}); break;
            }
        }
        RunFor(0.1f);
        EXPECT_EQ(outcomes.Entries(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Info, "rewardBasedVideoAd.OnAdCompleted") - completedBefore, c.completedLines);
        EXPECT_FALSE(platform->DisplayingAdOfType(AdType::VideoReward));
        EXPECT_EQ(VideoHandlers(), 0u);
        StandIn::UserClose();
        RunFor(0.1f);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.All();
}
