/*
 * Follows a resource total from its change to the text on screen. The controller stores totals and
 * announces each change; a HUD element picks out its own resource and passes the value, less any
 * amount held back, to a counting number, which writes a label at once or over several frames. The
 * tests check these stages separately and step a world by hand, so counting and pulsing depend on
 * the frame times given here. Components are added and wired while their object is hidden, and
 * showing it starts them. The info window's text is checked apart from this chain.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "common/Fields.h"
#include "engine/core/World.h"
#include "game/GameRegistration.h"
#include "engine/ui/TextLabel.h"
#include "merge/MergeItemInfo.h"
#include "resources/HUDResourceElement.h"
#include "resources/InfoWindow.h"
#include "resources/IntValueChangedEvent.h"
#include "resources/PlayerResourcesController.h"

namespace {

// A flat copy of one update, with a defaulted equality so that whole sequences of updates can be
// compared in one check.
struct Seen {
    PlayerResourceType Type;
    std::int32_t Previous;
    std::int32_t Next;
    bool operator==(const Seen&) const = default;
};

class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        Engine::SceneObject& object = world.CreateObject("Resources");
        // Listen before creation by adding the component to a hidden object, then showing it.
        object.SetShown(false);
        controller = object.AddComponent<PlayerResourcesController>();
        // The handler captures this and reads the controller member, so that member has to be
        // assigned before the first update arrives.
        controller->PlayerResourceUpdate().CodeListeners.Add([this](PlayerResourceUpdateInfo info) {
            seen.push_back({info.PlayerResourceType, info.IntValueChangedEvent.PreviousValue,
                            info.IntValueChangedEvent.NewValue});
            // Reads the total back during the announcement: if the controller announced before
            // storing, the old value would be recorded here.
            totalsSeen.push_back(controller->GetResourceValue(info.PlayerResourceType));
        });
        // Showing the object creates the component, which sends its starting updates, so the list
        // of seen updates is not empty when a test body begins.
        object.SetShown(true);
    }

    Engine::World world;
    PlayerResourcesController* controller = nullptr;
    std::vector<Seen> seen;
    std::vector<std::int32_t> totalsSeen;
};

TEST(IntValueChangedEvent, DeltaIsNewMinusPreviousAndWrapsInsteadOfOverflowing) {
    EXPECT_EQ(IntValueChangedEvent(3, 10).DeltaValue(), 7);
    EXPECT_EQ(IntValueChangedEvent(10, 3).DeltaValue(), -7);
    const auto max = std::numeric_limits<std::int32_t>::max();
    const auto min = std::numeric_limits<std::int32_t>::min();
    // The true difference is 2147483648, one more than the largest 32-bit value, so it wraps to
    // the smallest.
    EXPECT_EQ(IntValueChangedEvent(-1, max).DeltaValue(), min);
}

TEST_F(ResourcesTest, CreationSetsEveryTotalToZeroInTypeOrder) {
    const std::vector<Seen> expected = {{PlayerResourceType::XP, 0, 0},
                                        {PlayerResourceType::Gold, 0, 0},
                                        {PlayerResourceType::Gems, 0, 0},
                                        {PlayerResourceType::Energy, 0, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ResourcesTest, ChangesAreAnnouncedAfterTheTotalIsStored) {
    // Drops the updates recorded at creation, leaving just the ones this test causes.
    seen.clear();
    totalsSeen.clear();
    controller->IncrementResource(PlayerResourceType::Gold, 5);
    controller->SetResource(PlayerResourceType::Energy, 3);
    controller->SetResource(PlayerResourceType::Energy, 12);
    controller->IncrementResource(PlayerResourceType::Gems, 2);
    controller->IncrementResource(PlayerResourceType::Gems, -3);
    controller->IncrementResource(PlayerResourceType::XP, 0);
    // An increment reports the old and new totals, while a set reports the new total twice:
    // setting Energy from 3 to 12 gives 12 and 12, which a HUD element takes as a jump. An
    // increment of 0 is still announced, and a total may go below zero, as 2 - 3 = -1 shows.
    const std::vector<Seen> expected = {{PlayerResourceType::Gold, 0, 5},   {PlayerResourceType::Energy, 3, 3},
                                        {PlayerResourceType::Energy, 12, 12}, {PlayerResourceType::Gems, 0, 2},
                                        {PlayerResourceType::Gems, 2, -1},   {PlayerResourceType::XP, 0, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(totalsSeen, (std::vector<std::int32_t>{5, 3, 12, 2, -1, 0}));
    EXPECT_EQ(controller->GetResourceValue(PlayerResourceType::Gems), -1);
}

TEST_F(ResourcesTest, TotalsWrapOnOverflow) {
    controller->SetResource(PlayerResourceType::XP, std::numeric_limits<std::int32_t>::max());
    controller->IncrementResource(PlayerResourceType::XP, 1);
    EXPECT_EQ(controller->GetResourceValue(PlayerResourceType::XP), std::numeric_limits<std::int32_t>::min());
}

// The counting number on a label.
class CountUpTest : public ::testing::Test {
protected:
    CountUpTest() {
        RegisterGameClasses();
        Engine::SceneObject& object = world.CreateObject("Number");
        object.SetShown(false);
        label = object.AddComponent<Engine::TextLabel>();
        number = object.AddComponent<UiTextCountUp>();
        // With this threshold a difference of up to 4 is shown at once and one of 5 or more is
        // counted.
        TestSupport::SetFields(*number, "countSpeed", 8.0f, "maxDeltaForInstant", 5, "textComponent", label);
        object.SetShown(true);
        number->Reset();
    }
    /// Frames of 1/60 s until the number is idle (at most `limit`); the frames it took.
    int CountToTheEnd(int limit = 600) {
        int frames = 0;
        while (number->IsCounting() && frames < limit) {
            world.Step(1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }

    Engine::World world;
    Engine::TextLabel* label = nullptr;
    UiTextCountUp* number = nullptr;
};

TEST_F(CountUpTest, SmallDifferencesAndInstantRequestsShowAtOnce) {
    struct Case {
        std::int32_t From, To;
        bool Instant;
        bool AtOnce;
    };
    // The threshold is strict and works on the size of the difference: 100 to 104 is instant, 100
    // to 105 counts, and 100 to 96 is instant as well. An instant request skips the threshold in
    // both directions.
    const std::vector<Case> cases = {
        {100, 103, false, true}, {100, 104, false, true}, {100, 105, false, false}, {100, 160, false, false},
        {100, 160, true, true},  {160, 100, true, true},  {100, 96, false, true},   {100, 40, false, false},
    };
    for (const Case& c : cases) {
        // The instant set also ends a count left running by the case before, so each case starts
        // from a settled number.
        number->SetTargetValue(c.From, true);
        number->SetTargetValue(c.To, c.Instant);
        // No frame is stepped between the request and this check, so a number that counts still
        // shows its starting value.
        EXPECT_EQ(label->Text(), std::to_string(c.AtOnce ? c.To : c.From)) << c.From << " -> " << c.To;
        EXPECT_EQ(number->IsCounting(), !c.AtOnce) << c.From << " -> " << c.To;
    }
}

TEST_F(CountUpTest, CountingUpShowsTheTargetOnceWithinOneAndSettlesExactlyOnIt) {
    number->SetTargetValue(100, true);
    number->SetTargetValue(160, false);
    std::int32_t last = 100;
    bool reached = false;
    for (int frame = 0; frame < 120 && !reached; ++frame) {
        world.Step(1.0f / 60.0f);
        const std::int32_t shown = std::stoi(label->Text());
        EXPECT_GE(shown, last);
        last = shown;
        // Above 159 the value is less than one short of 160, and the label already shows 160. The
        // loop ends on that very frame, so the checks after it demand that the same step also
        // stopped the count and set the value to exactly 160.
        if (number->CurrentValue() > 159.0f) {
            EXPECT_EQ(label->Text(), "160");
            reached = true;
        }
    }
    EXPECT_TRUE(reached);
    EXPECT_FALSE(number->IsCounting());
    EXPECT_FLOAT_EQ(number->CurrentValue(), 160.0f);
}

TEST_F(CountUpTest, CountingDownRoundsDownAndSettlesOnTheTargetNotOneAbove) {
    number->SetTargetValue(160, true);
    number->SetTargetValue(100, false);
    // Coming from above, a value such as 100.4 has to be shown as 100; rounding it up would leave
    // 101 on the label.
    const int frames = CountToTheEnd();
    EXPECT_LT(frames, 600);
    EXPECT_EQ(label->Text(), "100");
    EXPECT_FALSE(number->IsCounting());
}

TEST_F(CountUpTest, ARewardCountsUpInUnderASecondAndAnIdleNumberLeavesItsLabelAlone) {
    number->SetTargetValue(0, true);
    number->SetTargetValue(150, false);
    // 60 frames of 1/60 s make one second.
    EXPECT_LT(CountToTheEnd(), 60);
    EXPECT_EQ(label->Text(), "150");
    // The version is compared because writing the same text again would not show in the text
    // itself.
    const auto version = label->Version();
    world.StepFrames(10);
    EXPECT_EQ(label->Version(), version);
}

TEST_F(CountUpTest, ResetShowsZeroAtOnce) {
    number->SetTargetValue(42, true);
    number->Reset();
    EXPECT_EQ(label->Text(), "0");
    EXPECT_EQ(number->TargetValue(), 0);
}

TEST(HUDResourceElement, FollowsItsOwnResourceOnlyAndShowsSetsAtOnce) {
    RegisterGameClasses();
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("HUD(Gold)");
    object.SetShown(false);
    auto* label = object.AddComponent<Engine::TextLabel>();
    auto* number = object.AddComponent<UiTextCountUp>();
    TestSupport::SetFields(*number, "countSpeed", 8.0f, "maxDeltaForInstant", 5, "textComponent", label);
    auto* element = object.AddComponent<HUDResourceElement>();
    TestSupport::SetFields(*element, "resourceType", PlayerResourceType::Gold, "textCountUp", number);
    object.SetShown(true);
    number->SetTargetValue(7, true);

    // An XP update must change neither the label nor the target of an element set to Gold.
    element->OnPlayerResourceUpdate(PlayerResourceUpdateInfo(PlayerResourceType::XP, IntValueChangedEvent(0, 500)));
    EXPECT_EQ(label->Text(), "7");
    EXPECT_EQ(number->TargetValue(), 7);
    // A set of the total (previous equal to new) jumps, whatever the difference.
    element->OnPlayerResourceUpdate(PlayerResourceUpdateInfo(PlayerResourceType::Gold, IntValueChangedEvent(900, 900)));
    EXPECT_EQ(label->Text(), "900");
    // A change counts.
    element->OnPlayerResourceUpdate(PlayerResourceUpdateInfo(PlayerResourceType::Gold, IntValueChangedEvent(900, 1000)));
    EXPECT_EQ(label->Text(), "900");
    EXPECT_TRUE(number->IsCounting());
    // Arrives while the count towards 1000 is running, and both replaces its target and stops it.
    element->SetValue(3);
    EXPECT_EQ(label->Text(), "3");
    EXPECT_FALSE(number->IsCounting());
}

TEST(HUDResourceElement, AHeldAmountStaysOffTheNumberUntilItLandsThenCountsAndThePillPulses) {
    RegisterGameClasses();
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("HUD(Gold)");
    object.SetShown(false);
    auto* label = object.AddComponent<Engine::TextLabel>();
    auto* number = object.AddComponent<UiTextCountUp>();
    // With a threshold of 2 the stray change of 1 below shows at once, while the landed 40 has to
    // count.
    TestSupport::SetFields(*number, "countSpeed", 8.0f, "maxDeltaForInstant", 2, "textComponent", label);
    auto* element = object.AddComponent<HUDResourceElement>();
    TestSupport::SetFields(*element, "resourceType", PlayerResourceType::Gold, "textCountUp", number);
    object.SetShown(true);
    element->ValueChange(IntValueChangedEvent(100, 100));

    // Two rewards on their way, and a change of the total that is not one of them.
    element->HoldBack(40);
    // The amount is held back before the total rises; in the other order the number would start
    // towards 140 before the reward lands.
    element->ValueChange(IntValueChangedEvent(100, 140));
    element->HoldBack(8);
    element->ValueChange(IntValueChangedEvent(140, 148));
    element->ValueChange(IntValueChangedEvent(148, 149));
    world.StepFrames(30, 1.0f / 60.0f);
    // The total is 149 with 40 + 8 still held, so 101 is shown: just the change that belongs to no
    // reward gets through.
    EXPECT_EQ(label->Text(), "101");
    EXPECT_EQ(element->Total(), 149);
    EXPECT_FALSE(element->IsPulsing());

    // Landing 40 leaves 8 held and moves the target to 149 - 8 = 141. That is 40 above the shown
    // 101, so the number counts and the pulse starts.
    element->Land(40);
    EXPECT_EQ(element->HeldBack(), 8);
    EXPECT_TRUE(number->IsCounting());
    EXPECT_TRUE(element->IsPulsing());
    // A pulsing element asks for a frame at once; when the pulse is over it asks for none.
    EXPECT_EQ(element->NextFrameDue(), 0.0);
    world.Step(0.1f);
    EXPECT_GT(object.LocalScale().X, 1.0f) << "the pill grows while it pulses";
    world.StepFrames(60, 1.0f / 60.0f);
    EXPECT_EQ(label->Text(), "141");
    EXPECT_FALSE(element->IsPulsing());
    EXPECT_EQ(object.LocalScale().X, 1.0f) << "and comes back to its size exactly";
    EXPECT_EQ(element->NextFrameDue(), Engine::Component::NeverDue);

    // More landed than held (a stale flight) shows the whole total, never more.
    element->Land(50);
    // The held amount stops at zero. Going down to 8 - 50 = -42 would show 191 instead of 149.
    EXPECT_EQ(element->HeldBack(), 0);
    world.StepFrames(60, 1.0f / 60.0f);
    EXPECT_EQ(label->Text(), "149");
}

TEST(InfoWindowText, NameLevelAndLockState) {
    struct Case {
        std::string Description;
        std::int32_t Level;
        bool Locked;
        std::string Text;
    };
    // Levels are stored from 0 and shown from 1, so level 3 reads "Level 4". An empty description
    // falls back to the item's type id, here "wood".
    const std::vector<Case> cases = {
        {"Log", 0, false, "Log\nLevel 1"},
        {"Shell", 1, true, "Shell\nLevel 2\n(Locked. Unlock by merging)"},
        {"", 3, false, "wood\nLevel 4"},
    };
    for (const Case& c : cases) {
        const bool locked = c.Locked;
        MergeItemInfo info(MergeItemTypeId("wood"), c.Level, PlayerResourceType::Gold, 1, c.Description,
                           [locked] { return locked; });
        EXPECT_EQ(InfoWindow::TextFor(info), c.Text);
    }
    // Without a lock predicate the item counts as unlocked.
    MergeItemInfo noPredicate(MergeItemTypeId("wood"), 0, PlayerResourceType::Gold, 1, "Log", nullptr);
    EXPECT_EQ(InfoWindow::TextFor(noPredicate), "Log\nLevel 1");
}

}  // namespace
