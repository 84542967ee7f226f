// The advert controller over the AdMob platform and the stand-in SDK in lock-step with the frames:
// start-up in both orders, the auto-cache and its retries, displays and their events, dummy
// adverts, the provider name, and bad settings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Zelk/Adverts/AdvertController.h"
#include "Zelk/Adverts/DummyAd.h"
#include "Zelk/FrameworkTestSupport.h"
#include "Zelk/SceneLoader.h"
#include "common/TestSupport.h"
#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "sdk/ads/MobileAds.h"
#include "sdk/ads/StandIn.h"

namespace {

using Json = nlohmann::json;
using Zelk::Adverts::AdType;
using Zelk::Adverts::AdvertController;
using Sdk::Ads::StandIn;

// Seconds() turns time into frames with a literal 60, so the frame length here and that factor
// have to change together.
constexpr float Frame = 1.0f / 60.0f;
const std::string Content = MB_CONTENT_DIR;

/// The shipped settings, changed by `edit`, beside the shipped templates, in a folder of its own.
/// `settings` "" leaves the settings out; otherwise it replaces the file's text when it is not JSON.
class AdvertContent {
public:
    // `raw` decides which path runs. Absent means the shipped settings are used, passed through
    // `edit` if there is one; an empty string means no settings file is written; other text is
    // written as it stands, and `edit` is then ignored.
    explicit AdvertContent(const std::function<void(Json&)>& edit = nullptr, std::optional<std::string> raw = {}) {
        for (const char* file : {"Canvas(DummyAd).template.json", "Zelk/StandInAdScreen.template.json"}) {
            Dir.Write(file, TestSupport::ReadFile(std::filesystem::path(Content) / file));
        }
        if (raw) {
            if (!raw->empty()) {
                Dir.Write("Zelk/AdvertSettings.asset.json", *raw);
            }
        } else {
            Json settings = Json::parse(TestSupport::ReadFile(std::filesystem::path(Content) / "Zelk/AdvertSettings.asset.json"));
            if (edit) {
                // The edit sees only the "fields" object, so the rest of the shipped asset stays
                // as it was.
                edit(settings["fields"]);
            }
            Dir.Write("Zelk/AdvertSettings.asset.json", settings.dump());
        }
        // The root is shared by the whole process, and the settings are read during Start(), so a
        // test has to construct its AdvertContent before it calls Start().
        Engine::Resources::SetRoot(Dir.Path());
    }
    // The destructor body runs before Dir is destroyed, so the root stops pointing at the folder
    // before the folder goes.
    ~AdvertContent() { Engine::Resources::SetRoot({}); }
    TestSupport::TempDir Dir;
};

/// A fresh framework world with the stand-in SDK in lock-step and the controller started against
/// it; "Game" and "Other" are valid scenes.
class ControllerTest : public ::testing::Test {
protected:
    void Start(bool inEditor = false, double initialisationLatency = 0.1) {
        StandIn::Reset();
        StandIn::SetLockStep(true);
        StandIn::SetInitializationLatency(initialisationLatency);
        AdvertController::SetRunningInEditor(inEditor);
        framework = std::make_unique<FrameworkTests::FrameworkWorld>();
        AdvertController::ResetForTests();
    }
    void TearDown() override {
        AdvertController::SetRunningInEditor(false);
        framework.reset();
        AdvertController::ClearForTests();
        StandIn::Reset();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            framework->Frame(Frame);
        }
    }
    // Adding a half rounds to the nearest frame, so a product that lands just below a whole number
    // does not lose a frame: 0.1 s gives 6 frames and 5.5 s gives 330. It holds for non-negative
    // times only.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    int VideoLoadsRequested() const {
        int count = 0;
        for (const auto& call : StandIn::CallLog()) {
            // rfind with position 0 can match only at the start of the text, so this is a prefix
            // test and a call that merely mentions the name further on is not counted.
            count += call.rfind("RewardedVideoAd.LoadAd", 0) == 0 ? 1 : 0;
        }
        return count;
    }
    // Collects load calls of every advert class in call order, cut at the bracket so that
    // comparisons do not depend on the arguments. The log runs from the last reset or clear, so an
    // exact comparison also proves that no other type was loaded.
    std::vector<std::string> LoadCalls() const {
        std::vector<std::string> calls;
        for (const auto& call : StandIn::CallLog()) {
            if (call.find(".LoadAd(") != std::string::npos) {
                calls.push_back(call.substr(0, call.find('(')));
            }
        }
        return calls;
    }

    TestSupport::LogCapture log;
    std::unique_ptr<FrameworkTests::FrameworkWorld> framework;
};

