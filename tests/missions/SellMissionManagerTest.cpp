/*
 * Checks how sell missions are offered, completed, paid, generated at random and shown, on a 4 x 4
 * board built in code. The Missions helper wires a manager, calculator and resources controller
 * into the board's world; a test then places items, requests completions or random missions, and
 * reads back the offer, the resources, the registry or the captured log. The Board helper adds a
 * mission board display to that same world, so it needs a live Missions object and must not
 * outlive it.
 */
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
    // Errors about bad entries quote this path, and the test of bad authored missions searches the
    // log for it.
    asset->SetPath("missions/Test");
    return asset;
}

// Each tuple is type, level, quantity, and its position becomes the requirement's index. Nothing
// is checked here, so an unknown type or a quantity of 0 reaches the manager, which has to reject
// it.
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
    // Each number in `levels` makes one item type, so {5} gives a single type and {} gives none.
    // An `authored` list shorter than `atOneTime` leaves the manager to fill the offer with random
    // missions.
    explicit Missions(std::vector<SellMissionData> authored, int atOneTime = 3, std::vector<int> levels = {6, 6, 4})
        : Content(std::move(levels)), Board(GameBoard::Options{.Width = 4, .Height = 4}) {
        Engine::SceneObject& object = Board.World.CreateObject("Missions");
        // Hidden while the components are added and wired, so that they are first shown with every
        // field in place; the manager already has its offer when the constructor returns.
        object.SetShown(false);
        Resources = object.AddComponent<PlayerResourcesController>();
        Calculator = object.AddComponent<SellMissionRewardsCalculator>();
        Calculator->SetResourceWeightMultipliers({{PlayerResourceType::XP, 1.0f}, {PlayerResourceType::Gold, 2.0f}});
        Manager = object.AddComponent<SellMissionManager>();
        TestSupport::SetFields(*Manager, "sellMissionDataAsset", MissionAsset(authored), "activeMissionsAtOneTime",
                               atOneTime, "playerMergeItemsManager", Board.Registry, "sellMissionRewardsCalculator",
                               Calculator, "playerResourcesController", Resources);
        object.SetShown(true);
    }
    /// Takes `count` missions as completed, as a saved game gives them: ids 1 to count (mission 0 is
    /// the one on offer where this is used), made first where there are not that many.
    void SetCompleted(int count) {
        // Ids start at 0, so completing ids 1 to `count` takes `count` + 1 missions. With only
        // mission 0 present, a count of 8 creates eight more, ids 1 to 8.
        while (Manager->AllMissions().size() <= static_cast<std::size_t>(count)) {
            // A failed ASSERT returns from this helper only; the calling test runs on with the
            // failure recorded.
            ASSERT_NE(Manager->CreateRandomMission(), nullptr);
        }
        std::vector<std::int32_t> completed;
        for (int id = 1; id <= count; ++id) {
            completed.push_back(id);
        }
        // Missions and offer go back in as they were, so the completed list is the one thing that
        // changes. No items are taken and nothing has to be met, unlike with
        // RequestCompleteMission.
        Manager->RestoreMissions(Manager->AllMissions(), Offered(), completed);
        ASSERT_EQ(Manager->CompletedMissions().size(), static_cast<std::size_t>(count));
    }
    // Keeps the manager's order, because the tests compare whole sequences: a new mission must
    // appear at the end, not in the gap left by the completed one.
    std::vector<std::int32_t> Offered() const {
        std::vector<std::int32_t> ids;
        for (const SellMission* mission : Manager->ActiveMissions()) {
            ids.push_back(mission->MissionId());
        }
        return ids;
    }
    // Puts each item on the first free tile, scanning x within y from (0, 0). Repeated calls add
    // to what is there. On a full board the scan ends without placing anything and reports no
    // failure, so a test must leave enough free tiles.
    void Fill(int count, const std::string& type, int level) {
        for (int i = 0; i < count; ++i) {
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    if (Board.Tile(x, y).CanHoldItem()) {
                        Board.Spawn(type, level, x, y);
                        // Leaves both tile loops at once; a plain break would end only the x loop
                        // and place another item in the next row.
                        goto placed;
                    }
                }
            }
        // The empty statement gives the label something to stand on at the end of the loop body.
        placed:;
        }
    }

    // Declared before Board so that the item data exists before the board is built and is torn
    // down after it.
    GameContent Content;
    GameBoard Board;
    // These three point to components living in Board's world and are valid only as long as it is.
    PlayerResourcesController* Resources = nullptr;
    SellMissionRewardsCalculator* Calculator = nullptr;
    SellMissionManager* Manager = nullptr;
};

