#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/GameTestSupport.h"
#include "common/Fields.h"
#include "common/TestSupport.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "merge/PlayerMergeItemsManager.h"
#include "missions/SellMissionBoardDisplay.h"
#include "missions/SellMissionDataAsset.h"
#include "missions/SellMissionElements.h"
#include "missions/SellMissionManager.h"
#include "missions/SellMissionRewardsCalculator.h"
#include "resources/PlayerResourcesController.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

using Requirement = std::tuple<std::string, int, int>;

/// The designer's missions as an asset of the resources folder would hold them.
std::shared_ptr<SellMissionDataAsset> MissionAsset(const std::vector<SellMissionData>& missions) {
    auto asset = std::make_shared<SellMissionDataAsset>();
    TestSupport::SetField(*asset, "sellMissionDatas", missions);
    asset->SetPath("missions/Test");
    return asset;
}

SellMissionData Mission(std::vector<Requirement> requirements) {
    std::vector<SellMissionRequirement> list;
    for (const auto& [type, level, quantity] : requirements) {
        list.emplace_back(MergeItemTypeId(type), level, quantity);
    }
    return SellMissionData(std::move(list));
}

/// A board of 4 x 4 with the mission manager, its calculator (XP 1 and Gold 2 per unit of weight)
/// and the resources controller beside it.
struct Missions {
    explicit Missions(std::vector<SellMissionData> authored, int atOneTime = 3, std::vector<int> levels = {6, 6, 4})
        : content(std::move(levels)), board(GameBoard::Options{.width = 4, .height = 4}) {
        Engine::SceneObject& object = board.world.CreateObject("Missions");
        object.SetShown(false);
        resources = object.AddComponent<PlayerResourcesController>();
        calculator = object.AddComponent<SellMissionRewardsCalculator>();
        calculator->SetResourceWeightMultipliers({{PlayerResourceType::XP, 1.0f}, {PlayerResourceType::Gold, 2.0f}});
        manager = object.AddComponent<SellMissionManager>();
        TestSupport::SetFields(*manager, "sellMissionDataAsset", MissionAsset(authored), "activeMissionsAtOneTime",
                               atOneTime, "playerMergeItemsManager", board.registry, "sellMissionRewardsCalculator",
                               calculator, "playerResourcesController", resources);
        object.SetShown(true);
    }
    /// Takes `count` missions as completed, as a saved game gives them: ids 1 to count (mission 0 is
    /// the one on offer where this is used), made first where there are not that many.
    void SetCompleted(int count) {
        while (manager->AllMissions().size() <= static_cast<std::size_t>(count)) {
            ASSERT_NE(manager->CreateRandomMission(), nullptr);
        }
        std::vector<std::int32_t> completed;
        for (int id = 1; id <= count; ++id) {
            completed.push_back(id);
        }
        manager->RestoreMissions(manager->AllMissions(), Offered(), completed);
        ASSERT_EQ(manager->CompletedMissions().size(), static_cast<std::size_t>(count));
    }
    std::vector<std::int32_t> Offered() const {
        std::vector<std::int32_t> ids;
        for (const SellMission* mission : manager->ActiveMissions()) {
            ids.push_back(mission->MissionId());
        }
        return ids;
    }
    void Fill(int count, const std::string& type, int level) {
        for (int i = 0; i < count; ++i) {
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    if (board.Tile(x, y).CanHoldItem()) {
                        board.Spawn(type, level, x, y);
                        goto placed;
                    }
                }
            }
        placed:;
        }
    }

    GameContent content;
    GameBoard board;
    PlayerResourcesController* resources = nullptr;
    SellMissionRewardsCalculator* calculator = nullptr;
    SellMissionManager* manager = nullptr;
};

std::vector<SellMissionData> FiveAuthored() {
    return {Mission({{"shell", 1, 1}}), Mission({{"leaf", 1, 1}}), Mission({{"gem", 1, 1}}), Mission({{"shell", 2, 1}}),
            Mission({{"leaf", 2, 1}})};
}