TEST_F(ControllerTest, InitialisedBeforeTheFirstSceneTheAutoCacheStartsATenthOfASecondAfterIt) {
    AdvertContent content;
    Start();
    // Thirty frames are well past the 0.1 s initialisation latency, so the controller is ready
    // while no scene has been loaded yet.
    Seconds(0.5f);
    ASSERT_TRUE(AdvertController::IsInitialized());
    EXPECT_EQ(VideoLoadsRequested(), 0) << "nothing is requested before a valid scene";

    framework->World->LoadScene("Game");
    EXPECT_EQ(framework->CountObjects("Advert_Start_Auto_Cache_Delay_Timer"), 1);
    // Five frames are about 0.083 s, short of the 0.1 s delay, and two more make about 0.117 s,
    // past it. The sixth frame falls on the limit itself, where float rounding could decide either
    // way, so nothing is checked there.
    Frames(5);
    EXPECT_FALSE(AdvertController::IsAdOfTypeRequested(AdType::VideoReward));
    Frames(2);
    EXPECT_TRUE(AdvertController::IsAdOfTypeRequested(AdType::VideoReward));
    Seconds(1.0f);
    EXPECT_EQ(AdvertController::LoadedTypes(), std::vector<AdType>{AdType::VideoReward});
    EXPECT_EQ(LoadCalls(), std::vector<std::string>{"RewardedVideoAd.LoadAd"}) << "only the default auto-cached type";
}

TEST_F(ControllerTest, TheSceneFirstTheAutoCacheStartsAtOnceWhenInitialisationCompletesOnTheMainThread) {
    AdvertContent content;
    Start(false, 1.0);
    framework->World->LoadScene("Game");
    std::vector<bool> requestedWhenComplete;
    const auto mainThread = std::this_thread::get_id();
    bool onMainThread = false;
    // The listener samples the request state from inside the action, which is the only way to see
    // whether the refresh ran before or after the listeners. Collecting the samples in a vector
    // also shows that the action was raised exactly once.
    AdvertController::InitializeCompleteAction.Add([&] {
        onMainThread = std::this_thread::get_id() == mainThread;
        requestedWhenComplete.push_back(AdvertController::IsAdOfTypeRequested(AdType::VideoReward));
    });
    // With a latency of 1.0 s, 54 frames end before completion and the next 12 bring the total to
    // 66 frames, or 1.1 s, just after it.
    Seconds(0.9f);
    EXPECT_TRUE(requestedWhenComplete.empty());
    Seconds(0.2f);
    EXPECT_EQ(requestedWhenComplete, std::vector<bool>{true}) << "the refresh runs before the list, without delay";
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(framework->CountObjects("Advert_Start_Auto_Cache_Delay_Timer"), 0);
}

