// Selling an item in the real game scene, with a finger through the UI event system: the info
// panel's sell button offers the selected item, a tap takes it off the board and pays its value,
// and for five seconds an undo puts it back and takes the payment back. Neither button can be
// reached during a drag, a double tap sells once, and an undo the player can no longer pay back
// is not offered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/PlayerResourceDataAccessor.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/GameSceneFixture.h"
#include "progress/GameParts.h"
#include "resources/ItemSeller.h"
#include "resources/PlayerLevel.h"

namespace {

using GameSceneTests::GameScene;

class Selling : public ::testing::Test {
public:
    Selling() : Seller(*GameParts::FindInScene<ItemSeller>(Game.World->ActiveScene(), true)) {}

    Engine::SceneObject& SellButton() const { return Seller.SellButton()->Owner(); }
    Engine::SceneObject& UndoButton() const { return Seller.UndoButton()->Owner(); }
    /// Where a finger taps the sell button (and the undo, which takes its place).
    Engine::Vector2 ButtonPoint() const { return GameScene::PointOf(SellButton()); }
    std::int32_t Held(PlayerResourceType type) const { return Game.Resources->GetResourceValue(type); }

    /// An unlocked item on the first free tile, tapped: the panel shows it and offers it for sale.
    BoardPosition SpawnAndSelect(const std::string& type, int level) {
        const BoardPosition at = Game.FreeTiles(1)[0];
        Game.Spawn(type, level, at);
        Game.Frame();
        Game.Tap(Game.PointOf(at));
        return at;
    }
    /// Frames until the undo shows (its short delay after the sale).
    void UntilUndoShows() { Game.Seconds(Seller.UndoShowDelay() + 0.1f); }
    std::size_t ItemsOf(const std::string& type, int level) const {
        std::size_t count = 0;
        for (const auto& item : Game.Registry->ActiveMergeItems()) {
            count += item && item->TypeId().ItemId() == type && item->Level() == level;
        }
        return count;
    }

    GameScene Game;
    ItemSeller& Seller;
};

TEST_F(Selling, ATapOnTheSellButtonSellsTheItemAndTheUndoWithinFiveSecondsPutsItBack) {
    const BoardPosition at = SpawnAndSelect("shell", 1);  // a Cockle, valued at 3 gold
    ASSERT_TRUE(Seller.IsSellShown());
    EXPECT_EQ(Seller.SellLabel()->Text(), "Sell for 3");
    EXPECT_EQ(Seller.SellIcon()->Sprite(), PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType::Gold));
    EXPECT_FALSE(Seller.IsUndoShown());
    const std::size_t items = Game.Registry->ActiveMergeItems().size();

    Game.Tap(ButtonPoint());
    EXPECT_FALSE(Seller.IsSellShown());
    EXPECT_EQ(Game.ItemAt(at), nullptr);
    EXPECT_TRUE(Game.Tile(at).CanHoldItem());
    EXPECT_EQ(Game.Registry->ActiveMergeItems().size(), items - 1);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 3);
    EXPECT_EQ(Game.InfoText(), "Sold Cockle\nfor 3 gold");
    Game.Settle();
    EXPECT_EQ(Game.HudText(PlayerResourceType::Gold), "3");
    EXPECT_EQ(Game.BoardMismatch(), "");
    EXPECT_EQ(Game.Spawner->PooledItemCount(), 1u) << "the sold item waits in the pool";
    ASSERT_TRUE(Seller.IsUndoShown());
    EXPECT_EQ(Seller.UndoLabel()->Text(), "Undo");
    EXPECT_EQ(GameScene::PointOf(UndoButton()).X, ButtonPoint().X);

    Game.Tap(GameScene::PointOf(UndoButton()));
    MergeItem* back = Game.ItemAt(at);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TypeId().ItemId(), "shell");
    EXPECT_EQ(back->Level(), 1);
    EXPECT_FALSE(back->IsLocked());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 0);
    EXPECT_EQ(Game.Registry->ActiveMergeItems().size(), items);
    EXPECT_FALSE(Seller.IsUndoShown());
    // Back and selected: the panel shows it, its tile is lit and it is offered again.
    EXPECT_EQ(Game.InfoText(), "Cockle\nLevel 2");
    EXPECT_EQ(Game.HighlightedTiles(), std::vector<BoardPosition>{at});
    EXPECT_TRUE(Seller.IsSellShown());
    EXPECT_EQ(Seller.OfferedItem(), back);
    Game.Settle();
    EXPECT_EQ(Game.HudText(PlayerResourceType::Gold), "0");
    EXPECT_EQ(Game.BoardMismatch(), "");
}

