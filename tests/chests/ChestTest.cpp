/*
 * Tests chests from loading to spending, and the lid animation they play. Chests builds a board
 * with an energy supply and a chest manager, both kept hidden until Start, so a test adds its
 * chests first, then starts, then taps. A tap goes through the manager, whose messages are
 * gathered in Texts; the spending shows in the player's energy, the chest's stock and the board's
 * item registry. The last two tests drive the animation directly and compare lid heights.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Zelk/Helper/AnimationHelper.h"
#include "board/GameTestSupport.h"
#include "chests/Chest.h"
#include "chests/ChestManager.h"
#include "chests/ChestStockView.h"
#include "chests/EnergyManager.h"
#include "common/Fields.h"
#include "common/TestSupport.h"
#include "engine/content/AnimationClip.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

// The lid rises from 0 to 100 in half a second without looping, which is 200 units per second; a
// height thus tells the time reached, for example 50 at 0.25 s.
std::shared_ptr<Engine::AnimationClip> LidClip() {
    Engine::AnimationCurve curve;
    curve.Path = "Lid";
    curve.Property = Engine::AnimatedProperty::LocalPositionY;
    curve.Keys = {{0.0f, 0.0f}, {0.5f, 100.0f}};
    return std::make_shared<Engine::AnimationClip>(0.5f, false, std::vector<Engine::AnimationCurve>{curve});
}

/// A board with the chest manager, the player's energy and chests built in code.
struct Chests {
    // The managers object is hidden before its first component is added, so the fields can be set
    // before start-up. The player gets 5 energy and each chest a stock of 3, so the chest is the
    // first to run dry.
    Chests() : Board(GameBoard::Options{.Width = 3, .Height = 3}) {
        Engine::SceneObject& managers = Board.World.CreateObject("Managers");
        ManagersObject = &managers;
        managers.SetShown(false);
        PlayerEnergy = managers.AddComponent<EnergyComponent>();
        PlayerEnergy->SetMaxEnergy(5);
        Resources = managers.AddComponent<PlayerResourcesController>();
        Energy = managers.AddComponent<EnergyManager>();
        TestSupport::SetFields(*Energy, "energyComponent", PlayerEnergy, "playerResourcesController", Resources);
        Parent = &Board.World.CreateObject("Chests", Board.BoardRoot);
        Parent->SetShown(false);
        Manager = managers.AddComponent<ChestManager>();
        TestSupport::SetFields(*Manager, "parentChests", Parent, "itemSpawner", Board.Spawner, "energyManager",
                               Energy);
        // Both events write to one list, which keeps the order in which the texts arrived. The
        // listeners capture this, so the fixture must not be copied or moved while the manager can
        // still call them.
        Manager->ChestStateDescription().CodeListeners.Add([this](std::string text) { Texts.push_back(text); });
        Manager->ChestMessage().CodeListeners.Add([this](std::string text) { Texts.push_back(text); });
    }
    // Call it before Start: the parent is hidden until then, so the chest loads with its types,
    // stock and clip already set. The Lid child must keep its name, because the clip finds it by
    // that path.
    Chest& AddChest(const std::string& name, std::vector<std::string> types) {
        Engine::SceneObject& object = Board.World.CreateObject(name, Parent);
        Board.World.CreateObject("Lid", &object);
        auto* stock = object.AddComponent<EnergyComponent>();
        stock->SetMaxEnergy(3);
        auto* animation = object.AddComponent<Engine::AnimationPlayer>();
        animation->SetClip(LidClip());
        auto* chest = object.AddComponent<Chest>();
        std::vector<MergeItemTypeId> ids;
        for (const auto& type : types) {
            ids.emplace_back(type);
        }
        TestSupport::SetFields(*chest, "spawnedItemTypes", ids, "energyComponent", stock, "animationComponentOpen",
                               animation);
        return *chest;
    }
    // Chests are shown before the managers, so they exist when the manager starts; one frame then
    // lets the start-up run.
    void Start() {
        Parent->SetShown(true);
        ManagersObject->SetShown(true);
        Board.World.StepFrames(1);
    }
    // One tap is two calls, the touch and then the selection, both on the chest's own object.
    void Tap(Chest& chest) {
        Manager->OnTouchDown(&chest.Owner());
        Manager->OnSelectedObject(&chest.Owner());
    }

    // Declared ahead of Board because members are built in this order: the catalogue must be
    // loaded when the board builds its item template. Destruction runs the other way, so the
    // content outlasts the board.
    GameContent Content;
    GameBoard Board;
    EnergyComponent* PlayerEnergy = nullptr;
    PlayerResourcesController* Resources = nullptr;
    EnergyManager* Energy = nullptr;
    ChestManager* Manager = nullptr;
    Engine::SceneObject* Parent = nullptr;
    Engine::SceneObject* ManagersObject = nullptr;
    std::vector<std::string> Texts;
};

TEST(Chest, AChestWithoutTypesIsRefusedAtLoadAndAPressOnItDoesNothing) {
    // The capture starts before the fixture, since the errors under test are logged while the
    // chest loads.
    TestSupport::LogCapture log;
    Chests c;
    Chest& empty = c.AddChest("EmptyChest", {});
    c.Start();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "EmptyChest"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "lists no item type"), 1u);
    // The count is taken after loading, so the final comparison shows that the three taps logged
    // nothing further. Energy and stock stay at their full 5 and 3.
    const std::size_t errors = log.Count(Engine::LogLevel::Error);
    for (int tap = 0; tap < 3; ++tap) {
        c.Tap(empty);
    }
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_TRUE(c.Texts.empty());
    EXPECT_EQ(c.Energy->CurrentEnergy(), 5);
    EXPECT_EQ(empty.EnergyComponent()->GetCurrentEnergyTotal(), 3);
    EXPECT_TRUE(c.Board.Registry->ActiveMergeItems().empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), errors);
}

TEST(Chest, AnUnknownTypeIsLeftOutWithAnErrorNamingTheChest) {
    TestSupport::LogCapture log;
    Chests c;
    Chest& chest = c.AddChest("ShoreChest", {"shell", "driftwood", "leaf"});
    c.Start();
    // The default content has shell, leaf and gem, so driftwood is unknown. The two known types
    // stay in their listed order, and the text after the tap names just these.
    EXPECT_EQ(chest.SpawnedItemTypes(), (std::vector<MergeItemTypeId>{MergeItemTypeId("shell"), MergeItemTypeId("leaf")}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "ShoreChest"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "'driftwood'"), 1u);
    c.Tap(chest);
    EXPECT_EQ(c.Texts, std::vector<std::string>{"Chest Spawns:\nshell, leaf"});
}

TEST(Chest, PressesOnTheOpenChestSpendUntilEnergyOrStockRunsOut) {
    Chests c;
    Chest& chest = c.AddChest("Chest", {"gem"});
    c.Start();
    c.Tap(chest);
    // With the tap above this makes five taps and five texts. Three units are spent: energy goes
    // from 5 to 2 and stock from 3 to 0, which gives three items, and the last tap meets an empty
    // chest. The wait in the last text is computed from the stock, not written as a fixed number.
    for (int tap = 0; tap < 4; ++tap) {
        c.Tap(chest);
    }
    EXPECT_EQ(c.Texts, (std::vector<std::string>{"Chest Spawns:\ngem", "Chest Spawns:\ngem", "Chest Spawns:\ngem",
                                                 "Chest Spawns:\ngem", ChestManager::ChestEmptyTextFor(
                                                     ChestStockView::SecondsToNext(*chest.EnergyComponent()))}));
    EXPECT_EQ(c.Energy->CurrentEnergy(), 2);
    EXPECT_EQ(chest.EnergyComponent()->GetCurrentEnergyTotal(), 0);
    EXPECT_EQ(c.Board.Registry->ActiveMergeItems().size(), 3u);
    for (const auto& item : c.Board.Registry->ActiveMergeItems()) {
        EXPECT_EQ(item->TypeId().ItemId(), "gem");
        EXPECT_EQ(item->Level(), 0);
    }
}

TEST(Chest, OpeningAndClosingStartFromTheClosedOrOpenPose) {
    Chests c;
    Chest& chest = c.AddChest("Chest", {"gem"});
    c.Start();
    Engine::SceneObject& lid = *chest.Owner().Find("Lid");
    chest.OpenChest(true);
    EXPECT_TRUE(chest.IsOpen());
    // No frame has passed yet, so the lid must still be in its closed pose; opening may not jump
    // ahead.
    EXPECT_FLOAT_EQ(lid.LocalPosition().Y, 0.0f);
    EXPECT_FLOAT_EQ(chest.AnimationComponentOpen()->Speed(), 1.0f);
    c.Board.World.StepFrames(60);
    EXPECT_FLOAT_EQ(lid.LocalPosition().Y, 100.0f);
    chest.OpenChest(true);  // already open: nothing
    // The clip has run out by now. A second open that restarted it would show up here as playing.
    EXPECT_FALSE(chest.AnimationComponentOpen()->IsPlaying());
    chest.OpenChest(false);
    EXPECT_FALSE(chest.IsOpen());
    // Closing plays the same clip backwards, so it has to begin at the end pose, 100, and run down
    // to 0.
    EXPECT_FLOAT_EQ(chest.AnimationComponentOpen()->Speed(), -1.0f);
    EXPECT_FLOAT_EQ(lid.LocalPosition().Y, 100.0f);
    c.Board.World.StepFrames(60);
    EXPECT_FLOAT_EQ(lid.LocalPosition().Y, 0.0f);
}

TEST(AnimationHelper, SamplingPosesAtOnceAndStopsOrPlaysOn) {
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("Animated");
    Engine::SceneObject& lid = world.CreateObject("Lid", &object);
    auto* animation = object.AddComponent<Engine::AnimationPlayer>();
    animation->SetClip(LidClip());

    // Position 1 is the clip's end, so the lid is at 100 without a frame being stepped. The last
    // argument chooses whether the player then stops (true) or plays on (false).
    Zelk::Helper::AnimationHelper::SampleAnimationNormalized(*animation, 1.0f, true);
    EXPECT_FLOAT_EQ(lid.LocalPosition().Y, 100.0f);
    EXPECT_FALSE(animation->IsPlaying());

    Zelk::Helper::AnimationHelper::SampleAnimationNormalized(*animation, 0.0f, false);
    EXPECT_FLOAT_EQ(lid.LocalPosition().Y, 0.0f);
    EXPECT_TRUE(animation->IsPlaying());
    // Three frames of 0.1 s make 0.3 s of a 0.5 s clip, so the lid is at 60. The tolerance allows
    // for rounding in the added frame times.
    world.StepFrames(3, 0.1f);
    EXPECT_NEAR(lid.LocalPosition().Y, 60.0f, 0.01f);

    // This variant takes seconds: 0.25 s is half the clip and gives 50, whereas a normalized 0.25
    // would give 25.
    Zelk::Helper::AnimationHelper::SampleAnimation(*animation, 0.25f, true);
    EXPECT_FLOAT_EQ(lid.LocalPosition().Y, 50.0f);
    EXPECT_FALSE(animation->IsPlaying());
}

}  // namespace
