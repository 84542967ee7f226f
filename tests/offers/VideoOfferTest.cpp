// The rewarded-video offer from its shipped template over a fake energy, the advert controller and
// the stand-in SDK in lock-step: when it can be pressed, what a video pays, and what a failure says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Zelk/Adverts/AdvertController.h"
#include "Zelk/FrameworkTestSupport.h"
#include "common/AllocationCounter.h"
#include "common/TestSupport.h"
#include "engine/content/Resources.h"
#include "engine/content/Templates.h"
#include "engine/core/ContentError.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "offers/IEnergyTarget.h"
#include "offers/VideoOffer.h"
#include "sdk/ads/StandIn.h"

namespace {

using Sdk::Ads::DisplayEventKind;
using Sdk::Ads::StandIn;
using Zelk::Adverts::AdType;
using Zelk::Adverts::AdvertController;

// One step at 60 frames a second. Seconds multiplies by the same 60, so the two must change
// together.
constexpr float Frame = 1.0f / 60.0f;

/// Energy with a maximum that notes every payment.
class FakeEnergy : public Engine::Component, public IEnergyTarget {
public:
    std::int32_t EnergyNow() const override { return Energy; }
    std::int32_t EnergyMaximum() const override { return Maximum; }
    // The payment is not capped at Maximum, so a test sees the exact amount the offer paid, even
    // past the limit.
    void PayEnergy(std::int32_t amount) override {
        Payments.push_back(amount);
        Energy += amount;
    }
    std::int32_t Energy = 5;
    std::int32_t Maximum = 40;
    std::vector<std::int32_t> Payments;
};

/// The shipped content, a valid scene with a canvas holding the offer's template and the fake
/// energy, and the controller started with its video loaded.
class VideoOfferTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Resources::SetRoot(MB_CONTENT_DIR);
        StandIn::Reset();
        StandIn::SetLockStep(true);
        framework = std::make_unique<FrameworkTests::FrameworkWorld>();
        // The event system is built on the framework's world, so the framework has to exist first;
        // TearDown destroys the two in the opposite order.
        events = std::make_unique<Engine::UiEventSystem>(*framework->World);
        AdvertController::ResetForTests();
        framework->World->LoadScene("Game");
        Engine::SceneObject& canvas = framework->World->CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        energy = framework->World->CreateObject("Energy", &canvas).AddComponent<FakeEnergy>();
        const Engine::SceneObject* prefab = Engine::Resources::LoadTemplate("offers/prefab_video_offer");
        // A fatal failure here leaves SetUp at once, and gtest then skips the test body but still
        // runs TearDown.
        ASSERT_NE(prefab, nullptr);
        // The template leaves its energy to the scene: the copy is wired while hidden, then shown.
        Engine::SceneObject& holder = framework->World->CreateObject("Holder", &canvas);
        holder.SetShown(false);
        Engine::SceneObject& copy = Engine::Instantiate(*prefab, &holder);
        copy.SetLocalPosition({300.0f, 700.0f, 0.0f});
        offer = copy.GetComponent<VideoOffer>();
        ASSERT_NE(offer, nullptr);
        // An offer shown without a target is refused with a ContentError, as the last test checks,
        // so this call has to come before the holder is shown.
        offer->SetEnergyTarget(energy);
        holder.SetShown(true);
        // These frames give the controller time to load its first video. Without one loaded the
        // tests could not tell a refused press from an offer that has nothing to show.
        Seconds(1.0f);
        ASSERT_TRUE(AdvertController::HasAdOfType(AdType::VideoReward));
    }
    void TearDown() override {
        events.reset();
        framework.reset();
        AdvertController::ClearForTests();
        StandIn::Reset();
        Engine::Resources::SetRoot({});
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            framework->Frame(Frame);
        }
    }
    // Adding a half rounds to the nearest whole frame, as the cast alone would drop a frame
    // whenever the float product lands just under a whole number. For example, 5.5 s is 330 frames
    // and 0.2 s is 12.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    /// A tap with the pointer on the offer's button, as a player makes it.
    void TapOffer() {
        // The tap goes through the event system at the button's place in the world instead of
        // calling the offer, so a disabled button can ignore it. Press and release fall in
        // separate frames, so a tap moves time on by two frames.
        const Engine::Vector3 at = offer->OfferButton()->Owner().WorldPosition();
        events->PointerDown(0, {at.X, at.Y});
        Frames(1);
        events->PointerUp(0, {at.X, at.Y});
        Frames(1);
    }
    // The object is found by its name in the template. The tests use the result without a null
    // check, so renaming it there breaks them.
    Engine::SceneObject* Message() const { return offer->Owner().Find("Message"); }

    TestSupport::LogCapture log;
    std::unique_ptr<FrameworkTests::FrameworkWorld> framework;
    std::unique_ptr<Engine::UiEventSystem> events;
    // Plain pointers to components in the framework's world: the fixture does not delete them, and
    // they must not be used once TearDown has reset the framework.
    FakeEnergy* energy = nullptr;
    VideoOffer* offer = nullptr;
};