TEST(SellMissionManager, OffersTheAuthoredMissionsInOrderThenRandomOnes) {
    Missions m(FiveAuthored());
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{0, 1, 2}));
    m.Fill(1, "leaf", 1);
    m.manager->RequestCompleteMission(1);
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{0, 2, 3}));
    m.Fill(1, "shell", 1);
    m.manager->RequestCompleteMission(0);
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{2, 3, 4}));
    m.Fill(1, "gem", 1);
    m.manager->RequestCompleteMission(2);
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(m.manager->AllMissions().size(), 6u);
    EXPECT_EQ(m.manager->CompletedMissions(), (std::vector<std::int32_t>{1, 0, 2}));
}

TEST(SellMissionManager, CompletingRemovesTheOldestUnlockedItemsPaysAfterTheNewOfferThenRaisesTheUpdate) {
    Missions m({Mission({{"shell", 2, 2}, {"leaf", 1, 1}})});
    MergeItem& lockedShell = m.board.Spawn("shell", 2, 0, 0, true);
    MergeItem& oldest = m.board.Spawn("shell", 2, 1, 0);
    MergeItem& second = m.board.Spawn("shell", 2, 2, 0);
    MergeItem& youngest = m.board.Spawn("shell", 2, 3, 0);
    m.board.Spawn("leaf", 1, 0, 1);
    ASSERT_TRUE(m.manager->CanCompleteMission(0));

    std::vector<std::string> order;
    m.resources->PlayerResourceUpdate().CodeListeners.Add([&](PlayerResourceUpdateInfo info) {
        order.push_back(PlayerResourceTypeName(info.PlayerResourceType) + " +" +
                        std::to_string(info.IntValueChangedEvent.DeltaValue()) + " offer " +
                        std::to_string(m.manager->ActiveMissions().size()));
    });
    m.manager->updatedActiveMissionsAction.Add([&] { order.push_back("updated"); });
    m.manager->RequestCompleteMission(0);

    // Weight 2 x 2 + 1 x 1 = 5: XP 5, Gold 10, paid with the replacement already on offer.
    EXPECT_EQ(order, (std::vector<std::string>{"XP +5 offer 3", "Gold +10 offer 3", "updated"}));
    EXPECT_TRUE(oldest.IsDestroyed());
    EXPECT_TRUE(second.IsDestroyed());
    EXPECT_FALSE(youngest.IsDestroyed());
    EXPECT_FALSE(lockedShell.IsDestroyed());
    EXPECT_EQ(m.board.registry->GetTotalMatchingItems(MergeItemTypeId("leaf"), 1), 0);
    m.board.world.StepFrames(1);
    EXPECT_EQ(m.resources->GetResourceValue(PlayerResourceType::Gold), 10);
}

TEST(SellMissionManager, ARequestForAMissionThatIsNotOnOfferOrCannotBeMetDoesNothing) {
    Missions m(FiveAuthored());
    m.Fill(3, "shell", 2);
    int updates = 0;
    m.manager->updatedActiveMissionsAction.Add([&] { ++updates; });
    for (std::int32_t id : {3, 4, 99, -1, 0}) {  // 3 is met but not offered; 0 is offered but not met
        m.manager->RequestCompleteMission(id);
    }
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(m.board.registry->GetTotalMatchingItems(MergeItemTypeId("shell"), 2), 3);
    EXPECT_EQ(m.resources->GetResourceValue(PlayerResourceType::XP), 0);
}

TEST(SellMissionManager, RequirementsOfOneTypeAndLevelCountTogether) {
    Missions m({Mission({{"shell", 1, 1}, {"shell", 1, 2}, {"leaf", 1, 1}})});
    m.Fill(1, "leaf", 1);
    struct Case {
        int shells;
        bool complete;
    };
    for (const Case c : {Case{2, false}, Case{1, true}}) {  // 2 held, then 3 held
        m.Fill(c.shells, "shell", 1);
        EXPECT_EQ(m.manager->CanCompleteMission(0), c.complete);
        const auto ticks = m.manager->GetRequirementsCompletedForMission(0);
        EXPECT_EQ(ticks, (std::map<std::int32_t, bool>{{0, c.complete}, {1, c.complete}, {2, true}}));
    }
    m.manager->RequestCompleteMission(0);
    EXPECT_EQ(m.manager->CompletedMissions(), std::vector<std::int32_t>{0});
    m.board.world.StepFrames(1);
    EXPECT_EQ(m.board.registry->GetTotalMatchingItems(MergeItemTypeId("shell"), 1), 0);
}