// Ids follow list position: 0 shell 1, 1 leaf 1, 2 gem 1, 3 shell 2, 4 leaf 2. No two want the
// same type and level, so a single spawned item meets exactly one of them.
std::vector<SellMissionData> FiveAuthored() {
    return {Mission({{"shell", 1, 1}}), Mission({{"leaf", 1, 1}}), Mission({{"gem", 1, 1}}), Mission({{"shell", 2, 1}}),
            Mission({{"leaf", 2, 1}})};
}

TEST(SellMissionManager, OffersTheAuthoredMissionsInOrderThenRandomOnes) {
    Missions m(FiveAuthored());
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{0, 1, 2}));
    m.Fill(1, "leaf", 1);
    m.Manager->RequestCompleteMission(1);
    // Mission 1 leaves from the middle, 0 and 2 close up, and 3, the next authored one, joins at
    // the end.
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{0, 2, 3}));
    m.Fill(1, "shell", 1);
    m.Manager->RequestCompleteMission(0);
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{2, 3, 4}));
    m.Fill(1, "gem", 1);
    m.Manager->RequestCompleteMission(2);
    // All five authored missions have now been offered, so the newcomer is random and takes the
    // next free id, 5.
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(m.Manager->AllMissions().size(), 6u);
    // Completed ids are kept in the order of completion, not sorted.
    EXPECT_EQ(m.Manager->CompletedMissions(), (std::vector<std::int32_t>{1, 0, 2}));
}

TEST(SellMissionManager, CompletingRemovesTheOldestUnlockedItemsPaysAfterTheNewOfferThenRaisesTheUpdate) {
    // One authored mission for an offer of three, so two random ones stand beside it.
    Missions m({Mission({{"shell", 2, 2}, {"leaf", 1, 1}})});
    // Spawned first on purpose: if locked items counted, this one would be the oldest and would be
    // taken.
    MergeItem& lockedShell = m.Board.Spawn("shell", 2, 0, 0, true);
    MergeItem& oldest = m.Board.Spawn("shell", 2, 1, 0);
    MergeItem& second = m.Board.Spawn("shell", 2, 2, 0);
    MergeItem& youngest = m.Board.Spawn("shell", 2, 3, 0);
    m.Board.Spawn("leaf", 1, 0, 1);
    ASSERT_TRUE(m.Manager->CanCompleteMission(0));

    std::vector<std::string> order;
    m.Resources->PlayerResourceUpdate().CodeListeners.Add([&](PlayerResourceUpdateInfo info) {
        // Each payment records the size of the offer at that moment. A 2 would mean that the
        // reward was paid before the replacement mission was added.
        order.push_back(PlayerResourceTypeName(info.PlayerResourceType) + " +" +
                        std::to_string(info.IntValueChangedEvent.DeltaValue()) + " offer " +
                        std::to_string(m.Manager->ActiveMissions().size()));
    });
    m.Manager->updatedActiveMissionsAction.Add([&] { order.push_back("updated"); });
    m.Manager->RequestCompleteMission(0);

    // Weight 2 x 2 + 1 x 1 = 5: XP 5, Gold 10, paid with the replacement already on offer.
    EXPECT_EQ(order, (std::vector<std::string>{"XP +5 offer 3", "Gold +10 offer 3", "updated"}));
    EXPECT_TRUE(oldest.IsDestroyed());
    EXPECT_TRUE(second.IsDestroyed());
    // The mission wants two shells of level 2 and three unlocked ones are held, so the last to
    // arrive must stay.
    EXPECT_FALSE(youngest.IsDestroyed());
    EXPECT_FALSE(lockedShell.IsDestroyed());
    // The registry's count falls within the request itself; no frame has been stepped yet.
    EXPECT_EQ(m.Board.Registry->GetTotalMatchingItems(MergeItemTypeId("leaf"), 1), 0);
    m.Board.World.StepFrames(1);
    EXPECT_EQ(m.Resources->GetResourceValue(PlayerResourceType::Gold), 10);
}