TEST_F(VideoOfferTest, TheButtonIsEnabledOnlyWhileTheWholeRewardFitsAndSaysWhyOtherwise) {
    EXPECT_EQ(offer->ButtonText(), "Watch a video: +10 energy");
    EXPECT_EQ(VideoOffer::OfferText(25), "Watch a video: +25 energy");
    struct Case {
        std::int32_t Energy;
        bool Expected;
        const char* Text;
    };
    // The maximum is 40 and a video pays 10.
    for (const Case c : {Case{5, true, "Watch a video: +10 energy"}, Case{30, true, "Watch a video: +10 energy"},
                         Case{31, false, "Energy almost full"}, Case{39, false, "Energy almost full"},
                         Case{40, false, "Energy almost full"}, Case{55, false, "Energy almost full"},
                         Case{12, true, "Watch a video: +10 energy"}}) {
        // The value is set directly, so no payment is recorded. The edge is 30, where 30 + 10 just
        // reaches 40; 31 would end at 41. The last case, 12, shows that the offer comes back after
        // being off.
        energy->Energy = c.Energy;
        Frames(1);
        EXPECT_EQ(offer->IsOfferEnabled(), c.Expected) << c.Energy;
        EXPECT_EQ(offer->OfferButton()->Interactable(), c.Expected) << c.Energy;
        EXPECT_EQ(offer->ButtonText(), c.Text) << c.Energy;
    }
    energy->Energy = 35;
    Frames(1);
    // Pressing a disabled offer does nothing.
    TapOffer();
    EXPECT_FALSE(offer->IsShowingVideo());
    offer->SetEnergyTarget(nullptr);
    // An energy of 5 would leave room for the reward, so the absent target is the only thing left
    // to keep the offer off.
    energy->Energy = 5;
    Frames(1);
    EXPECT_FALSE(offer->IsOfferEnabled()) << "no energy to pay into";
}

TEST_F(VideoOfferTest, AVideoWatchedToTheEndPaysTheAmountOnce) {
    TapOffer();
    ASSERT_TRUE(offer->IsShowingVideo());
    EXPECT_TRUE(StandIn::CurrentDisplay().Showing);
    EXPECT_FALSE(offer->IsOfferEnabled()) << "not while its video shows";
    // A second press while the video shows must not lead to a second payment; the single entry in
    // Payments below proves it.
    TapOffer();
    Seconds(5.5f);
    EXPECT_TRUE(StandIn::CurrentDisplay().AwaitingUserClose);
    EXPECT_TRUE(energy->Payments.empty()) << "nothing is paid before the close";
    StandIn::UserClose();
    Seconds(0.2f);
    EXPECT_EQ(energy->Payments, std::vector<std::int32_t>{10});
    EXPECT_EQ(offer->RewardsPaid(), 1);
    EXPECT_EQ(energy->Energy, 15);
    // Energy is now 15 and 15 + 10 fits under 40, so what the offer still waits for is another
    // loaded video.
    Seconds(1.0f);
    EXPECT_TRUE(offer->IsOfferEnabled()) << "the auto-cache has loaded the next video";
}

TEST_F(VideoOfferTest, AVideoClosedEarlyPaysNothing) {
    TapOffer();
    // Two seconds is well short of the end, which the test above reaches within 5.5 s.
    Seconds(2.0f);
    StandIn::UserClose();
    Seconds(1.0f);
    EXPECT_TRUE(energy->Payments.empty());
    EXPECT_EQ(offer->RewardsPaid(), 0);
    EXPECT_FALSE(offer->IsShowingVideo());
    ASSERT_TRUE(Message()->IsShownSelf());
    EXPECT_EQ(Message()->GetComponent<Engine::TextLabel>()->Text(), "Watch to the end for +10 energy");
    Seconds(3.0f);
    EXPECT_FALSE(Message()->IsShownSelf()) << "the message goes after its time";
}