TEST_F(Selling, TheUndoGoesAfterFiveSeconds) {
    const BoardPosition at = SpawnAndSelect("star", 2);  // a Star, 10 gold
    Game.Tap(ButtonPoint());
    Game.Seconds(4.8f);
    ASSERT_TRUE(Seller.IsUndoShown());
    EXPECT_GT(Seller.NextFrameDue(), 0.0);
    EXPECT_LE(Seller.NextFrameDue(), 0.25);
    Game.Seconds(0.3f);
    EXPECT_FALSE(Seller.IsUndoShown());
    EXPECT_FALSE(Seller.UndoOpen());
    EXPECT_EQ(Seller.NextFrameDue(), Engine::Component::NeverDue);
    // A tap where it was does nothing: the sale is final.
    Game.Tap(ButtonPoint());
    EXPECT_FALSE(Seller.Undo());
    EXPECT_EQ(Game.ItemAt(at), nullptr);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 10);
    EXPECT_EQ(Game.InfoText(), "Sold Star\nfor 10 gold");
}

TEST_F(Selling, ALockedItemAndAnItemOfNoValueShowNoSellButton) {
    MergeItem* locked = Game.AnyLockedItem();
    ASSERT_NE(locked, nullptr);
    Game.Tap(Game.PointOf(BoardPosition(locked->BoardPosition())));
    EXPECT_NE(Game.InfoText().find("(Locked. Unlock by merging)"), std::string::npos);
    EXPECT_FALSE(Seller.IsSellShown());
    EXPECT_FALSE(SellButton().IsShown());
    EXPECT_EQ(Game.Events->HitTest(ButtonPoint()), nullptr);
    EXPECT_FALSE(Seller.Sell());
    EXPECT_FALSE(locked->IsDestroyed());

    // The rule the button follows (the shipped items are all worth something; the runner's test
    // sells from content with an item of no value).
    const auto record = [](std::int32_t value, bool isLocked) {
        return MergeItemInfo(MergeItemTypeId("leaf"), 0, PlayerResourceType::XP, value, "Sprout",
                             [isLocked] { return isLocked; });
    };
    EXPECT_TRUE(ItemSeller::IsSellable(record(1, false)));
    EXPECT_FALSE(ItemSeller::IsSellable(record(0, false)));
    EXPECT_FALSE(ItemSeller::IsSellable(record(-4, false)));
    EXPECT_FALSE(ItemSeller::IsSellable(record(5, true)));
}

TEST_F(Selling, ASoldItemNoLongerCountsForAMissionUntilTheUndoPutsItBack) {
    const std::int32_t mission = 1;  // one Cockle (shell, level 1)
    ASSERT_EQ(Game.Missions->ActiveMissions().at(1)->MissionId(), mission);
    SpawnAndSelect("shell", 1);
    ASSERT_TRUE(Game.Missions->CanCompleteMission(mission));
    Game.Tap(ButtonPoint());
    EXPECT_FALSE(Game.Missions->CanCompleteMission(mission));
    UntilUndoShows();
    Game.Tap(GameScene::PointOf(UndoButton()));
    EXPECT_TRUE(Game.Missions->CanCompleteMission(mission));
    // Taken by the mission, the item takes the sell button with it.
    ASSERT_TRUE(Seller.IsSellShown());
    Game.Missions->RequestCompleteMission(mission);
    EXPECT_FALSE(Seller.IsSellShown());
    EXPECT_EQ(Seller.OfferedItem(), nullptr);
}