TEST(SellMissionManager, ARequestForAMissionThatIsNotOnOfferOrCannotBeMetDoesNothing) {
    Missions m(FiveAuthored());
    // Mission 3 wants one shell of level 2. Were it completed without being on offer, one of these
    // three would be gone and the count below would be 2.
    m.Fill(3, "shell", 2);
    int updates = 0;
    m.Manager->updatedActiveMissionsAction.Add([&] { ++updates; });
    for (std::int32_t id : {3, 4, 99, -1, 0}) {  // 3 is met but not offered; 0 is offered but not met
        // Of the remaining ids, 4 is neither offered nor met, and 99 and -1 belong to no mission.
        m.Manager->RequestCompleteMission(id);
    }
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(m.Board.Registry->GetTotalMatchingItems(MergeItemTypeId("shell"), 2), 3);
    EXPECT_EQ(m.Resources->GetResourceValue(PlayerResourceType::XP), 0);
}

TEST(SellMissionManager, RequirementsOfOneTypeAndLevelCountTogether) {
    // The two shell requirements add up to 1 + 2 = 3 shells of level 1.
    Missions m({Mission({{"shell", 1, 1}, {"shell", 1, 2}, {"leaf", 1, 1}})});
    m.Fill(1, "leaf", 1);
    struct Case {
        int Shells;
        bool Complete;
    };
    for (const Case c : {Case{2, false}, Case{1, true}}) {  // 2 held, then 3 held
        // Fill adds to the board, so the second round brings the 2 shells held up to 3.
        m.Fill(c.Shells, "shell", 1);
        EXPECT_EQ(m.Manager->CanCompleteMission(0), c.Complete);
        const auto ticks = m.Manager->GetRequirementsCompletedForMission(0);
        // Keys are requirement indexes. With 2 shells held neither shell requirement is ticked,
        // although the first alone asks for just 1, because both are judged against the joint need
        // of 3; the leaf is ticked throughout.
        EXPECT_EQ(ticks, (std::map<std::int32_t, bool>{{0, c.Complete}, {1, c.Complete}, {2, true}}));
    }
    m.Manager->RequestCompleteMission(0);
    EXPECT_EQ(m.Manager->CompletedMissions(), std::vector<std::int32_t>{0});
    m.Board.World.StepFrames(1);
    // All 3 shells are gone, so the completion took the quantities of both requirements and not
    // just one.
    EXPECT_EQ(m.Board.Registry->GetTotalMatchingItems(MergeItemTypeId("shell"), 1), 0);
}

TEST(SellMissionManager, BadAuthoredMissionsAreLeftOutBeforeIdsAreGiven) {
    // Must exist before Missions is built: the bad entries are reported during that construction.
    TestSupport::LogCapture log;
    Missions m({Mission({{"shell", 1, 1}}), Mission({{"driftwood", 1, 1}}), Mission({{"gem", 4, 1}}),
                Mission({{"leaf", 1, 0}}), Mission({{"leaf", 2, 1}})},
               2);
    // Guards the index into the list on the next line.
    ASSERT_GE(m.Manager->AllMissions().size(), 2u);
    // The leaf mission was fifth in the asset and gets id 1, since the three bad entries between
    // are dropped before numbering. The errors still name the asset's own positions, 1 to 3.
    EXPECT_EQ(m.Manager->AllMissions()[1].Requirements()[0].TypeId().ItemId(), "leaf");
    EXPECT_EQ(m.Offered(), (std::vector<std::int32_t>{0, 1}));
    struct Case {
        const char* Entry;
        const char* Fault;
    };
    for (const Case c : {Case{"sellMissionDatas[1]", "unknown item type 'driftwood'"},
                         Case{"sellMissionDatas[2]", "level 4 of 'gem'"}, Case{"sellMissionDatas[3]", "quantity of 0"}}) {
        bool found = false;
        for (const auto& entry : log.Entries()) {
            // The level, path, entry and fault must all be found in one log entry; spread over
            // several entries they would not count.
            found =
                found ||
                (entry.Level == Engine::LogLevel::Error && entry.Message.find("missions/Test") != std::string::npos &&
                 entry.Message.find(c.Entry) != std::string::npos && entry.Message.find(c.Fault) != std::string::npos);
        }
        EXPECT_TRUE(found) << c.Entry << "\n" << log.All();
    }
}