TEST_F(VideoOfferTest, AVideoPaysWhatItsButtonSaidAtThePress) {
    TapOffer();
    ASSERT_TRUE(offer->IsShowingVideo());
    // Energy that came back while the video played does not shrink the reward.
    energy->Energy = 33;
    Seconds(5.5f);
    StandIn::UserClose();
    Seconds(0.2f);
    // A press made at 33 would be refused, since 33 + 10 is 43, but the one made at 5 still pays
    // its full 10.
    EXPECT_EQ(energy->Payments, std::vector<std::int32_t>{10});
}

TEST_F(VideoOfferTest, TheHourlyLimitTurnsTheOfferOffAndShowsTheWaitUntilTheNextVideo) {
    offer->SetVideosPerHour(2);
    // One whole viewing: press, play to the end, close, then a second for the payment and the next
    // load. It takes 392 frames, about 6.5 s.
    auto watch = [&] {
        TapOffer();
        Seconds(5.5f);
        StandIn::UserClose();
        Seconds(1.0f);
    };
    watch();
    // Putting the energy back leaves room for the reward, so only the hourly limit can turn the
    // offer off.
    energy->Energy = 5;
    EXPECT_EQ(offer->RewardsPaid(), 1);
    Frames(1);
    EXPECT_TRUE(offer->IsOfferEnabled()) << "one of two this hour";
    watch();
    energy->Energy = 5;
    Frames(1);
    EXPECT_EQ(offer->RewardsPaid(), 2);
    EXPECT_FALSE(offer->IsOfferEnabled());
    EXPECT_FALSE(offer->OfferButton()->Interactable());
    // The first video was watched about 8 s ago: the next one is allowed an hour after it.
    const double wait = offer->SecondsToNextVideo();
    EXPECT_GT(wait, 3580.0);
    EXPECT_LT(wait, 3600.0);
    EXPECT_EQ(offer->ButtonText(), VideoOffer::NextVideoText(wait));
    // Only the minutes are compared, as the seconds depend on the exact frame: a wait of 3592 s
    // reads 59:52.
    EXPECT_EQ(offer->ButtonText().rfind("Next video in 59:", 0), 0u) << offer->ButtonText();
    EXPECT_GT(offer->NextFrameDue(), 0.0);
    EXPECT_LE(offer->NextFrameDue(), 1.0) << "the wait is shown by the second";
    {
        // The wait counts down by the second without a heap block.
        TestSupport::AllocationCounter counter;
        // 150 frames are 2.5 s, so the shown number changes at least twice while allocations are
        // counted.
        Frames(150);
        EXPECT_EQ(counter.Count(), 0u);
    }
    TapOffer();
    EXPECT_FALSE(offer->IsShowingVideo()) << "no video past the limit";
    // The wait was read before the 150 frames and the tap, so this ends about 3 s after the first
    // video's hour is over. The second video, some 6.5 s younger, still counts, which makes one of
    // two and lets the offer return.
    Seconds(static_cast<float>(wait) + 0.5f);
    EXPECT_TRUE(offer->IsOfferEnabled());
    EXPECT_EQ(offer->ButtonText(), "Watch a video: +10 energy");
    // Part seconds round up: 61.2 becomes 62, shown as 1:02.
    EXPECT_EQ(VideoOffer::NextVideoText(61.2), "Next video in 1:02");
}

TEST_F(VideoOfferTest, AVideoThatFailsTellsThePlayerAndPaysNothing) {
    StandIn::SetDisplayScript(Sdk::Ads::AdFormat::RewardedVideo,
                              {{DisplayEventKind::Opening, 0.0}, {DisplayEventKind::FailedToLoad, 0.5, "Internal error"}});
    TapOffer();
    // The scripted failure comes at 0.5, so it has happened by the end of this second and the
    // message is still up.
    Seconds(1.0f);
    EXPECT_TRUE(energy->Payments.empty());
    ASSERT_TRUE(Message()->IsShownSelf());
    // The player reads the offer's own words, not the SDK's "Internal error".
    EXPECT_EQ(Message()->GetComponent<Engine::TextLabel>()->Text(), "No video available right now");
    Seconds(3.0f);
    EXPECT_FALSE(Message()->IsShownSelf()) << "the message goes after a few seconds";
}

