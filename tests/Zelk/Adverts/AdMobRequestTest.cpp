/*
 * Checks how the AdMob platform requests adverts: the requested, loaded and displayed states, the
 * callbacks and the thread they run on, and what reaches the SDK for test devices, banner
 * positions and unit ids. A request marks its type as requested, the SDK's thread answers it and
 * updates the state, and the callback waits in the world's queue for the next step. Some tests
 * therefore advance the SDK and step the world separately, to look at the moment in between; the
 * others run whole frames for 0.6 s, enough for the 0.5 s a load takes.
 */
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
using Sdk::Ads::LoadResponse;
using Sdk::Ads::StandIn;
using Strings = std::vector<std::string>;

namespace {

class AdMobRequests : public ::testing::Test, public AdMobFixture {};

LoadResponse Failing(const std::string& message) {
    LoadResponse response;
    response.Succeeds = false;
    response.FailureMessage = message;
    return response;
}

}  // namespace

// The world is not stepped here, so a completion sent through its queue would be missing from the
// entries. The recorded mark shows that it ran directly on the SDK's thread, which an
// initialisation callback has to allow for.
TEST_F(AdMobRequests, InitialisationCompletesOnTheSdkThreadWithoutAHandOver) {
    EXPECT_FALSE(Platform->IsInitialized());
    EXPECT_TRUE(Platform->RequiresDummyAdInEditor());
    StandIn::Advance(0.1);
    EXPECT_TRUE(Platform->IsInitialized());
    EXPECT_EQ(Initialisation.Entries(), Strings{"initialised (off the main thread)"});
}

TEST_F(AdMobRequests, ALoadUpdatesTheStateAtOnceAndCallsBackOnTheMainThread) {
    struct Case {
        AdType Type;
        const char* InfoLog;  // the SDK-thread log of the load, or none
        bool Loaded;
        bool Displayed;
    };
    const std::vector<Case> cases = {
        {AdType::VideoReward, "rewardBasedVideoAd.OnAdLoaded: sender: RewardedVideoAd: Arguments: EventArgs", true,
         false},
        {AdType::Interstitial, nullptr, true, false},
        // A banner that loads is on screen at once.
        {AdType::Banner, "bannerView.OnAdLoaded: sender: BannerView(banner): Arguments: EventArgs", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AdTypeName(c.Type));
        Outcomes.Clear();
        Platform->RequestAd(c.Type, Outcomes.Plain("complete"), Outcomes.Error("failed"), "tag");
        EXPECT_TRUE(Log.Contains("RequestAd: " + AdTypeName(c.Type)));
        EXPECT_TRUE(Platform->IsAdOfTypeRequested(c.Type, std::nullopt));
        // Advances the SDK alone by the 0.5 s a load takes, so the state can be read after the
        // answer but before the world delivers the callback.
        StandIn::Advance(0.5);
        // The SDK's thread has updated the sets; the callback waits for the main thread.
        EXPECT_FALSE(Platform->IsAdOfTypeRequested(c.Type, std::nullopt));
        EXPECT_EQ(Platform->HasAdOfType(c.Type, std::nullopt), c.Loaded);
        EXPECT_EQ(Platform->DisplayingAdOfType(c.Type), c.Displayed);
        EXPECT_TRUE(Outcomes.Entries().empty());
        World.Step(1.0f / 60.0f);
        EXPECT_EQ(Outcomes.Entries(), Strings{"complete"});
        if (c.InfoLog) {
            EXPECT_EQ(Log.Count(LogLevel::Info, c.InfoLog), 1u) << Log.All();
        }
    }
    EXPECT_EQ(Log.Count(LogLevel::Error), 0u) << Log.All();
}

TEST_F(AdMobRequests, AFailedLoadHandsTheSdkMessageToTheMainThread) {
    for (AdType type : AllAdTypes) {
        SCOPED_TRACE(AdTypeName(type));
        Outcomes.Clear();
        // Answers are queued by ad unit id, so these names have to match the ids the fixture
        // passes to Initialize.
        StandIn::QueueResponse(type == AdType::Banner ? "banner" : type == AdType::Interstitial ? "interstitial" : "video",
                               Failing("No fill"));
        Platform->RequestAd(type, Outcomes.Plain("complete"), Outcomes.Error("failed"), std::nullopt);
        RunFor(0.6f);
        EXPECT_EQ(Outcomes.Entries(), Strings{"failed: No fill"});
        EXPECT_FALSE(Platform->IsAdOfTypeRequested(type, std::nullopt));
        EXPECT_FALSE(Platform->HasAdOfType(type, std::nullopt));
        EXPECT_FALSE(Platform->DisplayingAdOfType(type));
    }
    EXPECT_EQ(Log.Count(LogLevel::Info,
                        "rewardBasedVideoAd.OnAdFailedToLoad: sender: RewardedVideoAd: Arguments: No fill"),
              1u);
    // The article is part of the logged text, so it is spelled out for each type. The warning
    // comes for all three, while the info lines are checked for the video and the banner.
    for (const char* type : {"a Banner", "a VideoReward", "an Interstitial"}) {
        EXPECT_EQ(Log.Count(LogLevel::Warning, std::string("AdMob: ") + type + " advert failed to load: No fill"), 1u);
    }
    EXPECT_EQ(Log.Count(LogLevel::Info, "bannerView.OnAdFailedToLoad: sender: BannerView(banner): Arguments: "
                                        "AdFailedToLoadEventArgs(Message: No fill)"),
              1u);
}