TEST(SellMissionManager, FewerAuthoredMissionsThanTheOfferAreFollowedByRandomOnes) {
    struct Case {
        std::size_t Authored;
        int AtOneTime;
    };
    // No authored mission, fewer than the offer, and exactly as many.
    for (const Case c : {Case{0, 3}, Case{1, 4}, Case{2, 2}}) {
        auto all = FiveAuthored();
        all.resize(c.Authored);
        Missions m(all, c.AtOneTime);
        std::vector<std::int32_t> expected(static_cast<std::size_t>(c.AtOneTime));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Random missions continue the authored numbering, so the offer reads 0, 1, 2 and so
            // on without a gap.
            expected[i] = static_cast<std::int32_t>(i);
        }
        EXPECT_EQ(m.Offered(), expected) << c.Authored << " authored";
        // Gives 3, 1 + 3 = 4 and 2 for the three cases: no random mission is made beyond what the
        // offer needs.
        EXPECT_EQ(m.Manager->AllMissions().size(), std::max<std::size_t>(c.Authored, expected.size()));
    }
}

TEST(SellMissionManager, RandomMissionsGetHarderFromTheSixthCompletion) {
    Missions m({}, 1);
    // Makes the draws repeatable. Mission 0 was already created with the manager, before this
    // seed.
    Engine::Random::Seed(5);
    for (int completed = 0; completed < 9; ++completed) {
        // The 30 missions drawn in each round stay in the manager's list, so after the first round
        // there are enough ids to mark as completed.
        m.SetCompleted(completed);
        for (int draw = 0; draw < 30; ++draw) {
            const SellMission* mission = m.Manager->CreateRandomMission();
            ASSERT_NE(mission, nullptr);
            // The new mission is already in the list when this is read, so the last id is the size
            // less one.
            EXPECT_EQ(mission->MissionId(), static_cast<std::int32_t>(m.Manager->AllMissions().size()) - 1);
            const auto& requirements = mission->Requirements();
            std::set<std::string> types;
            for (const auto& requirement : requirements) {
                types.insert(requirement.TypeId().ItemId());
                // With 0 to 5 completed a mission asks for 1 item of level 1 or 2; from 6 on it
                // asks for 2 of level 2 or 3.
                if (completed < 6) {
                    EXPECT_TRUE(requirement.Level() == 1 || requirement.Level() == 2);
                    EXPECT_EQ(requirement.Quantity(), 1);
                } else {
                    EXPECT_TRUE(requirement.Level() == 2 || requirement.Level() == 3);
                    EXPECT_EQ(requirement.Quantity(), 2);
                }
            }
            // Fewer types than requirements would mean that a mission named the same type twice.
            EXPECT_EQ(types.size(), requirements.size());
            // A second requirement is allowed from 6 completions on but not demanded, since the
            // number is drawn at random.
            EXPECT_EQ(requirements.size() == 1 || (completed >= 6 && requirements.size() == 2), true);
        }
    }
}

TEST(SellMissionManager, ARandomMissionNeverAsksForMoreTypesThanThereAre) {
    Missions m({}, 1, {5});
    // Eight completions is past the threshold of 6, where two requirements become possible; the
    // single item type has to hold them to one.
    m.SetCompleted(8);
    Engine::Random::Seed(3);
    // Many draws, because one mission with a single requirement could be chance.
    for (int draw = 0; draw < 40; ++draw) {
        const SellMission* mission = m.Manager->CreateRandomMission();
        ASSERT_NE(mission, nullptr);
        EXPECT_EQ(mission->Requirements().size(), 1u);
    }
}

