// The player's level and the energy's wait in the real game scene, with a finger through the UI
// event system and simulated time: a level reached by a mission's XP pays its reward once and shows
// its banner for about two seconds, XP that counts down and comes back pays nothing again, a
// restored game shows the level its XP gives, and the energy pill counts down to the next unit.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "progress/GameParts.h"
#include "progress/ProgressKeeper.h"
#include "resources/HUDEnergyCountdown.h"
#include "resources/HUDLevelElement.h"
#include "resources/LevelBanner.h"
#include "resources/PlayerLevel.h"
#include "resources/PlayerLevelPart.h"

namespace {

using GameSceneTests::GameScene;

/// The game scene with its level's components and what they announced.
struct LevelSession {
    LevelSession() {
        const Engine::Scene& scene = Game.World->ActiveScene();
        Level = GameParts::FindInScene<PlayerLevel>(scene, true);
        Banner = GameParts::FindInScene<LevelBanner>(scene, true);
        HudLevelElement = GameParts::FindInScene<HUDLevelElement>(scene, true);
        Countdown = GameParts::FindInScene<HUDEnergyCountdown>(scene, true);
        if (Level) {
            Level->LevelReached().CodeListeners.Add([this](std::int32_t reached) { this->Reached.push_back(reached); });
        }
    }

    int Gems() const { return Game.Resources->GetResourceValue(PlayerResourceType::Gems); }
    int XP() const { return Game.Resources->GetResourceValue(PlayerResourceType::XP); }
    std::string HudLevel() const { return HudLevelElement->LevelText()->Text(); }
    std::string EnergyNext() const { return Countdown->TextComponent()->Text(); }

    /// Opens the mission board with a tap on its button.
    void OpenMissions() {
        Engine::SceneObject* open = Game.ButtonFor(*Game.MissionBoard, "Open");
        ASSERT_NE(open, nullptr);
        Game.Tap(*open);
        ASSERT_TRUE(Game.MissionBoard->IsShown());
    }
    /// Taps the first slot's collect button (the board shows the offer in order).
    void CollectFirst() {
        Engine::SceneObject* collect =
            Game.ButtonFor(*Game.MissionBoard->Elements()[0].Get(), "OnCompleteOptionPressed");
        ASSERT_NE(collect, nullptr);
        const std::size_t before = Game.Missions->CompletedMissions().size();
        Game.Tap(*collect);
        ASSERT_EQ(Game.Missions->CompletedMissions().size(), before + 1) << "the mission was not collected";
    }
    /// The items the first four authored missions ask for, on free tiles.
    void SpawnFirstFourOrders() {
        const auto free = Game.FreeTiles(6);
        const char* types[] = {"leaf", "shell", "flower", "flower", "gem", "star"};
        for (std::size_t i = 0; i < free.size(); ++i) {
            Game.Spawn(types[i], 1, free[i]);
        }
    }

    /// The first four orders collected by taps: 10 + 10 + 20 + 20 XP, level 2 at the fourth (50 XP).
    void ReachLevelTwoThroughOrders() {
        SpawnFirstFourOrders();
        OpenMissions();
        for (int order = 0; order < 3; ++order) {
            CollectFirst();
        }
        ASSERT_EQ(XP(), 40);
        ASSERT_EQ(Level->Level(), 1);
        ASSERT_FALSE(Banner->IsShowing());
        ASSERT_TRUE(Reached.empty());
        CollectFirst();
    }
    ProgressKeeper& Keeper() const {
        ProgressKeeper* keeper = GameParts::FindInScene<ProgressKeeper>(Game.World->ActiveScene(), true);
        if (!keeper) {
            throw std::runtime_error("the game scene has no ProgressKeeper");
        }
        return *keeper;
    }