TEST_F(VideoOfferTest, WhileAVideoPlaysAFrameIsDueAtEachSecondOfItsCountdownAndWhenTheMessageGoes) {
    constexpr double Never = Engine::Component::NeverDue;
    Engine::World& world = *framework->World;
    EXPECT_EQ(world.NextFrameDue(), Never) << "a video loaded, none playing";
    TapOffer();
    ASSERT_TRUE(StandIn::CurrentDisplay().Showing);
    EXPECT_EQ(world.NextFrameDue(), 0.0) << "what the screen showed has its first frame";
    Frames(1);
    // The screen counts the seconds down: due as the shown number falls to the next.
    const double due = world.NextFrameDue();
    EXPECT_GT(due, 0.0);
    EXPECT_LE(due, 1.0);
    // A single long frame steps just past the moment the number changes. The extra 0.001 s comes
    // off the next wait, leaving about 0.999, hence the tolerance of 0.01.
    framework->Frame(static_cast<float>(due) + 0.001f);
    EXPECT_NEAR(world.NextFrameDue(), 1.0, 0.01) << "and again a second later";
    Seconds(5.5f);
    ASSERT_TRUE(StandIn::CurrentDisplay().AwaitingUserClose);
    EXPECT_EQ(world.NextFrameDue(), Never) << "waiting for the player's close";
    StandIn::UserClose();
    Seconds(1.0f);

    // A video that cannot show: the message is due to go after its seconds.
    StandIn::SetDisplayScript(Sdk::Ads::AdFormat::RewardedVideo,
                              {{DisplayEventKind::Opening, 0.0}, {DisplayEventKind::FailedToLoad, 0.5, "Internal error"}});
    TapOffer();
    Seconds(1.0f);
    ASSERT_TRUE(Message()->IsShownSelf());
    // The failure came about half a second ago, so part of the message's time is used up and the
    // rest is what the offer reports as due.
    EXPECT_GT(offer->NextFrameDue(), 1.0);
    EXPECT_LE(offer->NextFrameDue(), 3.0);
    // At most 3 s were left, so this outlasts the message and the offer has nothing more to wait
    // for.
    Seconds(3.0f);
    EXPECT_EQ(offer->NextFrameDue(), Never);
}

TEST_F(VideoOfferTest, AnOfferWithoutItsEnergyOrWithOneThatKeepsNoEnergyIsNotCreated) {
    // Brings an offer to life in one of two ways and returns the refusal's text: an empty object
    // is given the component, while one that has it already is shown. The calls streamed after the
    // checks run only when a check fails.
    auto refusal = [](Engine::SceneObject& object) -> std::string {
        try {
            if (object.ComponentCount() == 0) {
                object.AddComponent<VideoOffer>();
            } else {
                object.SetShown(true);
            }
        } catch (const Engine::ContentError& error) {
            return error.what();
        }
        return "created";
    };
    Engine::SceneObject& bare = framework->World->CreateObject("Bare offer");
    EXPECT_NE(refusal(bare).find("object 'Bare offer', component VideoOffer, field 'energyTarget': not set"),
              std::string::npos)
        << refusal(bare);
    Engine::SceneObject& wrong = framework->World->CreateObject("Wrong offer");
    wrong.SetShown(false);
    // The setter takes a Button without complaint because the object is hidden; whether it is an
    // IEnergyTarget is checked when the object is shown.
    wrong.AddComponent<VideoOffer>()->SetEnergyTarget(offer->OfferButton());
    EXPECT_NE(refusal(wrong).find("field 'energyTarget': names a Button, which is not an IEnergyTarget"),
              std::string::npos)
        << refusal(wrong);
    EXPECT_FALSE(wrong.IsShownSelf()) << "the object stays hidden";
    // Set from code later, a target that keeps no energy leaves the offer off.
    offer->SetEnergyTarget(offer->OfferButton());
    // On an offer already running the wrong target raises no error; after the next frame the offer
    // is simply off.
    Frames(1);
    EXPECT_FALSE(offer->IsOfferEnabled());
}

}  // namespace