TEST_F(Selling, AnUndoOntoATakenTileGoesToTheFirstFreeOne) {
    const BoardPosition at = SpawnAndSelect("gem", 2);  // a Cut Gem, 3 gems
    Game.Tap(ButtonPoint());
    Game.Spawn("leaf", 0, at);  // the tile is taken meanwhile
    const BoardPosition firstFree = Game.FreeTiles(1)[0];
    UntilUndoShows();
    Game.Tap(GameScene::PointOf(UndoButton()));
    ASSERT_NE(Game.ItemAt(firstFree), nullptr);
    EXPECT_EQ(Game.ItemAt(firstFree)->TypeId().ItemId(), "gem");
    EXPECT_EQ(Game.ItemAt(firstFree)->Level(), 2);
    EXPECT_EQ(Game.ItemAt(at)->TypeId().ItemId(), "leaf");
    EXPECT_EQ(Held(PlayerResourceType::Gems), 0);
    Game.Settle();
    EXPECT_EQ(Game.BoardMismatch(), "");
}

TEST_F(Selling, ADoubleTapSellsOnceAndDoesNotReachTheUndo) {
    const BoardPosition at = SpawnAndSelect("shell", 2);  // a Scallop, 7 gold
    std::int32_t sales = 0;
    const Engine::Subscription counting = Seller.ItemSoldAction.Subscribe([&](const MergeItemInfo&) { ++sales; });
    Game.Tap(ButtonPoint());
    Game.Tap(ButtonPoint());  // within the double tap's gap: the undo does not show yet
    EXPECT_FALSE(Seller.Sell());
    EXPECT_EQ(sales, 1);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 7);
    EXPECT_EQ(Game.ItemAt(at), nullptr);
    EXPECT_TRUE(Seller.UndoOpen());
    Game.Settle();
    EXPECT_EQ(Held(PlayerResourceType::Gold), 7);
    EXPECT_EQ(ItemsOf("shell", 2), 0u);
    EXPECT_EQ(Game.BoardMismatch(), "");
}

TEST_F(Selling, NeitherButtonCanBeReachedDuringADrag) {
    const auto tiles = Game.FreeTiles(2);
    Game.Spawn("star", 1, tiles[0]);
    Game.Frame();
    Game.Tap(Game.PointOf(tiles[0]));
    ASSERT_TRUE(Seller.IsSellShown());

    // A drag of the offered item: the button goes at the first step, and a second finger's tap
    // where it was sells nothing.
    Game.Down(Game.PointOf(tiles[0]));
    Game.Frame();
    const Engine::Vector2 from = Game.PointOf(tiles[0]), to = Game.PointOf(tiles[1]);
    for (int step = 1; step <= 5; ++step) {
        Game.Move({from.X + (to.X - from.X) * step / 10.0f, from.Y + (to.Y - from.Y) * step / 10.0f});
        Game.Frame();
    }
    ASSERT_TRUE(Game.Input->IsDraggingItem());
    EXPECT_FALSE(Seller.IsSellShown());
    EXPECT_EQ(Game.Events->HitTest(ButtonPoint()), nullptr);
    Game.Down(ButtonPoint(), 1);
    Game.Frame();
    Game.Up(ButtonPoint(), 1);
    Game.Frame();
    EXPECT_FALSE(Seller.Sell());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 0);
    EXPECT_EQ(ItemsOf("star", 1), 1u);
    Game.Up(to);
    Game.Settle();
    // The drag is over: the moved item is offered again.
    ASSERT_TRUE(Seller.IsSellShown());
    EXPECT_EQ(Seller.OfferedItem(), Game.ItemAt(tiles[1]));

    // An undo is not there during a drag either (a drag selects its item, which ends the undo).
    Game.Tap(ButtonPoint());
    UntilUndoShows();
    ASSERT_TRUE(Seller.IsUndoShown());
    const BoardPosition other = Game.FreeTiles(1)[0];
    Game.Spawn("leaf", 0, other);
    Game.Down(Game.PointOf(other));
    Game.Frame();
    Game.Move(Game.PointOf(other) + Engine::Vector2{40.0f, 0.0f});
    Game.Frame();
    EXPECT_FALSE(Seller.IsUndoShown());
    EXPECT_FALSE(Seller.Undo());
    Game.Up(Game.PointOf(other));
    Game.Settle();
    EXPECT_FALSE(Seller.UndoOpen());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 5);
    EXPECT_EQ(Game.BoardMismatch(), "");
}

