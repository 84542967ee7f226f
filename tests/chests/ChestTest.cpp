#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChestsTestAccess.h"
#include "Zelk/Helper/AnimationHelper.h"
#include "board/GameTestSupport.h"
#include "common/TestSupport.h"
#include "engine/content/AnimationClip.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

std::shared_ptr<Engine::AnimationClip> LidClip() {
    Engine::AnimationCurve curve;
    curve.path = "Lid";
    curve.property = Engine::AnimatedProperty::LocalPositionY;
    curve.keys = {{0.0f, 0.0f}, {0.5f, 100.0f}};
    return std::make_shared<Engine::AnimationClip>(0.5f, false, std::vector<Engine::AnimationCurve>{curve});
}

/// A board with the chest manager, the player's energy and chests built in code.
struct Chests {
    Chests() : board(GameBoard::Options{.width = 3, .height = 3}) {
        Engine::SceneObject& managers = board.world.CreateObject("Managers");
        managersObject = &managers;
        managers.SetShown(false);
        playerEnergy = managers.AddComponent<EnergyComponent>();
        playerEnergy->SetMaxEnergy(5);
        resources = managers.AddComponent<PlayerResourcesController>();
        energy = managers.AddComponent<EnergyManager>();
        ChestsTestAccess::SetEnergyManager(*energy, playerEnergy, resources);
        parent = &board.world.CreateObject("Chests", board.boardRoot);
        parent->SetShown(false);
        manager = managers.AddComponent<ChestManager>();
        ChestsTestAccess::SetManager(*manager, parent, board.spawner, energy);
        manager->ChestStateDescription().CodeListeners.Add([this](std::string text) { texts.push_back(text); });
    }
    Chest& AddChest(const std::string& name, std::vector<std::string> types) {
        Engine::SceneObject& object = board.world.CreateObject(name, parent);
        board.world.CreateObject("Lid", &object);
        auto* stock = object.AddComponent<EnergyComponent>();
        stock->SetMaxEnergy(3);
        auto* animation = object.AddComponent<Engine::AnimationPlayer>();
        animation->SetClip(LidClip());
        auto* chest = object.AddComponent<Chest>();
        std::vector<MergeItemTypeId> ids;
        for (const auto& type : types) {
            ids.emplace_back(type);
        }
        ChestsTestAccess::SetChest(*chest, std::move(ids), stock, animation);
        return *chest;
    }
    void Start() {
        parent->SetShown(true);
        managersObject->SetShown(true);
        board.world.StepFrames(1);
    }
    void Tap(Chest& chest) {
        manager->OnTouchDown(&chest.Owner());
        manager->OnSelectedObject(&chest.Owner());
    }

    GameContent content;
    GameBoard board;
    EnergyComponent* playerEnergy = nullptr;
    PlayerResourcesController* resources = nullptr;
    EnergyManager* energy = nullptr;
    ChestManager* manager = nullptr;
    Engine::SceneObject* parent = nullptr;
    Engine::SceneObject* managersObject = nullptr;
    std::vector<std::string> texts;
};

TEST(Chest, AChestWithoutTypesIsRefusedAtLoadAndAPressOnItDoesNothing) {
    TestSupport::LogCapture log;
    Chests c;
    Chest& empty = c.AddChest("EmptyChest", {});
    c.Start();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "EmptyChest"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "lists no item type"), 1u);
    const std::size_t errors = log.Count(Engine::LogLevel::Error);
    for (int tap = 0; tap < 3; ++tap) {
        c.Tap(empty);
    }
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_TRUE(c.texts.empty());
    EXPECT_EQ(c.energy->CurrentEnergy(), 5);
    EXPECT_EQ(empty.EnergyComponent()->GetCurrentEnergyTotal(), 3);
    EXPECT_TRUE(c.board.registry->ActiveMergeItems().empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), errors);
}

TEST(Chest, AnUnknownTypeIsLeftOutWithAnErrorNamingTheChest) {
    TestSupport::LogCapture log;
    Chests c;
    Chest& chest = c.AddChest("ShoreChest", {"shell", "driftwood", "leaf"});
    c.Start();
    EXPECT_EQ(chest.SpawnedItemTypes(), (std::vector<MergeItemTypeId>{MergeItemTypeId("shell"), MergeItemTypeId("leaf")}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "ShoreChest"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "'driftwood'"), 1u);
    c.Tap(chest);
    EXPECT_EQ(c.texts, std::vector<std::string>{"Chest Spawns:\nshell, leaf"});
}

TEST(Chest, PressesOnTheOpenChestSpendUntilEnergyOrStockRunsOut) {
    Chests c;
    Chest& chest = c.AddChest("Chest", {"gem"});
    c.Start();
    c.Tap(chest);
    for (int tap = 0; tap < 4; ++tap) {
        c.Tap(chest);
    }
    EXPECT_EQ(c.texts, (std::vector<std::string>{"Chest Spawns:\ngem", "Chest Spawns:\ngem", "Chest Spawns:\ngem",
                                                 "Chest Spawns:\ngem", ChestManager::ChestEmptyText}));
    EXPECT_EQ(c.energy->CurrentEnergy(), 2);
    EXPECT_EQ(chest.EnergyComponent()->GetCurrentEnergyTotal(), 0);
    EXPECT_EQ(c.board.registry->ActiveMergeItems().size(), 3u);
    for (const auto& item : c.board.registry->ActiveMergeItems()) {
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
    EXPECT_FLOAT_EQ(lid.LocalPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(chest.AnimationComponentOpen()->Speed(), 1.0f);
    c.board.world.StepFrames(60);
    EXPECT_FLOAT_EQ(lid.LocalPosition().y, 100.0f);
    chest.OpenChest(true);  // already open: nothing
    EXPECT_FALSE(chest.AnimationComponentOpen()->IsPlaying());
    chest.OpenChest(false);
    EXPECT_FALSE(chest.IsOpen());
    EXPECT_FLOAT_EQ(chest.AnimationComponentOpen()->Speed(), -1.0f);
    EXPECT_FLOAT_EQ(lid.LocalPosition().y, 100.0f);
    c.board.world.StepFrames(60);
    EXPECT_FLOAT_EQ(lid.LocalPosition().y, 0.0f);
}

TEST(AnimationHelper, SamplingPosesAtOnceAndStopsOrPlaysOn) {
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("Animated");
    Engine::SceneObject& lid = world.CreateObject("Lid", &object);
    auto* animation = object.AddComponent<Engine::AnimationPlayer>();
    animation->SetClip(LidClip());

    Zelk::Helper::AnimationHelper::SampleAnimationNormalized(*animation, 1.0f, true);
    EXPECT_FLOAT_EQ(lid.LocalPosition().y, 100.0f);
    EXPECT_FALSE(animation->IsPlaying());

    Zelk::Helper::AnimationHelper::SampleAnimationNormalized(*animation, 0.0f, false);
    EXPECT_FLOAT_EQ(lid.LocalPosition().y, 0.0f);
    EXPECT_TRUE(animation->IsPlaying());
    world.StepFrames(3, 0.1f);
    EXPECT_NEAR(lid.LocalPosition().y, 60.0f, 0.01f);

    Zelk::Helper::AnimationHelper::SampleAnimation(*animation, 0.25f, true);
    EXPECT_FLOAT_EQ(lid.LocalPosition().y, 50.0f);
    EXPECT_FALSE(animation->IsPlaying());
}

}  // namespace