TEST(SellMissionManager, WithoutAnyItemTypeNoRandomMissionIsMadeAndTheErrorSaysWhy) {
    TestSupport::LogCapture log;
    Missions m({}, 2, {});
    // The offer stays empty instead of holding null entries, so code walking it needs no null
    // check for this case.
    EXPECT_TRUE(m.Manager->ActiveMissions().empty());
    EXPECT_EQ(m.Manager->CreateRandomMission(), nullptr);
    // At least one, not exactly one: filling the offer and the direct call above can each report
    // the failure.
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
    // The first entry for Gold wins: 2 is kept and the later 9 dropped.
    EXPECT_FLOAT_EQ(calculator->ResourceWeightMultipliers()[0].multiplier, 2.0f);
    // The index in the message is the position in the list as given, where the repeated entry is
    // third.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "resourceWeightMultipliers[2] names Gold again"), 1u);
}

/// The mission board built in code beside a mission manager: slots of two requirement elements
/// each, and reward elements for the resources given.
struct Board {
    // Builds root, panel and slots from the top down, each component being wired once its child
    // objects exist. The number of slots is independent of the size of the offer, so tests can
    // have too many or too few.
    Board(Missions& missions, int slotCount, std::vector<PlayerResourceType> rewardTypes) {
        Engine::World& world = missions.Board.World;
        Engine::SceneObject& root = world.CreateObject("MissionBoard");
        root.SetShown(false);
        Panel = &world.CreateObject("Panel", &root);
        std::vector<SellMissionElement*> slotList;
        for (int s = 0; s < slotCount; ++s) {
            Engine::SceneObject& slotObject = world.CreateObject("Slot", Panel);
            std::vector<SellMissionRequirementElement*> requirements;
            for (int r = 0; r < 2; ++r) {
                Engine::SceneObject& object = world.CreateObject("Requirement", &slotObject);
                auto* quantity = world.CreateObject("Quantity", &object).AddComponent<Engine::TextLabel>();
                Engine::SceneObject& frame = world.CreateObject("Frame", &object);
                // The picture test relies on this size: it expects the fitted image's longer side
                // to be 90.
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
            // A resource left out of `rewardTypes` gets no element, which is how a test provokes
            // the missing reward error.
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
        Slots = slotList;
        Display = root.AddComponent<SellMissionBoardDisplay>();
        TestSupport::SetFields(*Display, "sellMissionManager", missions.Manager, "sellMissionElements", slotList,
                               "panelObject", Panel);
        root.SetShown(true);
        // The board starts closed under a shown root, so a test has to call Display(true) to bring
        // it up.
        Panel->SetShown(false);
    }
    // Indexes are not checked: `slot` must be below the slot count and `requirement` below 2.
    std::string Quantity(int slot, int requirement) const {
        return Slots[slot]->RequirementElements()[requirement]->TextQuantity()->Text();
    }
    // The blocker covers the collect option while the mission cannot be completed, so true means
    // not collectable.
    bool Blocked(int slot) const { return Slots[slot]->CollectElement()->OverlayBlocker()->IsShownSelf(); }

    Engine::SceneObject* Panel = nullptr;
    std::vector<SellMissionElement*> Slots;
    SellMissionBoardDisplay* Display = nullptr;
};

TEST(SellMissionBoardDisplay, FillsOneSlotPerOfferedMissionAndHidesTheRest) {
    Missions m({Mission({{"shell", 1, 2}}), Mission({{"leaf", 2, 1}, {"gem", 1, 1}}), Mission({{"gem", 3, 1}})});
    Board b(m, 4, {PlayerResourceType::XP, PlayerResourceType::Gold});
    m.Fill(2, "shell", 1);
    b.Display->Display(true);
    EXPECT_TRUE(b.Panel->IsShownSelf());
    EXPECT_TRUE(b.Slots[2]->Owner().IsShownSelf());
    // Three missions on offer leave the fourth slot without one.
    EXPECT_FALSE(b.Slots[3]->Owner().IsShownSelf());
    EXPECT_EQ(b.Slots[1]->MissionId(), 1);
    EXPECT_EQ(b.Quantity(0, 0), "X2");
    EXPECT_TRUE(b.Slots[0]->RequirementElements()[0]->CompleteObject()->IsShownSelf());
    // Mission 0 has a single requirement, so the slot's second element is hidden and not left with
    // stale content.
    EXPECT_FALSE(b.Slots[0]->RequirementElements()[1]->Owner().IsShownSelf());
    EXPECT_TRUE(b.Slots[1]->RequirementElements()[1]->Owner().IsShownSelf());
    EXPECT_FALSE(b.Slots[1]->RequirementElements()[0]->CompleteObject()->IsShownSelf());
    EXPECT_FALSE(b.Blocked(0));
    EXPECT_TRUE(b.Blocked(1));
    // The picture is the level's sprite, fitted to its frame.
    const Engine::Image* picture = b.Slots[2]->RequirementElements()[0]->ImageItem();
    EXPECT_EQ(picture->Sprite(), MergeItemDataAccessor::GetVariantData(MergeItemTypeId("gem"), 3).Sprite());
    // Only the longer side is checked, as a sprite that is not square leaves the other one
    // shorter.
    EXPECT_FLOAT_EQ(std::max(picture->Owner().Width(), picture->Owner().Height()), 90.0f);
    // Weight 2: XP 2, Gold 4.
    EXPECT_EQ(b.Slots[0]->CollectElement()->RewardElements()[1]->TextValue()->Text(), "4");
    b.Display->Display(false);
    EXPECT_FALSE(b.Panel->IsShownSelf());
}

TEST(SellMissionBoardDisplay, CollectingMovesTheLaterMissionsUpAndAStalePressIsHarmless) {
    // Four missions for an offer of three: the fourth waits and fills the last slot after the
    // collect.
    Missions m({Mission({{"shell", 1, 1}}), Mission({{"leaf", 1, 1}}), Mission({{"gem", 1, 1}}), Mission({{"leaf", 2, 1}})});
    Board b(m, 3, {PlayerResourceType::XP, PlayerResourceType::Gold});
    m.Fill(1, "shell", 1);
    b.Display->Display(true);
    b.Slots[0]->OnCompleteOptionPressed();
    EXPECT_EQ(b.Slots[0]->MissionId(), 1);
    EXPECT_EQ(b.Slots[1]->MissionId(), 2);
    EXPECT_EQ(b.Slots[2]->MissionId(), 3);
    // Slot 0 now shows the leaf mission, and the board holds no leaf.
    EXPECT_TRUE(b.Blocked(0));
    // The same slot pressed again now shows a mission that cannot be met: nothing happens.
    b.Slots[0]->OnCompleteOptionPressed();
    // A second completion would have added id 1 here.
    EXPECT_EQ(m.Manager->CompletedMissions(), std::vector<std::int32_t>{0});
}

TEST(SellMissionBoardDisplay, ASlotWithoutAnElementForARewardSkipsItWithAnErrorAndTheOthersStillRefresh) {
    TestSupport::LogCapture log;
    Missions m({Mission({{"shell", 1, 1}}), Mission({{"leaf", 2, 1}})});
    // The calculator still pays Gold as well, but these slots can show XP only.
    Board b(m, 2, {PlayerResourceType::XP});
    b.Display->Display(true);
    EXPECT_EQ(b.Slots[1]->MissionId(), 1);
    // Leaf of level 2 once is weight 2, so XP 2. That slot 1 shows it proves the refresh went on
    // after slot 0's error.
    EXPECT_EQ(b.Slots[1]->CollectElement()->RewardElements()[0]->TextValue()->Text(), "2");
    // One error for each of the two slots; the offer's third, random mission has no slot to report
    // from.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no reward element shows Gold"), 2u);
}

}  // namespace