TEST_F(Selling, NoUndoIsOfferedOnceThePaymentCannotBeTakenBack) {
    SpawnAndSelect("star", 3);  // a Bright Star, 20 gold
    Game.Tap(ButtonPoint());
    UntilUndoShows();
    ASSERT_TRUE(Seller.IsUndoShown());
    Game.Resources->IncrementResource(PlayerResourceType::Gold, -5);  // spent meanwhile
    Game.Frame();
    EXPECT_FALSE(Seller.IsUndoShown());
    EXPECT_EQ(Game.Events->HitTest(ButtonPoint()), nullptr);
    EXPECT_FALSE(Seller.Undo());
    EXPECT_EQ(ItemsOf("star", 3), 0u);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 15);
    // Earned back within the time, it can be undone again.
    Game.Resources->IncrementResource(PlayerResourceType::Gold, 5);
    Game.Frame();
    EXPECT_TRUE(Seller.IsUndoShown());

    // Nor on a full board.
    const char* types[] = {"shell", "leaf", "gem", "flower", "star"};
    int n = 0;
    for (const BoardPosition& free :
         Game.FreeTiles(Game.Grid->Tiles().size() - Game.Registry->ActiveMergeItems().size())) {
        Game.Spawn(types[n % 5], n / 5 % 3, free);
        ++n;
    }
    Game.Frame();
    EXPECT_FALSE(Seller.IsUndoShown());
    EXPECT_FALSE(Seller.Undo());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 20);
}

TEST_F(Selling, AnItemValuedInEnergyPaysThroughTheCounterAndNotWhileItIsFull) {
    const BoardPosition at = SpawnAndSelect("flower", 2);  // a Daisy, 4 energy
    ASSERT_TRUE(Game.Energy->EnergyIsFull());
    EXPECT_EQ(Seller.SellIcon()->Sprite(), PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType::Energy));
    const std::int32_t full = Game.Energy->CurrentEnergy();
    Game.Tap(ButtonPoint());
    EXPECT_EQ(Game.InfoText(), ItemSeller::EnergyFullText);
    EXPECT_NE(Game.ItemAt(at), nullptr);
    EXPECT_TRUE(Seller.IsSellShown());
    EXPECT_EQ(Game.Energy->CurrentEnergy(), full);

    Game.Energy->SpendEnergy(10);
    Game.Frame();
    Game.Tap(ButtonPoint());
    EXPECT_EQ(Game.ItemAt(at), nullptr);
    EXPECT_EQ(Game.Energy->CurrentEnergy(), full - 6);
    EXPECT_EQ(Held(PlayerResourceType::Energy), full - 6);
    EXPECT_EQ(Game.InfoText(), "Sold Daisy\nfor 4 energy");
    UntilUndoShows();
    Game.Tap(GameScene::PointOf(UndoButton()));
    EXPECT_NE(Game.ItemAt(at), nullptr);
    EXPECT_EQ(Game.Energy->CurrentEnergy(), full - 10);
    EXPECT_EQ(Held(PlayerResourceType::Energy), full - 10);

    // Near the top the counter takes what it holds, and the undo takes back that much.
    Game.Energy->PayEnergy(8);
    Game.Frame();
    Game.Tap(ButtonPoint());
    EXPECT_EQ(Game.Energy->CurrentEnergy(), full);
    EXPECT_EQ(Game.InfoText(), "Sold Daisy\nfor 2 energy");
    UntilUndoShows();
    Game.Tap(GameScene::PointOf(UndoButton()));
    EXPECT_EQ(Game.Energy->CurrentEnergy(), full - 2);
}