TEST(SellMissionManager, BadAuthoredMissionsAreLeftOutBeforeIdsAreGiven) {
    TestSupport::LogCapture log;
    Missions m({Mission({{"shell", 1, 1}}), Mission({{"driftwood", 1, 1}}), Mission({{"gem", 4, 1}}),
                Mission({{"leaf", 1, 0}}), Mission({{"leaf", 2, 1}})},
               2);
    ASSERT_GE(m.manager->AllMissions().size(), 2u);
    EXPECT_EQ(m.manager->AllMissions()[1].Requirements()[0].TypeId().ItemId(), "leaf");
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{0, 1}));
    struct Case {
        const char* entry;
        const char* fault;
    };
    for (const Case c : {Case{"sellMissionDatas[1]", "unknown item type 'driftwood'"},
                         Case{"sellMissionDatas[2]", "level 4 of 'gem'"}, Case{"sellMissionDatas[3]", "quantity of 0"}}) {
        bool found = false;
        for (const auto& entry : log.Entries()) {
            found = found || (entry.level == Engine::LogLevel::Error && entry.message.find("missions/Test") != std::string::npos &&
                              entry.message.find(c.entry) != std::string::npos &&
                              entry.message.find(c.fault) != std::string::npos);
        }
        EXPECT_TRUE(found) << c.entry << "\n" << log.All();
    }
}

TEST(SellMissionManager, FewerAuthoredMissionsThanTheOfferAreFollowedByRandomOnes) {
    struct Case {
        std::size_t authored;
        int atOneTime;
    };
    for (const Case c : {Case{0, 3}, Case{1, 4}, Case{2, 2}}) {
        auto all = FiveAuthored();
        all.resize(c.authored);
        Missions m(all, c.atOneTime);
        std::vector<std::int32_t> expected(static_cast<std::size_t>(c.atOneTime));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            expected[i] = static_cast<std::int32_t>(i);
        }
        EXPECT_EQ(m.Offered(), expected) << c.authored << " authored";
        EXPECT_EQ(m.manager->AllMissions().size(), std::max<std::size_t>(c.authored, expected.size()));
    }
}

TEST(SellMissionManager, RandomMissionsGetHarderFromTheSixthCompletion) {
    Missions m({}, 1);
    Engine::Random::Seed(5);
    for (int completed = 0; completed < 9; ++completed) {
        m.SetCompleted(completed);
        for (int draw = 0; draw < 30; ++draw) {
            const SellMission* mission = m.manager->CreateRandomMission();
            ASSERT_NE(mission, nullptr);
            EXPECT_EQ(mission->MissionId(), static_cast<std::int32_t>(m.manager->AllMissions().size()) - 1);
            const auto& requirements = mission->Requirements();
            std::set<std::string> types;
            for (const auto& requirement : requirements) {
                types.insert(requirement.TypeId().ItemId());
                if (completed < 6) {
                    EXPECT_TRUE(requirement.Level() == 1 || requirement.Level() == 2);
                    EXPECT_EQ(requirement.Quantity(), 1);
                } else {
                    EXPECT_TRUE(requirement.Level() == 2 || requirement.Level() == 3);
                    EXPECT_EQ(requirement.Quantity(), 2);
                }
            }
            EXPECT_EQ(types.size(), requirements.size());
            EXPECT_EQ(requirements.size() == 1 || (completed >= 6 && requirements.size() == 2), true);
        }
    }
}

TEST(SellMissionManager, ARandomMissionNeverAsksForMoreTypesThanThereAre) {
    Missions m({}, 1, {5});
    m.SetCompleted(8);
    Engine::Random::Seed(3);
    for (int draw = 0; draw < 40; ++draw) {
        const SellMission* mission = m.manager->CreateRandomMission();
        ASSERT_NE(mission, nullptr);
        EXPECT_EQ(mission->Requirements().size(), 1u);
    }
}