TEST_F(ControllerTest, AFullyWatchedVideoRaisesStartThenTheCallerThenCompleteThenRequestsAgain) {
    AdvertContent content;
    Start();
    framework->World->LoadScene("Game");
    Seconds(1.0f);
    ASSERT_TRUE(AdvertController::HasAdOfType(AdType::VideoReward));
    std::vector<std::string> order;
    AdvertController::AdDisplayStartAction.Add([&](const AdvertController::AdDisplayInfo& info) {
        order.push_back("start " + info.AdProvider + " " + info.PlacementTag.value_or("-"));
    });
    AdvertController::AdDisplayCompleteAction.Add([&](const AdvertController::AdDisplayInfo&) {
        order.push_back("complete event");
        // Recorded while the complete event is being raised: the shown advert is already used up
        // but its replacement is not yet requested, so "not requested" is expected here and the
        // last check of the test expects the opposite.
        order.push_back(AdvertController::IsAdOfTypeRequested(AdType::VideoReward) ? "requested" : "not requested");
    });
    AdvertController::AdDisplayCancelledByUserAction.Add([&](const auto&) { order.push_back("cancel event"); });
    AdvertController::DisplayAd(
        AdType::VideoReward, [&] { order.push_back("watched"); }, [&] { order.push_back("cancelled"); },
        [&](const std::string& message) { order.push_back("error " + message); },
        [&](const std::string& type, double amount) { order.push_back("reward " + type + " " + std::to_string(int(amount))); },
        std::string("offer"));
    // No frame has run since DisplayAd, so the start event must be raised inside that call.
    ASSERT_EQ(order, std::vector<std::string>{"start StandInAdapter offer"});
    // The video has to play long enough to count as watched before the user closes it; the six
    // frames after the close deliver the callbacks.
    Seconds(5.5f);
    StandIn::UserClose();
    Seconds(0.1f);
    // Reward and completion are handed over apart; the completion's events follow it.
    ASSERT_EQ(order.size(), 5u) << ::testing::PrintToString(order);
    const std::set<std::string> outcomes(order.begin() + 1, order.end());
    EXPECT_EQ(outcomes, (std::set<std::string>{"reward Reward 1", "watched", "complete event", "not requested"}));
    EXPECT_LT(std::find(order.begin(), order.end(), "watched"), std::find(order.begin(), order.end(), "complete event"));
    EXPECT_TRUE(AdvertController::IsAdOfTypeRequested(AdType::VideoReward)) << "the end step refreshes";
}

TEST_F(ControllerTest, ADisplayWithNothingLoadedOnlyTellsItsErrorCallback) {
    AdvertContent content;
    Start();
    int starts = 0;
    AdvertController::AdDisplayStartAction.Add([&](const auto&) { ++starts; });
    std::vector<std::string> errors;
    AdvertController::DisplayAd(AdType::Interstitial, nullptr, nullptr,
                                [&](const std::string& message) { errors.push_back(message); }, nullptr);
    // With no callbacks at all the call must still return quietly; the single entry in `errors`
    // comes from the display before it.
    AdvertController::DisplayAd(AdType::VideoReward, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"No ad cached: Interstitial"});
    EXPECT_EQ(starts, 0);
}

TEST_F(ControllerTest, TheProviderNameIsCutToThirtyTwoUtf16UnitsAndNeverInsideACharacter) {
    struct Case {
        std::string Adapter;
        std::string Expected;
    };
    const std::string forty(40, 'a');
    const std::string emoji = "\xF0\x9F\x8E\xAC";  // two UTF-16 units
    // The limit counts UTF-16 units, not bytes. Thirty-one 'c' plus the emoji make 33 units, and a
    // cut at 32 would split its pair, so the whole emoji goes and 31 remain. Thirty 'd' plus the
    // emoji make exactly 32, so only the "e" is dropped. The two-byte "\xC3\xA9" is one unit, so
    // 31 'f' fit after it.
    for (const Case& c : {Case{forty, forty.substr(0, 32)}, Case{std::string(32, 'b'), std::string(32, 'b')},
                          Case{"", ""}, Case{std::string(31, 'c') + emoji, std::string(31, 'c')},
                          Case{std::string(30, 'd') + emoji + "e", std::string(30, 'd') + emoji},
                          Case{"\xC3\xA9" + std::string(33, 'f'), "\xC3\xA9" + std::string(31, 'f')}}) {
        SCOPED_TRACE(c.Adapter);
        AdvertContent content;
        Sdk::Ads::LoadResponse response;
        response.MediationAdapterClassName = c.Adapter;
        Start();
        StandIn::SetResponse("mb-test-rewarded", response);
        framework->World->LoadScene("Game");
        Seconds(1.0f);
        ASSERT_TRUE(AdvertController::HasAdOfType(AdType::VideoReward));
        EXPECT_EQ(AdvertController::GetCurrentAdProviderName(AdType::VideoReward), c.Expected);
        TearDown();
    }
}

