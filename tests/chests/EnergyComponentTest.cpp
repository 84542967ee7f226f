/*
 * Drives one EnergyComponent through spending, play time, pauses and time away, and checks the
 * result in a simulated world. The expectations all follow from T, the seconds left until the
 * energy is full: the count is the maximum minus T divided by the time per unit, rounded up. The
 * fixture logs each count change as a pair, so tests can check how many events an action raised as
 * well as the final count.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "chests/EnergyComponent.h"
#include "engine/core/World.h"
#include "resources/IntValueChangedEvent.h"

namespace {

class EnergyTest : public ::testing::Test {
protected:
    EnergyTest() {
        Engine::SceneObject& object = world.CreateObject("Energy");
        // Hidden before the component is added, so the maximum and the time per unit are in place
        // before SetShown(true) brings it to life.
        object.SetShown(false);
        energy = object.AddComponent<EnergyComponent>();
        energy->SetMaxEnergy(5);
        energy->SetSingleEnergyRegenTime(60);
        // Listening starts after the setters and before the object is shown, so an event raised by
        // creation itself would show up in the log.
        energy->EnergyTotalChanged().CodeListeners.Add(
            [this](IntValueChangedEvent change) { events.push_back({change.PreviousValue, change.NewValue}); });
        object.SetShown(true);
    }
    void Seconds(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so 50.5 seconds gives 505 frames even if
        // the product lands slightly below.
        const int frames = static_cast<int>(seconds * 10.0f + 0.5f);
        world.StepFrames(frames, 0.1f);
    }

    Engine::World world;
    EnergyComponent* energy = nullptr;
    std::vector<std::pair<int, int>> events;
};

TEST_F(EnergyTest, AValueSetBeforeCreationSurvivesItAndTheCounterStartsFull) {
    EXPECT_EQ(energy->MaxEnergy(), 5);
    EXPECT_EQ(energy->GetCurrentEnergyTotal(), 5);
    EXPECT_EQ(energy->GetTimeToNextEnergyGain(), 0);
    EXPECT_FLOAT_EQ(energy->GetFractionToNextEnergyGain(), 1.0f);
}

TEST_F(EnergyTest, SpendingOneRefillsOverItsTimePerUnit) {
    energy->IncrementEnergy(-1);
    EXPECT_FLOAT_EQ(energy->CurrentTimeToMaxEnergy(), 60.0f);
    EXPECT_EQ(energy->GetCurrentEnergyTotal(), 4);
    world.StepFrames(5, 0.1f);
    EXPECT_NEAR(energy->CurrentTimeToMaxEnergy(), 59.5f, 1e-3f);
    // Sets the exact tie, since stepping only comes near 59.5. The fraction uses the rounded time:
    // 1 - 60/60 is 0, where the raw 59.5 would give about 0.008.
    energy->SetTimeToMaxEnergy(59.5f);
    EXPECT_EQ(energy->GetTimeToNextEnergyGain(), 60);  // 59.5 goes to the even 60
    EXPECT_FLOAT_EQ(energy->GetFractionToNextEnergyGain(), 0.0f);
    energy->SetTimeToMaxEnergy(30.0f);
    EXPECT_EQ(energy->GetTimeToNextEnergyGain(), 30);
    EXPECT_FLOAT_EQ(energy->GetFractionToNextEnergyGain(), 0.5f);
    // One second more than the 30 left, to absorb float drift and show that T stops at 0.
    Seconds(31.0f);
    EXPECT_EQ(energy->CurrentTimeToMaxEnergy(), 0.0f);  // frame times that sum past 0 stop at 0
    EXPECT_EQ(energy->GetCurrentEnergyTotal(), 5);
    // Setting T to 59.5 and then 30 keeps one unit missing, so neither call adds an event.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{5, 4}, {4, 5}}));
}

TEST_F(EnergyTest, TheCountIsMaxMinusTheUnitsStillMissing) {
    struct Case {
        float T;
        int Count;
    };
    // With 60 seconds per unit, a started unit counts as missing: 60 / 60 is 1 missing, giving 4,
    // while 60.001 rounds up to 2, giving 3. At 299 all 5 are already missing.
    const std::vector<Case> cases = {{0.0f, 5}, {0.5f, 4}, {60.0f, 4}, {60.001f, 3}, {120.0f, 3}, {299.0f, 0}, {300.0f, 0}};
    for (const Case& c : cases) {
        energy->SetTimeToMaxEnergy(c.T);
        EXPECT_EQ(energy->GetCurrentEnergyTotal(), c.Count) << "T = " << c.T;
    }
}

TEST_F(EnergyTest, OneCallRaisesOneEventAndSpendingFromZeroRaisesNone) {
    energy->IncrementEnergy(-3);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{5, 2}}));
    // Only 2 units are left, so T stops at 5 * 60 = 300 instead of growing to 780.
    energy->IncrementEnergy(-10);
    EXPECT_EQ(energy->GetCurrentEnergyTotal(), 0);
    EXPECT_FLOAT_EQ(energy->CurrentTimeToMaxEnergy(), 300.0f);
    events.clear();
    energy->IncrementEnergy(-1);
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(energy->CurrentTimeToMaxEnergy(), 300.0f);
}

TEST_F(EnergyTest, NothingRefillsWhilePausedAndTheResumePaysTheTimeAwayOnce) {
    energy->IncrementEnergy(-3);  // T = 180, count 2
    events.clear();
    world.SetPaused(true);
    Seconds(70.0f);
    EXPECT_FLOAT_EQ(energy->CurrentTimeToMaxEnergy(), 180.0f);
    EXPECT_TRUE(events.empty());
    world.SetPaused(false);  // 70 s away, paid in one step: T = 110, count 3
    // 110 / 60 rounds up to 2 missing units, hence 3, and the whole absence raises a single event.
    EXPECT_NEAR(energy->CurrentTimeToMaxEnergy(), 110.0f, 1e-3f);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{2, 3}}));
    Seconds(10.0f);
    EXPECT_NEAR(energy->CurrentTimeToMaxEnergy(), 100.0f, 1e-3f) << "and on with play time";
    // No frames pass between pause and resume, so a repeated payment of the earlier 70 seconds
    // would be the only thing to move T.
    world.SetPaused(true);
    world.SetPaused(false);
    EXPECT_NEAR(energy->CurrentTimeToMaxEnergy(), 100.0f, 1e-3f) << "nothing paid twice";
}

TEST_F(EnergyTest, TimeAwayRunsOffAsPlayTimeWouldInOneEvent) {
    struct Case {
        double Seconds;
        float T;
        std::vector<std::pair<int, int>> Events;
    };
    // From T = 200, 4 units are missing. Paying 19 leaves 181, still 4 missing and no event;
    // paying 20 reaches 180, exactly 3 missing, so the count becomes 2. Negative and NaN times pay
    // nothing, and a huge one stops at 0.
    const Case cases[] = {
        {0.0, 200.0f, {}},
        {-50.0, 200.0f, {}},
        {std::numeric_limits<double>::quiet_NaN(), 200.0f, {}},
        {19.0, 181.0f, {}},
        {20.0, 180.0f, {{1, 2}}},
        {150.0, 50.0f, {{1, 4}}},
        {1.0e9, 0.0f, {{1, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Seconds);
        energy->SetTimeToMaxEnergy(200.0f);  // count 1
        // Resetting T for the next case can raise an event of its own, which must not count as
        // part of the payment.
        events.clear();
        energy->PayTimeAway(c.Seconds);
        EXPECT_FLOAT_EQ(energy->CurrentTimeToMaxEnergy(), c.T);
        EXPECT_EQ(events, c.Events);
    }
}

TEST_F(EnergyTest, TheNextFrameIsDueWhenTheCountNextChanges) {
    EXPECT_EQ(energy->NextFrameDue(), Engine::Component::NeverDue) << "full";
    energy->IncrementEnergy(-2);  // T = 120
    // T = 120 is exactly 2 missing units, so the count next changes when T reaches 60, not at
    // once.
    EXPECT_DOUBLE_EQ(energy->NextFrameDue(), 60.0);
    Seconds(10.0f);
    EXPECT_NEAR(energy->NextFrameDue(), 50.0, 1e-3);
    // No frames run at this scale or at 0, so T stays 110 and only the forecast changes: 50
    // seconds of play at double speed take 25.
    world.SetTimeScale(2.0f);
    EXPECT_NEAR(energy->NextFrameDue(), 25.0, 1e-3) << "counted in real time";
    world.SetTimeScale(0.0f);
    EXPECT_EQ(energy->NextFrameDue(), Engine::Component::NeverDue) << "time stands still";
    world.SetTimeScale(1.0f);
    // Half a second past the boundary: T = 110 - 50.5 = 59.5, and the last unit arrives when that
    // runs out.
    Seconds(50.5f);
    EXPECT_EQ(energy->GetCurrentEnergyTotal(), 4);
    EXPECT_NEAR(energy->NextFrameDue(), 59.5, 1e-3) << "the next unit";
}

TEST_F(EnergyTest, ATimePerUnitOfZeroIsAlwaysFull) {
    // Without a time per unit, missing units cost no wait, so spending neither lowers the count
    // nor raises an event.
    energy->SetSingleEnergyRegenTime(0);
    energy->IncrementEnergy(-2);
    EXPECT_EQ(energy->GetCurrentEnergyTotal(), 5);
    EXPECT_TRUE(events.empty());
}

}  // namespace