TEST(SellMissionManager, WithoutAnyItemTypeNoRandomMissionIsMadeAndTheErrorSaysWhy) {
    TestSupport::LogCapture log;
    Missions m({}, 2, {});
    EXPECT_TRUE(m.manager->ActiveMissions().empty());
    EXPECT_EQ(m.manager->CreateRandomMission(), nullptr);
    EXPECT_GE(log.Count(Engine::LogLevel::Error, "no random mission can be made"), 1u);
}

TEST(SellMissionRewardsCalculatorComponent, ASecondMultiplierOfOneResourceIsDroppedWithAnError) {
    TestSupport::LogCapture log;
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("Calculator");
    object.SetShown(false);
    auto* calculator = object.AddComponent<SellMissionRewardsCalculator>();
    calculator->SetResourceWeightMultipliers(
        {{PlayerResourceType::Gold, 2.0f}, {PlayerResourceType::XP, 1.0f}, {PlayerResourceType::Gold, 9.0f}});
    object.SetShown(true);
    ASSERT_EQ(calculator->ResourceWeightMultipliers().size(), 2u);
    EXPECT_FLOAT_EQ(calculator->ResourceWeightMultipliers()[0].multiplier, 2.0f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "resourceWeightMultipliers[2] names Gold again"), 1u);
}

/// The mission board built in code beside a mission manager: slots of two requirement elements
/// each, and reward elements for the resources given.
struct Board {
    Board(Missions& missions, int slotCount, std::vector<PlayerResourceType> rewardTypes) {
        Engine::World& world = missions.board.world;
        Engine::SceneObject& root = world.CreateObject("MissionBoard");
        root.SetShown(false);
        panel = &world.CreateObject("Panel", &root);
        std::vector<SellMissionElement*> slotList;
        for (int s = 0; s < slotCount; ++s) {
            Engine::SceneObject& slotObject = world.CreateObject("Slot", panel);
            std::vector<SellMissionRequirementElement*> requirements;
            for (int r = 0; r < 2; ++r) {
                Engine::SceneObject& object = world.CreateObject("Requirement", &slotObject);
                auto* quantity = world.CreateObject("Quantity", &object).AddComponent<Engine::TextLabel>();
                Engine::SceneObject& frame = world.CreateObject("Frame", &object);
                frame.SetSize({90, 90});
                auto* image = world.CreateObject("Picture", &frame).AddComponent<Engine::Image>();
                Engine::SceneObject& tick = world.CreateObject("Tick", &object);
                auto* element = object.AddComponent<SellMissionRequirementElement>();
                TestSupport::SetFields(*element, "textQuantity", quantity, "imageItem", image, "parentRectTransform",
                                       &frame, "completeObject", &tick);
                requirements.push_back(element);
            }
            Engine::SceneObject& collectObject = world.CreateObject("Collect", &slotObject);
            std::vector<SellMissionRewardElement*> rewards;
            for (PlayerResourceType type : rewardTypes) {
                Engine::SceneObject& object = world.CreateObject("Reward", &collectObject);
                auto* label = object.AddComponent<Engine::TextLabel>();
                auto* reward = object.AddComponent<SellMissionRewardElement>();
                TestSupport::SetFields(*reward, "resourceType", type, "textValue", label);
                rewards.push_back(reward);
            }
            Engine::SceneObject& blocker = world.CreateObject("Blocker", &collectObject);
            auto* collect = collectObject.AddComponent<SellMissionCollectElement>();
            TestSupport::SetFields(*collect, "sellMissionRewardElements", rewards, "overlayBlocker", &blocker);
            auto* slot = slotObject.AddComponent<SellMissionElement>();
            TestSupport::SetFields(*slot, "sellMissionRequirementElements", requirements, "sellMissionCollectElement",
                                   collect);
            slotList.push_back(slot);
        }
        slots = slotList;
        display = root.AddComponent<SellMissionBoardDisplay>();
        TestSupport::SetFields(*display, "sellMissionManager", missions.manager, "sellMissionElements", slotList,
                               "panelObject", panel);
        root.SetShown(true);
        panel->SetShown(false);
    }
    std::string Quantity(int slot, int requirement) const {
        return slots[slot]->RequirementElements()[requirement]->TextQuantity()->Text();
    }
    bool Blocked(int slot) const { return slots[slot]->CollectElement()->OverlayBlocker()->IsShownSelf(); }