TEST_F(ControllerTest, DummyRequestsThatAreMadeToFailRetryEveryTenSecondsAcrossSceneLoads) {
    AdvertContent content([](Json& fields) { fields["editorFailRequestDummyAds"] = true; });
    Start(true);
    framework->World->LoadScene("Game");
    std::set<std::int64_t> retryTimers;
    // Runs 2160 frames, or 36 s. The fourth failure at 30.1 s starts a timer that would end at
    // 40.1 s, after the loop, so exactly four timers are seen.
    for (int frame = 0; frame < 36 * 60; ++frame) {
        // At 15 s the second timer, started at 10.1 s, is halfway through its wait. It has to live
        // in the kept scene to survive this load.
        if (frame == 15 * 60) {
            framework->World->LoadScene("Other");
        }
        framework->Frame(Frame);
        for (Engine::SceneObject* root : framework->World->KeptScene().RootObjects()) {
            if (root->Name() == "Timer 10s" && !root->IsPendingDestroy()) {
                // One timer is met on many frames; the set of instance ids counts it once, and
                // timers already marked for destruction are passed over.
                retryTimers.insert(root->InstanceId());
            }
        }
    }
    // Requests at 0.1 s, then 10 s after each failure: 10.1, 20.1 and 30.1 s.
    EXPECT_EQ(retryTimers.size(), 4u);
    EXPECT_FALSE(AdvertController::HasAdOfType(AdType::VideoReward));
    EXPECT_TRUE(LoadCalls().empty()) << "dummy requests never reach the platform";
}

TEST_F(ControllerTest, AFailedRequestOfGameCodeGetsTheMessageAndSchedulesNoRetry) {
    AdvertContent content([](Json& fields) { fields["editorFailRequestDummyAds"] = true; });
    Start(true);
    std::vector<std::string> failures;
    AdvertController::RequestAd(AdType::Interstitial, nullptr, [&](const std::string& message) { failures.push_back(message); });
    // No scene is loaded, so the auto-cache cannot add a timer of its own. Eleven seconds outlast
    // one retry wait, and a retry that failed again would have left its next timer running.
    Seconds(11.0f);
    EXPECT_EQ(failures, std::vector<std::string>{"Forced Dummy Ad Fail"});
    EXPECT_EQ(framework->CountObjects("Timer 10s"), 0);
}

TEST_F(ControllerTest, InDummyModeOneRequestLoadsEveryTypeAndOneDisplayUsesThemAllUp) {
    AdvertContent content;
    Start(true);
    bool loaded = false;
    AdvertController::RequestAd(AdType::Banner, [&] { loaded = true; }, nullptr);
    // Checked without running a frame: a dummy request succeeds inside the call.
    EXPECT_TRUE(loaded);
    for (AdType type : Zelk::Adverts::AllAdTypes) {
        EXPECT_TRUE(AdvertController::HasAdOfType(type));
    }
    struct Case {
        const char* Button;
        std::vector<std::string> Expected;
    };
    for (const Case& c : {Case{"OnCompletePressed", {"watched", "complete event"}},
                          Case{"OnCloseEarlyPressed", {"cancelled", "cancel event"}},
                          Case{"OnFailedPressed", {"error Dummy Ad Failed", "failed event"}}}) {
        SCOPED_TRACE(c.Button);
        // The display before this one cleared every type, so each pass has to load again; asking
        // for one type is enough.
        AdvertController::RequestAd(AdType::Interstitial, nullptr, nullptr);
        std::vector<std::string> seen;
        AdvertController::AdDisplayCompleteAction.Add([&](const auto&) { seen.push_back("complete event"); });
        AdvertController::AdDisplayCancelledByUserAction.Add([&](const auto&) { seen.push_back("cancel event"); });
        AdvertController::AdDisplayFailedAction.Add([&](const auto&) { seen.push_back("failed event"); });
        AdvertController::DisplayAd(
            AdType::Interstitial, [&] { seen.push_back("watched"); }, [&] { seen.push_back("cancelled"); },
            [&](const std::string& message) { seen.push_back("error " + message); }, nullptr);
        for (AdType type : Zelk::Adverts::AllAdTypes) {
            EXPECT_FALSE(AdvertController::HasAdOfType(type)) << "cleared as soon as the dummy shows";
        }
        ASSERT_EQ(framework->CountObjects("Canvas(DummyAd)"), 1);
        Zelk::Adverts::DummyAd* dummy = nullptr;
        for (Engine::SceneObject* root : framework->World->ActiveScene().RootObjects()) {
            if (root->Name() == "Canvas(DummyAd)") {
                dummy = root->GetComponent<Zelk::Adverts::DummyAd>();
            }
        }
        ASSERT_NE(dummy, nullptr);
        // Pressing the button is imitated by looking up the operation by the name the template
        // binds, so renaming it on one side only fails here.
        const auto* operation = dummy->Class()->FindOperation(c.Button);
        ASSERT_NE(operation, nullptr) << "bound in the template by name";
        operation->Invoke(*dummy, nullptr);
        Frames(1);
        EXPECT_EQ(seen, c.Expected);
        EXPECT_EQ(framework->CountObjects("Canvas(DummyAd)"), 0);
        // The listeners hold references to this pass's `seen`, so they have to go before it leaves
        // scope; otherwise the next pass would also call them on a dead vector.
        AdvertController::AdDisplayCompleteAction.Clear();
        AdvertController::AdDisplayCancelledByUserAction.Clear();
        AdvertController::AdDisplayFailedAction.Clear();
    }
    EXPECT_TRUE(LoadCalls().empty());
}