TEST_F(Selling, ASaleThatReachesANewLevelIsFinal) {
    const PlayerLevel* level = GameParts::FindInScene<PlayerLevel>(Game.World->ActiveScene(), true);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->Info().NextLevelXP);
    Game.Resources->SetResource(PlayerResourceType::XP, *level->Info().NextLevelXP - 2);
    Game.Frame();
    const std::int32_t before = level->Level();
    SpawnAndSelect("leaf", 2);  // a Sprig, 5 XP
    Game.Tap(ButtonPoint());
    EXPECT_EQ(level->Level(), before + 1);
    EXPECT_EQ(Game.InfoText(), "Sold Sprig\nfor 5 XP");
    EXPECT_FALSE(Seller.UndoOpen());
    UntilUndoShows();
    EXPECT_FALSE(Seller.IsUndoShown());

    // Below the next level the XP goes back with the item.
    const std::int32_t xp = level->XPTotal();
    SpawnAndSelect("leaf", 0);  // a Sprout, 1 XP
    Game.Tap(ButtonPoint());
    UntilUndoShows();
    ASSERT_TRUE(Seller.IsUndoShown());
    Game.Tap(GameScene::PointOf(UndoButton()));
    EXPECT_EQ(level->XPTotal(), xp);
}

TEST_F(Selling, AnotherTextInThePanelOrAnotherSelectionEndsTheOfferAndTheUndo) {
    const auto tiles = Game.FreeTiles(2);
    Game.Spawn("shell", 0, tiles[0]);
    Game.Spawn("shell", 1, tiles[1]);
    Game.Frame();
    Game.Tap(Game.PointOf(tiles[0]));
    ASSERT_TRUE(Seller.IsSellShown());
    Game.Tap(Game.ChestAt(0).Owner());  // the chest's message takes the panel
    EXPECT_FALSE(Seller.IsSellShown());

    Game.Tap(Game.PointOf(tiles[0]));
    Game.Tap(ButtonPoint());
    UntilUndoShows();
    ASSERT_TRUE(Seller.IsUndoShown());
    Game.Tap(Game.PointOf(tiles[1]));  // another item selected
    EXPECT_FALSE(Seller.UndoOpen());
    EXPECT_EQ(Seller.SellLabel()->Text(), "Sell for 3");
    EXPECT_TRUE(Seller.IsSellShown());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 1);
}

TEST_F(Selling, AStillPanelNeedsNoFrameAndAnOpenUndoOnlyTheMomentsItChanges) {
    SpawnAndSelect("shell", 1);
    Game.Settle();
    EXPECT_EQ(Seller.NextFrameDue(), Engine::Component::NeverDue);
    EXPECT_EQ(Game.World->NextFrameDue(), Engine::Component::NeverDue) << "the sell button showing, nothing moving";
    Game.Tap(ButtonPoint());  // one frame of the undo's time has run
    EXPECT_NEAR(Seller.NextFrameDue(), Seller.UndoShowDelay() - 1.0 / 60.0, 1e-4);
    UntilUndoShows();
    EXPECT_NEAR(Seller.NextFrameDue(), Seller.UndoSecondsLeft(), 1e-6);
    EXPECT_NEAR(Seller.UndoSecondsLeft(), Seller.UndoSeconds() - Seller.UndoShowDelay() - 0.1 - 1.0 / 60.0, 0.02);
    Game.Seconds(1.0f);  // the HUD's count is over
    EXPECT_NEAR(Game.World->NextFrameDue(), Seller.UndoSecondsLeft(), 1e-6) << "the world wakes when the undo goes";
}

}  // namespace