    GameScene Game;
    PlayerLevel* Level = nullptr;
    LevelBanner* Banner = nullptr;
    HUDLevelElement* HudLevelElement = nullptr;
    HUDEnergyCountdown* Countdown = nullptr;
    std::vector<std::int32_t> Reached;
};

class PlayerLevelGame : public ::testing::Test, public LevelSession {
protected:
    void SetUp() override {
        ASSERT_NE(Level, nullptr);
        ASSERT_NE(Banner, nullptr);
        ASSERT_NE(HudLevelElement, nullptr);
        ASSERT_NE(Countdown, nullptr);
    }
};

TEST_F(PlayerLevelGame, TheGameStartsAtLevelOneWithAnEmptyBar) {
    EXPECT_EQ(Level->Level(), 1);
    EXPECT_EQ(Level->HighestLevelPaid(), 1);
    EXPECT_EQ(HudLevel(), "1");
    EXPECT_FLOAT_EQ(HudLevelElement->ShownFraction(), 0.0f);
    EXPECT_FALSE(Banner->IsShowing());
    EXPECT_EQ(Level->Table().XPForNext(1), 50);
    EXPECT_TRUE(Level->Table().Faults().empty());
}

TEST_F(PlayerLevelGame, ALevelReachedByAnOrdersXPPaysItsRewardOnceAndShowsItsBannerForTwoSeconds) {
    ReachLevelTwoThroughOrders();
    EXPECT_EQ(XP(), 60);
    EXPECT_EQ(Level->Level(), 2);
    EXPECT_EQ(Level->HighestLevelPaid(), 2);
    EXPECT_EQ(Reached, std::vector<std::int32_t>{2});
    // The orders paid 1 + 1 + 2 + 2 gems, level 2 another 5.
    EXPECT_EQ(Gems(), 11);
    EXPECT_EQ(HudLevel(), "2");
    EXPECT_NEAR(HudLevelElement->ShownFraction(), 10.0f / 70.0f, 1e-5f);
    ASSERT_TRUE(Banner->IsShowing());
    EXPECT_EQ(Banner->Text()->Text(), "Level 2!");

    // The banner plays over the board and is gone after about two seconds; the HUD counts up to
    // the reward meanwhile.
    Game.Seconds(1.9f);
    EXPECT_TRUE(Banner->IsShowing());
    EXPECT_EQ(Game.HudText(PlayerResourceType::Gems), "11");
    Game.Seconds(0.2f);
    EXPECT_FALSE(Banner->IsShowing());

    // More XP within the level pays nothing.
    Game.Resources->IncrementResource(PlayerResourceType::XP, 30);
    EXPECT_EQ(Level->Level(), 2);
    EXPECT_EQ(Gems(), 11);
    EXPECT_EQ(Reached.size(), 1u);
    EXPECT_FALSE(Banner->IsShowing());
}

TEST_F(PlayerLevelGame, XPThatCountsDownAndComesBackNeverPaysALevelTwice) {
    ReachLevelTwoThroughOrders();
    Game.Seconds(2.5f);
    ASSERT_EQ(Gems(), 11);
    // What an order pays with a negative XP multiplier: the total counts down below level 2.
    Game.Resources->IncrementResource(PlayerResourceType::XP, -30);
    EXPECT_EQ(Level->Level(), 1);
    EXPECT_EQ(HudLevel(), "1");
    EXPECT_EQ(Level->HighestLevelPaid(), 2);
    // The next order (a leaf of level 2, 20 XP and 2 gems) brings it back to 50.
    const auto free = Game.FreeTiles(1);
    Game.Spawn("leaf", 2, free[0]);
    Game.Tap(*Game.ButtonFor(*Game.MissionBoard, "Close"));
    OpenMissions();
    CollectFirst();
    EXPECT_EQ(XP(), 50);
    EXPECT_EQ(Level->Level(), 2);
    EXPECT_EQ(HudLevel(), "2");
    EXPECT_EQ(Gems(), 13) << "only the order's gems: level 2 was paid before";
    EXPECT_EQ(Reached, std::vector<std::int32_t>{2});
    EXPECT_FALSE(Banner->IsShowing());
}

TEST_F(PlayerLevelGame, XPForSeveralLevelsAtOncePaysEachOnceAndTheBannerNamesTheHighest) {
    Game.Resources->IncrementResource(PlayerResourceType::XP, 200);  // past 50 and 120, short of 210
    EXPECT_EQ(Level->Level(), 3);
    EXPECT_EQ(Reached, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(Gems(), 5 + 5);
    EXPECT_EQ(Banner->Text()->Text(), "Level 3!");
    EXPECT_EQ(HudLevel(), "3");
}

TEST(PlayerLevelRestore, ARestoredGameShowsTheLevelItsXPGivesAndPaysNothingAgain) {
    PlayerProgress saved;
    PlayerProgress countedDown;
    {
        LevelSession played;
        played.ReachLevelTwoThroughOrders();
        saved = played.Keeper().Capture();
        EXPECT_EQ(saved.Get<SavedLevel>("level").highestPaid, 2);
        // A level counted down since: the highest paid stays in the save.
        played.Game.Resources->IncrementResource(PlayerResourceType::XP, -30);
        countedDown = played.Keeper().Capture();
        EXPECT_EQ(countedDown.Get<SavedLevel>("level").highestPaid, 2);
    }
    for (const PlayerProgress* progress : {&saved, &countedDown}) {
        LevelSession restored;  // one world at a time
        ASSERT_EQ(restored.Keeper().Check(*progress), "");
        restored.Keeper().Apply(*progress, 0.0);
        restored.Game.Frame();
        const int xp = progress == &saved ? 60 : 30;
        SCOPED_TRACE(xp);
        EXPECT_EQ(restored.XP(), xp);
        EXPECT_EQ(restored.Level->Level(), xp >= 50 ? 2 : 1);
        EXPECT_EQ(restored.HudLevel(), xp >= 50 ? "2" : "1");
        EXPECT_EQ(restored.Level->HighestLevelPaid(), 2);
        EXPECT_EQ(restored.Gems(), 11);
        EXPECT_TRUE(restored.Reached.empty());
        EXPECT_FALSE(restored.Banner->IsShowing());
        // Back to 50 pays nothing; on to 120 pays level 3 alone.
        restored.Game.Resources->IncrementResource(PlayerResourceType::XP, 120 - xp);
        EXPECT_EQ(restored.Reached, std::vector<std::int32_t>{3});
        EXPECT_EQ(restored.Gems(), 11 + 5);
    }
}

TEST(PlayerLevelRestore, ASaveFromBeforeLevelsTakesTheLevelItsXPGivesAsPaid) {
    PlayerProgress old;
    {
        LevelSession played;
        played.ReachLevelTwoThroughOrders();
        old = played.Keeper().Capture();
    }
    old.Version = 1;
    std::erase_if(old.Parts, [](const auto& part) { return part.first == "level"; });

    LevelSession restored;
    ASSERT_EQ(restored.Keeper().Check(old), "");
    restored.Keeper().Apply(old, 0.0);
    EXPECT_EQ(restored.Level->Level(), 2);
    EXPECT_EQ(restored.Level->HighestLevelPaid(), 2);
    EXPECT_EQ(restored.Gems(), 11) << "no reward for a level the save already had";
    EXPECT_TRUE(restored.Reached.empty());
    EXPECT_EQ(restored.Keeper().Capture().Get<SavedLevel>("level").highestPaid, 2);
}

TEST_F(PlayerLevelGame, TheEnergyPillCountsDownToTheNextUnitOncePerSecondAndSaysFullAtTheMaximum) {
    EXPECT_EQ(EnergyNext(), "Full");
    Chest& chest = Game.ChestAt(0);
    Game.Tap(chest.Owner());  // opens
    Game.Tap(chest.Owner());  // one item for one unit of energy
    ASSERT_EQ(Game.Energy->CurrentEnergy(), 49);
    // 20 seconds a unit; the wait reads whole seconds rounded up.
    EXPECT_EQ(EnergyNext(), "+1 in 0:20");
    std::vector<std::string> shown{EnergyNext()};
    std::uint64_t versions = 0;
    std::uint64_t version = Countdown->TextComponent()->Version();
    for (int frame = 0; frame < 21 * 60 && Game.Energy->CurrentEnergy() < 50; ++frame) {
        Game.Frame();
        if (Countdown->TextComponent()->Version() != version) {
            version = Countdown->TextComponent()->Version();
            ++versions;
            shown.push_back(EnergyNext());
        }
        if (frame == 7 * 60) {
            EXPECT_EQ(EnergyNext(), "+1 in 0:13");
        }
    }
    Game.Frame();
    if (Countdown->TextComponent()->Version() != version) {
        ++versions;
        shown.push_back(EnergyNext());
    }
    std::vector<std::string> expected;
    for (int second = 20; second >= 1; --second) {
        expected.push_back("+1 in 0:" + std::string(second < 10 ? "0" : "") + std::to_string(second));
    }
    expected.push_back("Full");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(versions, expected.size() - 1) << "the label is set only when the second shown changes";
    EXPECT_EQ(Game.Energy->CurrentEnergy(), 50);
}

TEST(HUDEnergyCountdownText, MinutesUnpaddedSecondsRoundedUp) {
    struct Case {
        bool Full;
        double Seconds;
        const char* Text;
    };
    for (const Case& c :
         {Case{true, 0.0, "Full"}, Case{false, 13.0, "+1 in 0:13"}, Case{false, 12.01, "+1 in 0:13"},
          Case{false, 0.2, "+1 in 0:01"}, Case{false, 0.0, "+1 in 0:01"}, Case{false, 65.0, "+1 in 1:05"},
          Case{false, 600.0, "+1 in 10:00"}, Case{false, 3725.5, "+1 in 62:06"}}) {
        EXPECT_EQ(HUDEnergyCountdown::TextFor(c.Full, c.Seconds), c.Text) << c.Seconds;
    }
}

}  // namespace