TEST_F(ControllerTest, BadSettingsLeaveTheAdvertsOffWithAClearMessageAndTheGameGoesOn) {
    struct Case {
        const char* Name;
        std::optional<std::string> Raw;
        std::function<void(Json&)> Edit;
        Engine::LogLevel Level;
        std::string Message;
        // Tells whether the platform is still created. Unreadable or missing settings leave it
        // null, while a gap in a single id only brings a warning.
        bool Platform;
    };
    // The malformed case is valid JSON with an unknown type name, "Video", whereas the next one
    // does not parse at all. The index in appId.advertIds[1] is the position of the Linux entry in
    // the shipped list.
    const std::vector<Case> cases{
        {"malformed", std::string("{\"kind\": \"AdvertSettings\", \"fields\": {\"autoCacheTypes\": [\"Video\"]}}"),
         nullptr, Engine::LogLevel::Error, "the advert settings 'Zelk/AdvertSettings' cannot be read, so adverts are off",
         false},
        {"not JSON", std::string("{ nope"), nullptr, Engine::LogLevel::Error,
         "the advert settings 'Zelk/AdvertSettings' cannot be read", false},
        {"missing", std::string(), nullptr, Engine::LogLevel::Warning, "no advert settings were found at 'Zelk/AdvertSettings'",
         false},
        {"no entry for the platform", std::nullopt,
         [](Json& fields) { fields["rewardedId"]["advertIds"] = Json::array(); }, Engine::LogLevel::Warning,
         "rewardedId has no entry for the platform 'Linux'; VideoReward adverts cannot load", true},
        {"an empty test id", std::nullopt,
         [](Json& fields) { fields["appId"]["advertIds"][1]["testId"] = ""; }, Engine::LogLevel::Warning,
         "appId.advertIds[1] for the platform 'Linux' uses its test id (testId), which is empty", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AdvertContent content(c.Edit, c.Raw);
        // Capturing starts before Start() because the settings messages are logged during it.
        TestSupport::LogCapture captured;
        Start();
        EXPECT_EQ(captured.Count(c.Level, c.Message), 1u) << captured.All();
        EXPECT_EQ(AdvertController::Platform() != nullptr, c.Platform);
        framework->World->LoadScene("Game");
        Seconds(1.0f);
        bool failed = false;
        AdvertController::RequestAd(AdType::Interstitial, nullptr, [&](const std::string&) { failed = true; });
        if (!c.Platform) {
            EXPECT_TRUE(failed) << "a request without a platform fails at once";
            EXPECT_FALSE(AdvertController::HasAdOfType(AdType::VideoReward));
        }
        TearDown();
    }
}

TEST_F(ControllerTest, TheSdkStopsWhenTheWorldEnds) {
    AdvertContent content;
    Start();
    framework->World->LoadScene("Game");
    Seconds(0.3f);
    ASSERT_TRUE(AdvertController::IsInitialized());
    // Drops the initialisation and load calls, so the exact comparison below sees only what ending
    // the world causes.
    StandIn::ClearCallLog();
    framework.reset();
    EXPECT_EQ(StandIn::CallLog(), std::vector<std::string>{"MobileAds.Shutdown()"});
}

}  // namespace
