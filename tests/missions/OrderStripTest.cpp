// Orders in view and rewards that land, in the real game scene with a finger's input: the strip
// along the board's top edge against boards and offers, the Orders button's badge, a tap on an
// order opening the mission board at it, a collect's icons flying to the HUD whose numbers wait
// for them, and the board's opening and closing transition. Also a strip laid out too small for
// the offer: an error naming the file and field, and the game going on with the strip (or that
// entry) off.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/TestSupport.h"
#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/World.h"
#include "game/GameRegistration.h"
#include "game/GameSceneFixture.h"
#include "missions/MissionRewardFlights.h"
#include "missions/OrderStrip.h"
#include "progress/GameParts.h"

namespace {

using GameSceneTests::GameScene;
using Json = nlohmann::json;
constexpr double Never = Engine::Component::NeverDue;

struct Want {
    std::string Type;
    int Level;
    int Quantity;
};
using Order = std::vector<Want>;

/// The offer replaced by these orders (ids 0, 1, ...), as a restored game would have it.
void SetOffer(GameScene& game, const std::vector<Order>& orders) {
    std::deque<SellMission> missions;
    std::vector<std::int32_t> offered;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        std::vector<SellMissionRequirement> requirements;
        for (const Want& want : orders[i]) {
            requirements.emplace_back(MergeItemTypeId(want.Type), want.Level, want.Quantity);
        }
        missions.emplace_back(static_cast<std::int32_t>(i), std::move(requirements),
                              SellMissionRewards({{PlayerResourceType::XP, 10}, {PlayerResourceType::Gold, 4}}));
        offered.push_back(static_cast<std::int32_t>(i));
    }
    game.Missions->RestoreMissions(std::move(missions), offered, {});
}

OrderStrip& StripOf(const GameScene& game) {
    OrderStrip* strip = GameParts::FindInScene<OrderStrip>(game.World->ActiveScene(), true);
    if (!strip) {
        throw std::runtime_error("the game scene has no OrderStrip");
    }
    return *strip;
}

/// What an entry shows: "1/2" per requirement shown, and whether it is lit.
struct Shown {
    bool Ready = false;
    std::vector<std::string> Progress;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << (shown.Ready ? "ready" : "not ready") << " [";
    for (const std::string& text : shown.Progress) {
        *out << " " << text;
    }
    *out << " ]";
}

Shown ShownBy(const OrderStripEntry& entry) {
    Shown shown;
    shown.Ready = entry.IsReady() && entry.ReadyObject()->IsShownSelf();
    for (const auto& cell : entry.RequirementCells()) {
        if (cell->IsShown()) {
            shown.Progress.push_back(cell->TextProgress()->Text());
            // The tick shows exactly when the board holds enough for that requirement.
            EXPECT_EQ(cell->CompleteObject()->IsShownSelf(), cell->Have() >= cell->Need()) << cell->Owner().Path();
        }
    }
    return shown;
}

/// The number the Orders button's badge shows, or 0 while it is hidden.
int BadgeShown(const OrderStrip& strip) {
    if (!strip.BadgeObject()->IsShownSelf()) {
        return 0;
    }
    return std::stoi(strip.BadgeText()->Text());
}

struct Item {
    std::string Type;
    int Level;
    bool Locked = false;
};

struct StripCase {
    const char* Name;
    std::vector<Order> Offer;
    std::vector<Item> Board;
    std::vector<Shown> Expected;
    int Badge;
};

void PrintTo(const StripCase& c, std::ostream* out) { *out << c.Name; }

// Shell at level 5 is never on these boards: an order that fills the offer and is never met.
const Order Unmet = {{"shell", 5, 1}};