    Engine::SceneObject* panel = nullptr;
    std::vector<SellMissionElement*> slots;
    SellMissionBoardDisplay* display = nullptr;
};

TEST(SellMissionBoardDisplay, FillsOneSlotPerOfferedMissionAndHidesTheRest) {
    Missions m({Mission({{"shell", 1, 2}}), Mission({{"leaf", 2, 1}, {"gem", 1, 1}}), Mission({{"gem", 3, 1}})});
    Board b(m, 4, {PlayerResourceType::XP, PlayerResourceType::Gold});
    m.Fill(2, "shell", 1);
    b.display->Display(true);
    EXPECT_TRUE(b.panel->IsShownSelf());
    EXPECT_TRUE(b.slots[2]->Owner().IsShownSelf());
    EXPECT_FALSE(b.slots[3]->Owner().IsShownSelf());
    EXPECT_EQ(b.slots[1]->MissionId(), 1);
    EXPECT_EQ(b.Quantity(0, 0), "X2");
    EXPECT_TRUE(b.slots[0]->RequirementElements()[0]->CompleteObject()->IsShownSelf());
    EXPECT_FALSE(b.slots[0]->RequirementElements()[1]->Owner().IsShownSelf());
    EXPECT_TRUE(b.slots[1]->RequirementElements()[1]->Owner().IsShownSelf());
    EXPECT_FALSE(b.slots[1]->RequirementElements()[0]->CompleteObject()->IsShownSelf());
    EXPECT_FALSE(b.Blocked(0));
    EXPECT_TRUE(b.Blocked(1));
    // The picture is the level's sprite, fitted to its frame.
    const Engine::Image* picture = b.slots[2]->RequirementElements()[0]->ImageItem();
    EXPECT_EQ(picture->Sprite(), MergeItemDataAccessor::GetVariantData(MergeItemTypeId("gem"), 3).Sprite());
    EXPECT_FLOAT_EQ(std::max(picture->Owner().Width(), picture->Owner().Height()), 90.0f);
    // Weight 2: XP 2, Gold 4.
    EXPECT_EQ(b.slots[0]->CollectElement()->RewardElements()[1]->TextValue()->Text(), "4");
    b.display->Display(false);
    EXPECT_FALSE(b.panel->IsShownSelf());
}

TEST(SellMissionBoardDisplay, CollectingMovesTheLaterMissionsUpAndAStalePressIsHarmless) {
    Missions m({Mission({{"shell", 1, 1}}), Mission({{"leaf", 1, 1}}), Mission({{"gem", 1, 1}}), Mission({{"leaf", 2, 1}})});
    Board b(m, 3, {PlayerResourceType::XP, PlayerResourceType::Gold});
    m.Fill(1, "shell", 1);
    b.display->Display(true);
    b.slots[0]->OnCompleteOptionPressed();
    EXPECT_EQ(b.slots[0]->MissionId(), 1);
    EXPECT_EQ(b.slots[1]->MissionId(), 2);
    EXPECT_EQ(b.slots[2]->MissionId(), 3);
    EXPECT_TRUE(b.Blocked(0));
    // The same slot pressed again now shows a mission that cannot be met: nothing happens.
    b.slots[0]->OnCompleteOptionPressed();
    EXPECT_EQ(m.manager->CompletedMissions(), std::vector<std::int32_t>{0});
}

TEST(SellMissionBoardDisplay, ASlotWithoutAnElementForARewardSkipsItWithAnErrorAndTheOthersStillRefresh) {
    TestSupport::LogCapture log;
    Missions m({Mission({{"shell", 1, 1}}), Mission({{"leaf", 2, 1}})});
    Board b(m, 2, {PlayerResourceType::XP});
    b.display->Display(true);
    EXPECT_EQ(b.slots[1]->MissionId(), 1);
    EXPECT_EQ(b.slots[1]->CollectElement()->RewardElements()[0]->TextValue()->Text(), "2");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no reward element shows Gold"), 2u);
}

}  // namespace