// A second platform, set up without unit ids or callbacks. The empty video id comes back as a
// failed load through the error callback and not as an exception. The interstitial has nobody to
// tell, yet its request still has to be cleared.
TEST_F(AdMobRequests, AbsentCallbacksAndAnAbsentUnitIdAreHandled) {
    AdMobAdvertPlatform bare;
    bare.Initialize(nullptr, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    bare.RequestAd(AdType::VideoReward, nullptr, Outcomes.Error("failed"), std::nullopt);
    bare.RequestAd(AdType::Interstitial, nullptr, nullptr, std::nullopt);
    RunFor(0.6f);
    EXPECT_EQ(Outcomes.Entries(), Strings{"failed: Invalid request: the ad unit id is empty"});
    EXPECT_FALSE(bare.IsAdOfTypeRequested(AdType::Interstitial, std::nullopt));
}

// The first answer clears the request and marks the video as loaded. The second then finds no
// request open and a video already held, which gives one error line for each, but its callback
// runs all the same.
TEST_F(AdMobRequests, TwoVideoRequestsShareTheOneVideoAndBothHearOfItsLoad) {
    Platform->RequestAd(AdType::VideoReward, Outcomes.Plain("first"), nullptr, std::nullopt);
    Platform->RequestAd(AdType::VideoReward, Outcomes.Plain("second"), nullptr, std::nullopt);
    RunFor(0.6f);
    EXPECT_EQ(Outcomes.Entries(), (Strings{"first", "second"}));
    EXPECT_TRUE(Platform->HasAdOfType(AdType::VideoReward, std::nullopt));
    EXPECT_EQ(Log.Count(LogLevel::Error, "Unrequested video reward advert finished loading"), 1u);
    EXPECT_EQ(Log.Count(LogLevel::Error, "Video reward advert finished loading with one already in use"), 1u);
    EXPECT_EQ(Sdk::Ads::RewardedVideoAd::Instance().OnAdLoaded.Count(), 0u) << "handlers left behind";
}

// The numbered names reveal a swapped outcome as well as a lost one: the entries must come in the
// order of the requests, 0 to 5.
TEST_F(AdMobRequests, SixOutcomesWithinOneFrameAllReachTheMainThread) {
    for (int i = 0; i < 6; ++i) {
        Platform->RequestAd(AdType::VideoReward, Outcomes.Plain("complete " + std::to_string(i)), nullptr,
                            std::nullopt);
    }
    RunFor(0.5f);
    StandIn::Advance(0.1);  // every load answer within one step of the SDK
    World.Step(1.0f / 60.0f);
    EXPECT_EQ(Outcomes.Entries(),
              (Strings{"complete 0", "complete 1", "complete 2", "complete 3", "complete 4", "complete 5"}));
}

// One request is answered by a burst of six load events, and the repeats must neither call back
// again nor log an error, unlike two separate requests for the video.
TEST_F(AdMobRequests, ABurstOfLoadEventsAnswersARequestOnce) {
    LoadResponse burst;
    burst.Burst = 6;
    StandIn::SetResponse("interstitial", burst);
    Platform->RequestAd(AdType::Interstitial, Outcomes.Plain("complete"), Outcomes.Error("failed"), std::nullopt);
    RunFor(0.6f);
    EXPECT_EQ(Outcomes.Entries(), Strings{"complete"});
    EXPECT_EQ(Log.Count(LogLevel::Error), 0u) << Log.All();
}

// The device list is taken when a request is made: "phone-2" is added while the video is still
// loading, and that request carries "phone-1" alone. Duplicates are kept, so the banner request
// lists "phone-2" twice.
TEST_F(AdMobRequests, ATestDeviceAddedLateReachesOnlyLaterRequests) {
    Platform->AddTestDevice("phone-1");
    Platform->RequestAd(AdType::VideoReward, nullptr, nullptr, std::nullopt);
    Platform->AddTestDevice("phone-2");
    Platform->AddTestDevice("phone-2");
    RunFor(0.6f);
    Platform->RequestAd(AdType::Banner, nullptr, nullptr, std::nullopt);
    EXPECT_EQ(CallsStartingWith("RewardedVideoAd.LoadAd"),
              Strings{"RewardedVideoAd.LoadAd(unit=video, testDevices=[phone-1])"});
    EXPECT_EQ(CallsStartingWith("BannerView.LoadAd"),
              Strings{"BannerView.LoadAd(unit=banner, testDevices=[phone-1, phone-2, phone-2])"});
}

TEST_F(AdMobRequests, AnUnsupportedTypeIsRefusedBeforeItCountsAsRequested) {
    // A value outside the supported types, which the message gives as its number. The refusal has
    // to come before the type is marked, since no answer would arrive to clear it again.
    const auto unknown = static_cast<AdType>(5);
    try {
        Platform->RequestAd(unknown, Outcomes.Plain("complete"), nullptr, std::nullopt);
        FAIL() << "no exception";
    } catch (const NotImplementedException& error) {
        EXPECT_STREQ(error.what(), "Adverts of type: 5: are not yet supported");
    }
    EXPECT_FALSE(Platform->IsAdOfTypeRequested(unknown, std::nullopt));
}

TEST_F(AdMobRequests, TheBannerPositionTranslatesByNameAndMakesTheView) {
    EXPECT_EQ(Platform->BannerPosition(), BannerPosition::Bottom);
    // There is no view yet, so setting the position makes one, already at Top, and then sets Top
    // on it once more. In the loop below the view exists, and each change is a single SetPosition
    // call.
    Platform->SetBannerPosition(BannerPosition::Top);
    EXPECT_EQ(CallsStartingWith("BannerView."),
              (Strings{"BannerView.Create(unit=banner, size=320x50, position=Top)", "BannerView.SetPosition(Top)"}));
    const std::vector<std::pair<BannerPosition, std::string>> names = {
        {BannerPosition::Bottom, "Bottom"},         {BannerPosition::Top, "Top"},
        {BannerPosition::BottomLeft, "BottomLeft"}, {BannerPosition::BottomRight, "BottomRight"},
        {BannerPosition::TopLeft, "TopLeft"},       {BannerPosition::TopRight, "TopRight"},
        {BannerPosition::Center, "Center"}};
    for (const auto& [position, name] : names) {
        StandIn::ClearCallLog();
        Platform->SetBannerPosition(position);
        EXPECT_EQ(Platform->BannerPosition(), position);
        EXPECT_EQ(CallsStartingWith("BannerView."), Strings{"BannerView.SetPosition(" + name + ")"});
    }
}

// The position is kept by the platform and not by the view: closing the banner destroys the view
// set to TopRight, and the next request creates one there without a new SetBannerPosition. The
// call log is cleared first so that the second Create stands alone.
TEST_F(AdMobRequests, AFreshBannerViewTakesTheStoredPosition) {
    AdMobAdvertPlatform other;
    other.Initialize(nullptr, std::nullopt, std::nullopt, "other-banner", std::nullopt, std::nullopt);
    other.SetBannerPosition(BannerPosition::TopRight);
    other.RequestAd(AdType::Banner, nullptr, nullptr, std::nullopt);
    RunFor(0.6f);
    other.CloseAd(AdType::Banner);
    StandIn::ClearCallLog();
    other.RequestAd(AdType::Banner, nullptr, nullptr, std::nullopt);
    EXPECT_EQ(CallsStartingWith("BannerView.Create"),
              Strings{"BannerView.Create(unit=other-banner, size=320x50, position=TopRight)"});
}

TEST_F(AdMobRequests, TheProviderNameComesFromTheResponse) {
    // Before a load the types differ: the video has no name at all, the other two an empty one, so
    // callers have to handle both. An unknown type also gives the empty name.
    EXPECT_EQ(Platform->GetCurrentAdProviderName(AdType::VideoReward), std::nullopt);
    EXPECT_EQ(Platform->GetCurrentAdProviderName(AdType::Interstitial), "");
    EXPECT_EQ(Platform->GetCurrentAdProviderName(AdType::Banner), "");
    LoadResponse named;
    named.MediationAdapterClassName = "ExampleMediationAdapter";
    StandIn::SetDefaultResponse(named);
    for (AdType type : AllAdTypes) {
        Load(type);
        EXPECT_EQ(Platform->GetCurrentAdProviderName(type), "ExampleMediationAdapter") << AdTypeName(type);
    }
    EXPECT_EQ(Platform->GetCurrentAdProviderName(static_cast<AdType>(9)), "");
}

TEST_F(AdMobRequests, AnEventAfterThePlatformHasGoneChangesNothing) {
    Platform->RequestAd(AdType::VideoReward, Outcomes.Plain("complete"), nullptr, std::nullopt);
    // The platform goes while its load is still under way. The answer falls due at 0.5 s, within
    // the 0.6 s run below, and must not reach the callback of a platform that no longer exists.
    Platform.reset();
    RunFor(0.6f);
    EXPECT_TRUE(Outcomes.Entries().empty());
}