const std::vector<StripCase>& StripCases() {
    static const std::vector<StripCase> cases = {
        {"anEmptyBoardMeetsNothing",
         {{{"leaf", 1, 1}}, {{"flower", 1, 2}}, Unmet, Unmet},
         {},
         {{false, {"0/1"}}, {false, {"0/2"}}, {false, {"0/1"}}, {false, {"0/1"}}},
         0},
        {"oneItemMeetsItsOrder",
         {{{"leaf", 1, 1}}, {{"flower", 1, 2}}, Unmet, Unmet},
         {{"leaf", 1}, {"flower", 1}},
         {{true, {"1/1"}}, {false, {"1/2"}}, {false, {"0/1"}}, {false, {"0/1"}}},
         1},
        // Every order counts the whole board, as the missions do: one leaf meets both.
        {"twoOrdersWantingTheSameItemAreEachMetByOne",
         {{{"leaf", 1, 1}}, {{"leaf", 1, 1}}, {{"leaf", 1, 2}}, Unmet},
         {{"leaf", 1}},
         {{true, {"1/1"}}, {true, {"1/1"}}, {false, {"1/2"}}, {false, {"0/1"}}},
         2},
        {"aLockedItemDoesNotCount",
         {{{"leaf", 1, 1}}, Unmet, Unmet, Unmet},
         {{"leaf", 1, true}},
         {{false, {"0/1"}}, {false, {"0/1"}}, {false, {"0/1"}}, {false, {"0/1"}}},
         0},
        {"anItemOfAnotherLevelDoesNotCount",
         {{{"leaf", 1, 1}}, Unmet, Unmet, Unmet},
         {{"leaf", 2}, {"leaf", 0}},
         {{false, {"0/1"}}, {false, {"0/1"}}, {false, {"0/1"}}, {false, {"0/1"}}},
         0},
        {"moreThanNeededShowsTheNeed",
         {{{"flower", 1, 2}}, Unmet, Unmet, Unmet},
         {{"flower", 1}, {"flower", 1}, {"flower", 1}},
         {{true, {"2/2"}}, {false, {"0/1"}}, {false, {"0/1"}}, {false, {"0/1"}}},
         1},
        {"anOrderOfTwoItemsWithOneOnTheBoard",
         {{{"gem", 1, 1}, {"star", 1, 1}}, Unmet, Unmet, Unmet},
         {{"gem", 1}},
         {{false, {"1/1", "0/1"}}, {false, {"0/1"}}, {false, {"0/1"}}, {false, {"0/1"}}},
         0},
        {"anOrderOfThreeItemsAllMet",
         {{{"gem", 1, 1}, {"star", 1, 1}, {"flower", 2, 1}}, Unmet, Unmet, Unmet},
         {{"gem", 1}, {"star", 1}, {"flower", 2}},
         {{true, {"1/1", "1/1", "1/1"}}, {false, {"0/1"}}, {false, {"0/1"}}, {false, {"0/1"}}},
         1},
        // Two requirements of one order naming the same item count together.
        {"anOrderNamingAnItemTwiceNeedsBoth",
         {{{"leaf", 1, 1}, {"leaf", 1, 1}}, Unmet, Unmet, Unmet},
         {{"leaf", 1}},
         {{false, {"1/2", "1/2"}}, {false, {"0/1"}}, {false, {"0/1"}}, {false, {"0/1"}}},
         0},
    };
    return cases;
}

class OrderStripBoards : public ::testing::TestWithParam<StripCase> {};

TEST_P(OrderStripBoards, TheStripShowsWhatTheBoardHoldsOfEveryOrderAndTheBadgeCountsTheReadyOnes) {
    const StripCase& c = GetParam();
    GameScene game;
    SetOffer(game, c.Offer);
    const std::vector<BoardPosition> tiles = game.FreeTiles(c.Board.size());
    for (std::size_t i = 0; i < c.Board.size(); ++i) {
        game.Spawn(c.Board[i].Type, c.Board[i].Level, tiles[i], c.Board[i].Locked);
    }
    game.Frame();

    const OrderStrip& strip = StripOf(game);
    ASSERT_FALSE(strip.IsOff());
    ASSERT_EQ(strip.UsableEntries().size(), c.Expected.size());
    for (std::size_t i = 0; i < c.Expected.size(); ++i) {
        const OrderStripEntry& entry = *strip.UsableEntries()[i];
        ASSERT_TRUE(entry.IsShown()) << "entry " << i;
        EXPECT_EQ(entry.MissionId(), static_cast<int>(i));
        EXPECT_EQ(ShownBy(entry), c.Expected[i]) << "entry " << i;
        // Lit exactly when the mission board would let it be collected.
        EXPECT_EQ(entry.IsReady(), game.Missions->CanCompleteMission(entry.MissionId())) << "entry " << i;
    }
    EXPECT_EQ(BadgeShown(strip), c.Badge);
    EXPECT_EQ(strip.BadgeCount(), c.Badge);
}

INSTANTIATE_TEST_SUITE_P(GameScene, OrderStripBoards, ::testing::ValuesIn(StripCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(OrderStrip, FollowsTheBoardAsItChangesWhileTheMissionBoardKeepsItsSnapshot) {
    GameScene game;
    OrderStrip& strip = StripOf(game);
    game.Seconds(0.5f);
    // The authored start: leaf, shell, flower x2, gem and star, all at level 1 (read as 2).
    ASSERT_EQ(strip.UsableEntries()[0]->MissionId(), 0);
    EXPECT_EQ(BadgeShown(strip), 0);
    EXPECT_EQ(ShownBy(*strip.UsableEntries()[2]), (Shown{false, {"0/2"}}));

    game.Tap(*game.ButtonFor(*game.MissionBoard, "Open"));
    game.Seconds(0.5f);
    const std::vector<BoardPosition> tiles = game.FreeTiles(3);
    game.Spawn("leaf", 1, tiles[0]);
    game.Spawn("flower", 1, tiles[1]);
    game.Frame();
    EXPECT_EQ(ShownBy(*strip.UsableEntries()[0]), (Shown{true, {"1/1"}}));
    EXPECT_EQ(ShownBy(*strip.UsableEntries()[2]), (Shown{false, {"1/2"}}));
    EXPECT_EQ(BadgeShown(strip), 1);
    // The open board is a snapshot: its first order still cannot be collected.
    const SellMissionElement& first = *game.MissionBoard->Elements()[0];
    EXPECT_TRUE(first.CollectElement()->OverlayBlocker()->IsShownSelf());

    // A merge takes the two flowers of level 0 away and brings one of level 1: the strip follows.
    game.Spawn("flower", 0, tiles[2]);
    const BoardPosition spare = game.FreeTiles(1, {tiles[2]})[0];
    game.Spawn("flower", 0, spare);
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Close"));
    game.Seconds(0.5f);
    game.Drag(spare, tiles[2]);
    game.Frame();
    EXPECT_EQ(ShownBy(*strip.UsableEntries()[2]), (Shown{true, {"2/2"}}));
    EXPECT_EQ(BadgeShown(strip), 2);

    // Opened again, the board shows what the strip showed.
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Open"));
    game.Seconds(0.5f);
    EXPECT_FALSE(first.CollectElement()->OverlayBlocker()->IsShownSelf());
    EXPECT_FALSE(game.MissionBoard->Elements()[2]->CollectElement()->OverlayBlocker()->IsShownSelf());
}

TEST(OrderStrip, ATapOnAnOrderOpensTheMissionBoardAtThatOrder) {
    GameScene game;
    OrderStrip& strip = StripOf(game);
    game.Seconds(0.5f);
    const auto highlighted = [&] {
        std::vector<int> slots;
        for (std::size_t i = 0; i < game.MissionBoard->Elements().size(); ++i) {
            if (game.MissionBoard->Elements()[i]->IsHighlighted()) {
                slots.push_back(static_cast<int>(i));
            }
        }
        return slots;
    };

    // The finger on the order's ticket, where it lies over the top row of tiles.
    const OrderStripEntry& fourth = *strip.UsableEntries()[3];
    EXPECT_EQ(game.Events->HitTest(GameScene::PointOf(fourth.Owner())), &fourth.Owner());
    game.Tap(fourth.Owner());
    EXPECT_TRUE(game.MissionBoard->IsShown());
    EXPECT_EQ(game.MissionBoard->Elements()[3]->MissionId(), fourth.MissionId());
    EXPECT_EQ(highlighted(), std::vector<int>{3});
    game.Seconds(0.5f);
    EXPECT_EQ(highlighted(), std::vector<int>{3});

    // Closed, the highlight goes; another order opens the board at that one.
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Close"));
    EXPECT_EQ(highlighted(), std::vector<int>{});
    game.Seconds(0.5f);
    game.Tap(strip.UsableEntries()[1]->Owner());
    EXPECT_EQ(highlighted(), std::vector<int>{1});
    // A collect moves the orders between slots: the highlight would point at another order.
    game.Spawn("leaf", 1, game.FreeTiles(1)[0]);
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Close"));
    game.Seconds(0.5f);
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Open"));
    game.Seconds(0.5f);
    game.Tap(*game.ButtonFor(*game.MissionBoard->Elements()[0], "OnCompleteOptionPressed"));
    EXPECT_EQ(game.Missions->CompletedMissions(), std::vector<std::int32_t>{0});
    EXPECT_EQ(highlighted(), std::vector<int>{});
}

TEST(OrderStrip, AStillStripWithItsBadgeMarksNothingAndNeedsNoFrame) {
    GameScene game;
    game.Spawn("leaf", 1, game.FreeTiles(1)[0]);
    game.Seconds(1.0f);
    const OrderStrip& strip = StripOf(game);
    ASSERT_EQ(BadgeShown(strip), 1);
    ASSERT_TRUE(strip.UsableEntries()[0]->IsReady());
    const std::uint64_t version = game.World->CanvasVersion();
    game.Frame();
    EXPECT_EQ(game.World->CanvasVersion(), version);
    EXPECT_EQ(strip.NextFrameDue(), Never);
    EXPECT_EQ(game.World->NextFrameDue(), Never);
    // A change of the board is a frame at once, and the strip looks again in it.
    game.Spawn("shell", 1, game.FreeTiles(1)[0]);
    EXPECT_EQ(strip.NextFrameDue(), 0.0);
    game.Frame();
    EXPECT_EQ(BadgeShown(strip), 2);
    EXPECT_EQ(strip.NextFrameDue(), Never);
}

// ---- rewards that land ----

struct Landing {
    int Landed = -1;   ///< the frame the icon reached the pill (nothing held back any more)
    int Counted = -1;  ///< the first frame the HUD's number moved
};

TEST(MissionRewards, ACollectPaysAtOnceAndEachHudNumberCountsOnlyOnceItsIconHasLanded) {
    GameScene game;
    game.Spawn("leaf", 1, game.FreeTiles(1)[0]);
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Open"));
    game.Seconds(0.5f);
    SellMissionElement& slot = *game.MissionBoard->Elements()[0];
    const SellMissionRewards reward = game.Missions->ActiveMissions()[0]->SellMissionRewards();
    MissionRewardFlights* flights = game.MissionBoard->RewardFlights();
    ASSERT_NE(flights, nullptr);

    game.Tap(*game.ButtonFor(slot, "OnCompleteOptionPressed"));
    // Paid at once, as before: the totals hold the reward already.
    std::map<PlayerResourceType, std::int32_t> paid;
    for (const auto& [resource, amount] : reward.Rewards) {
        paid[resource] = amount;
        EXPECT_EQ(game.Resources->GetResourceValue(resource), amount);
        EXPECT_EQ(game.HudText(resource), "0") << PlayerResourceTypeName(resource) << " waits for its icon";
    }
    EXPECT_EQ(flights->FlightsUnderway(), 3u) << "XP, gold and gems fly";
    EXPECT_TRUE(slot.IsPlayingCompletion());
    EXPECT_EQ(game.World->NextFrameDue(), 0.0);

    // Frame by frame: every icon rises from the row to its pill, above the panel, and its number
    // starts counting no sooner than it lands.
    const Engine::Scene& scene = game.World->ActiveScene();
    std::map<PlayerResourceType, HUDResourceElement*> pills;
    for (HUDResourceElement* pill : GameParts::AllInScene<HUDResourceElement>(scene)) {
        pills[pill->ResourceType()] = pill;
    }
    std::map<PlayerResourceType, Landing> seen;
    bool iconAboveThePanel = false;
    bool pulsed = false;
    const float rowY = GameScene::PointOf(slot.Owner()).Y;
    for (int frame = 0; frame < 180; ++frame) {
        game.Frame();
        for (const auto& icon : flights->Icons()) {
            const Engine::Vector2 at = GameScene::PointOf(icon->Owner());
            iconAboveThePanel |= icon->Owner().IsShown() && at.Y > rowY + 100.0f;
        }
        for (const auto& [resource, amount] : paid) {
            Landing& landing = seen[resource];
            if (landing.Landed < 0 && pills[resource]->HeldBack() == 0) {
                landing.Landed = frame;
                pulsed |= pills[resource]->IsPulsing();
            }
            if (landing.Counted < 0 && game.HudText(resource) != "0") {
                landing.Counted = frame;
            }
        }
    }
    EXPECT_TRUE(iconAboveThePanel);
    EXPECT_TRUE(pulsed);
    for (const auto& [resource, amount] : paid) {
        const Landing& landing = seen[resource];
        EXPECT_GE(landing.Landed, 20) << PlayerResourceTypeName(resource) << ": a flight takes a moment";
        EXPECT_GE(landing.Counted, landing.Landed) << PlayerResourceTypeName(resource);
        EXPECT_EQ(game.HudText(resource), std::to_string(amount)) << "the HUD reaches the total";
    }
    // One after the other: XP first, then gold, then gems.
    EXPECT_LT(seen[PlayerResourceType::XP].Landed, seen[PlayerResourceType::Gold].Landed);
    EXPECT_LT(seen[PlayerResourceType::Gold].Landed, seen[PlayerResourceType::Gems].Landed);
    EXPECT_EQ(flights->FlightsUnderway(), 0u);
    for (const auto& icon : flights->Icons()) {
        EXPECT_FALSE(icon->Owner().IsShownSelf());
    }
    EXPECT_FALSE(slot.IsPlayingCompletion());
    EXPECT_EQ(game.World->NextFrameDue(), Never);
}

TEST(MissionRewards, TheCountingIsSeenOverThePanelsDim) {
    GameScene game;
    const Engine::Scene& scene = game.World->ActiveScene();
    const Engine::SceneObject& canvas = scene.Root(0);
    const Engine::SceneObject* dim = game.MissionBoard->Panel()->Find("Dim");
    ASSERT_NE(dim, nullptr);
    const float dimTop = dim->WorldPosition().Y + dim->Height() / 2.0f;
    for (const HUDResourceElement* pill : GameParts::AllInScene<HUDResourceElement>(scene)) {
        const Engine::SceneObject& number = pill->TextCountUp()->Owner();
        EXPECT_GE(number.WorldPosition().Y - number.Height() / 2.0f, dimTop) << number.Path() << " lies under the dim";
        const Engine::SceneObject& icon = pill->FlightTarget();
        EXPECT_GE(icon.WorldPosition().Y - icon.Height() / 2.0f, dimTop) << icon.Path() << " lies under the dim";
    }
    // The icons fly on an object drawn after the mission board.
    const Engine::SceneObject& flights = game.MissionBoard->RewardFlights()->Owner();
    ASSERT_EQ(flights.Parent(), &canvas);
    EXPECT_GT(flights.SiblingIndex(), game.MissionBoard->Owner().SiblingIndex());
}

TEST(MissionRewards, AnOrderThatCannotBeCollectedSendsNothing) {
    GameScene game;
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Open"));
    game.Seconds(0.5f);
    // The snapshot's collect option is blocked; pressed in code as a stale press would be.
    SellMissionElement& slot = *game.MissionBoard->Elements()[0];
    slot.OnCompleteOptionPressed();
    EXPECT_EQ(game.MissionBoard->RewardFlights()->FlightsUnderway(), 0u);
    EXPECT_FALSE(slot.IsPlayingCompletion());
    for (const HUDResourceElement* pill : GameParts::AllInScene<HUDResourceElement>(game.World->ActiveScene())) {
        EXPECT_EQ(pill->HeldBack(), 0);
    }
}

// ---- the board's transition ----

TEST(MissionBoardTransition, TheBoardOpensAndClosesWithItsClipsAndAClosingBoardLetsTapsThrough) {
    GameScene game;
    game.Seconds(0.5f);
    SellMissionBoardDisplay& board = *game.MissionBoard;
    Engine::AnimationPlayer* player = board.TransitionPlayer();
    ASSERT_NE(player, nullptr);
    const Engine::CanvasGroup* group = board.Panel()->GetComponent<Engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    Engine::SceneObject* close = game.ButtonFor(board, "Close");
    Engine::SceneObject* collect = game.ButtonFor(*board.Elements()[0], "OnCompleteOptionPressed");
    const Engine::Vector2 closeAt = GameScene::PointOf(*close);
    const Engine::Vector2 collectAt = GameScene::PointOf(*collect);

    game.Tap(*game.ButtonFor(board, "Open"));
    EXPECT_TRUE(board.IsShown());
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_LT(group->Alpha(), 1.0f) << "fading in";
    EXPECT_TRUE(game.World->NextFrameDue() == 0.0);
    game.Seconds(0.5f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_EQ(GameScene::PointOf(*close).X, closeAt.X);
    EXPECT_EQ(GameScene::PointOf(*collect).Y, collectAt.Y);
    EXPECT_EQ(game.World->NextFrameDue(), Never);

    // Closed: at once for the game, while the picture fades; a tap right after reaches the chest.
    game.Tap(*close);
    EXPECT_FALSE(board.IsShown());
    EXPECT_TRUE(board.IsClosing());
    EXPECT_TRUE(board.Panel()->IsShownSelf());
    Chest& chest = game.ChestAt(0);
    ASSERT_FALSE(chest.IsOpen());
    game.Tap(chest.Owner());
    EXPECT_TRUE(chest.IsOpen());
    game.Seconds(0.5f);
    EXPECT_FALSE(board.Panel()->IsShownSelf());
    EXPECT_FALSE(board.IsClosing());
    // Closed, its buttons are where they are tapped once it opens (the state dump's positions).
    EXPECT_EQ(GameScene::PointOf(*close).X, closeAt.X);
    EXPECT_EQ(GameScene::PointOf(*collect).X, collectAt.X);
    EXPECT_EQ(GameScene::PointOf(*collect).Y, collectAt.Y);
    game.Seconds(3.0f);
    EXPECT_EQ(game.World->NextFrameDue(), Never);

    // Opened again while it closes, it comes back.
    game.Tap(*game.ButtonFor(board, "Open"));
    game.Seconds(0.5f);
    game.Tap(*close);
    board.Open();
    EXPECT_TRUE(board.IsShown());
    game.Seconds(0.5f);
    EXPECT_TRUE(board.Panel()->IsShownSelf());
    EXPECT_EQ(group->Alpha(), 1.0f);
}

// ---- a strip laid out too small for the offer ----

/// The shipped game scene edited, loaded into a world of its own (no UI events).
class EditedScene {
public:
    explicit EditedScene(const std::function<void(Json&)>& edit) {
        RegisterGameClasses();
        Engine::Resources::SetRoot(MB_CONTENT_DIR);
        MergeItemDataAccessor::Initialize();
        PlayerResourceDataAccessor::Initialize();
        Json scene =
            Json::parse(TestSupport::ReadFile(std::filesystem::path(MB_CONTENT_DIR) / "scenes" / "Game.scene.json"));
        edit(scene);
        std::unique_ptr<Engine::Scene> parsed =
            Engine::SceneFile::Parse(scene.dump(), "scenes/Game.scene.json", "Game");
        parsed->SetSourcePath("scenes/Game.scene.json");
        World.AdoptScene(std::move(parsed), Engine::LoadSceneMode::Single);
        World.StepFrames(2, 1.0f / 60.0f);
    }
    OrderStrip& Strip() const { return *GameParts::FindInScene<OrderStrip>(World.ActiveScene(), true); }

    TestSupport::LogCapture Log;
    Engine::World World;
};

/// Calls `edit` with every component of the class in the scene's tree.
void EachComponent(Json& objects, const std::string& className, const std::function<void(Json&)>& edit) {
    for (Json& object : objects) {
        for (Json& component : object["components"]) {
            if (component["class"] == className) {
                edit(component);
            }
        }
        if (object.contains("children")) {
            EachComponent(object["children"], className, edit);
        }
    }
}

TEST(OrderStripLayout, FewerEntriesThanTheOfferIsAnErrorAndTheStripIsOffWhileTheBadgeGoesOn) {
    EditedScene game([](Json& scene) {
        EachComponent(scene["objects"], "OrderStrip", [](Json& c) { c["fields"]["entries"].erase(3); });
    });
    EXPECT_EQ(
        game.Log.Count(Engine::LogLevel::Error,
                       "'scenes/Game.scene.json', object 'Canvas/Board/OrderStrip': OrderStrip.entries: 3 entries "
                       "that fit an order, for an offer of 4 orders at once (activeMissionsAtOneTime of "
                       "'Canvas/BoardManagers'); the order strip is off"),
        1u)
        << game.Log.All();
    OrderStrip& strip = game.Strip();
    EXPECT_TRUE(strip.IsOff());
    // Also the entry the list no longer names.
    for (const OrderStripEntry* entry : strip.Owner().GetComponentsInChildren<OrderStripEntry>(true)) {
        EXPECT_FALSE(entry->IsShown()) << entry->Owner().Path();
    }
    // The badge still counts the ready orders.
    ItemSpawner* spawner = GameParts::FindInScene<ItemSpawner>(game.World.ActiveScene(), true);
    MergeItem* item = nullptr;
    ASSERT_TRUE(spawner->TrySpawnMergeItemToRandomPosition(item, MergeItemTypeId("leaf"), 1, Engine::Vector3{}, true));
    game.World.Step(1.0f / 60.0f);
    EXPECT_EQ(strip.BadgeCount(), 1);
    EXPECT_TRUE(strip.BadgeObject()->IsShownSelf());
}

TEST(OrderStripLayout, AnEntryTooSmallForTheLargestOrderIsLeftOutWithAnErrorAndTheOthersShowTheOffer) {
    EditedScene game([](Json& scene) {
        EachComponent(scene["objects"], "SellMissionManager",
                      [](Json& c) { c["fields"]["activeMissionsAtOneTime"] = 3; });
        EachComponent(scene["objects"], "OrderStripEntry", [first = true](Json& c) mutable {
            if (std::exchange(first, false)) {
                c["fields"]["requirementCells"].erase(2);
            }
        });
    });
    EXPECT_EQ(game.Log.Count(Engine::LogLevel::Error,
                             "'scenes/Game.scene.json', object 'Canvas/Board/OrderStrip/Entry(0)': "
                             "OrderStripEntry.requirementCells: room for 2 requirement(s), but a mission of "
                             "'Canvas/BoardManagers' may ask for 3; the entry is left out"),
              1u)
        << game.Log.All();
    EXPECT_EQ(game.Log.Count(Engine::LogLevel::Error, "the order strip is off"), 0u);
    OrderStrip& strip = game.Strip();
    EXPECT_FALSE(strip.IsOff());
    ASSERT_EQ(strip.UsableEntries().size(), 3u);
    EXPECT_FALSE(strip.Entries()[0]->IsShown());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(strip.UsableEntries()[i]->IsShown());
        EXPECT_EQ(strip.UsableEntries()[i]->MissionId(), static_cast<int>(i));
    }
}

}  // namespace
