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
    Selling() : seller(*GameParts::FindInScene<ItemSeller>(game.world->ActiveScene(), true)) {}

    Engine::SceneObject& SellButton() const { return seller.SellButton()->Owner(); }
    Engine::SceneObject& UndoButton() const { return seller.UndoButton()->Owner(); }
    /// Where a finger taps the sell button (and the undo, which takes its place).
    Engine::Vector2 ButtonPoint() const { return GameScene::PointOf(SellButton()); }
    std::int32_t Held(PlayerResourceType type) const { return game.resources->GetResourceValue(type); }

    /// An unlocked item on the first free tile, tapped: the panel shows it and offers it for sale.
    BoardPosition SpawnAndSelect(const std::string& type, int level) {
        const BoardPosition at = game.FreeTiles(1)[0];
        game.Spawn(type, level, at);
        game.Frame();
        game.Tap(game.PointOf(at));
        return at;
    }
    /// Frames until the undo shows (its short delay after the sale).
    void UntilUndoShows() { game.Seconds(seller.UndoShowDelay() + 0.1f); }
    std::size_t ItemsOf(const std::string& type, int level) const {
        std::size_t count = 0;
        for (const auto& item : game.registry->ActiveMergeItems()) {
            count += item && item->TypeId().ItemId() == type && item->Level() == level;
        }
        return count;
    }

    GameScene game;
    ItemSeller& seller;
};

TEST_F(Selling, ATapOnTheSellButtonSellsTheItemAndTheUndoWithinFiveSecondsPutsItBack) {
    const BoardPosition at = SpawnAndSelect("shell", 1);  // a Cockle, valued at 3 gold
    ASSERT_TRUE(seller.IsSellShown());
    EXPECT_EQ(seller.SellLabel()->Text(), "Sell for 3");
    EXPECT_EQ(seller.SellIcon()->Sprite(), PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType::Gold));
    EXPECT_FALSE(seller.IsUndoShown());
    const std::size_t items = game.registry->ActiveMergeItems().size();

    game.Tap(ButtonPoint());
    EXPECT_FALSE(seller.IsSellShown());
    EXPECT_EQ(game.ItemAt(at), nullptr);
    EXPECT_TRUE(game.Tile(at).CanHoldItem());
    EXPECT_EQ(game.registry->ActiveMergeItems().size(), items - 1);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 3);
    EXPECT_EQ(game.InfoText(), "Sold Cockle\nfor 3 gold");
    game.Settle();
    EXPECT_EQ(game.HudText(PlayerResourceType::Gold), "3");
    EXPECT_EQ(game.BoardMismatch(), "");
    EXPECT_EQ(game.spawner->PooledItemCount(), 1u) << "the sold item waits in the pool";
    ASSERT_TRUE(seller.IsUndoShown());
    EXPECT_EQ(seller.UndoLabel()->Text(), "Undo");
    EXPECT_EQ(GameScene::PointOf(UndoButton()).x, ButtonPoint().x);

    game.Tap(GameScene::PointOf(UndoButton()));
    MergeItem* back = game.ItemAt(at);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TypeId().ItemId(), "shell");
    EXPECT_EQ(back->Level(), 1);
    EXPECT_FALSE(back->IsLocked());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 0);
    EXPECT_EQ(game.registry->ActiveMergeItems().size(), items);
    EXPECT_FALSE(seller.IsUndoShown());
    // Back and selected: the panel shows it, its tile is lit and it is offered again.
    EXPECT_EQ(game.InfoText(), "Cockle\nLevel 2");
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{at});
    EXPECT_TRUE(seller.IsSellShown());
    EXPECT_EQ(seller.OfferedItem(), back);
    game.Settle();
    EXPECT_EQ(game.HudText(PlayerResourceType::Gold), "0");
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(Selling, TheUndoGoesAfterFiveSeconds) {
    const BoardPosition at = SpawnAndSelect("star", 2);  // a Star, 10 gold
    game.Tap(ButtonPoint());
    game.Seconds(4.8f);
    ASSERT_TRUE(seller.IsUndoShown());
    EXPECT_GT(seller.NextFrameDue(), 0.0);
    EXPECT_LE(seller.NextFrameDue(), 0.25);
    game.Seconds(0.3f);
    EXPECT_FALSE(seller.IsUndoShown());
    EXPECT_FALSE(seller.UndoOpen());
    EXPECT_EQ(seller.NextFrameDue(), Engine::Component::NeverDue);
    // A tap where it was does nothing: the sale is final.
    game.Tap(ButtonPoint());
    EXPECT_FALSE(seller.Undo());
    EXPECT_EQ(game.ItemAt(at), nullptr);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 10);
    EXPECT_EQ(game.InfoText(), "Sold Star\nfor 10 gold");
}

TEST_F(Selling, ALockedItemAndAnItemOfNoValueShowNoSellButton) {
    MergeItem* locked = game.AnyLockedItem();
    ASSERT_NE(locked, nullptr);
    game.Tap(game.PointOf(BoardPosition(locked->BoardPosition())));
    EXPECT_NE(game.InfoText().find("(Locked. Unlock by merging)"), std::string::npos);
    EXPECT_FALSE(seller.IsSellShown());
    EXPECT_FALSE(SellButton().IsShown());
    EXPECT_EQ(game.events->HitTest(ButtonPoint()), nullptr);
    EXPECT_FALSE(seller.Sell());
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
    ASSERT_EQ(game.missions->ActiveMissions().at(1)->MissionId(), mission);
    SpawnAndSelect("shell", 1);
    ASSERT_TRUE(game.missions->CanCompleteMission(mission));
    game.Tap(ButtonPoint());
    EXPECT_FALSE(game.missions->CanCompleteMission(mission));
    UntilUndoShows();
    game.Tap(GameScene::PointOf(UndoButton()));
    EXPECT_TRUE(game.missions->CanCompleteMission(mission));
    // Taken by the mission, the item takes the sell button with it.
    ASSERT_TRUE(seller.IsSellShown());
    game.missions->RequestCompleteMission(mission);
    EXPECT_FALSE(seller.IsSellShown());
    EXPECT_EQ(seller.OfferedItem(), nullptr);
}

TEST_F(Selling, AnUndoOntoATakenTileGoesToTheFirstFreeOne) {
    const BoardPosition at = SpawnAndSelect("gem", 2);  // a Cut Gem, 3 gems
    game.Tap(ButtonPoint());
    game.Spawn("leaf", 0, at);  // the tile is taken meanwhile
    const BoardPosition firstFree = game.FreeTiles(1)[0];
    UntilUndoShows();
    game.Tap(GameScene::PointOf(UndoButton()));
    ASSERT_NE(game.ItemAt(firstFree), nullptr);
    EXPECT_EQ(game.ItemAt(firstFree)->TypeId().ItemId(), "gem");
    EXPECT_EQ(game.ItemAt(firstFree)->Level(), 2);
    EXPECT_EQ(game.ItemAt(at)->TypeId().ItemId(), "leaf");
    EXPECT_EQ(Held(PlayerResourceType::Gems), 0);
    game.Settle();
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(Selling, ADoubleTapSellsOnceAndDoesNotReachTheUndo) {
    const BoardPosition at = SpawnAndSelect("shell", 2);  // a Scallop, 7 gold
    std::int32_t sales = 0;
    const Engine::Subscription counting = seller.ItemSoldAction.Subscribe([&](const MergeItemInfo&) { ++sales; });
    game.Tap(ButtonPoint());
    game.Tap(ButtonPoint());  // within the double tap's gap: the undo does not show yet
    EXPECT_FALSE(seller.Sell());
    EXPECT_EQ(sales, 1);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 7);
    EXPECT_EQ(game.ItemAt(at), nullptr);
    EXPECT_TRUE(seller.UndoOpen());
    game.Settle();
    EXPECT_EQ(Held(PlayerResourceType::Gold), 7);
    EXPECT_EQ(ItemsOf("shell", 2), 0u);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(Selling, NeitherButtonCanBeReachedDuringADrag) {
    const auto tiles = game.FreeTiles(2);
    game.Spawn("star", 1, tiles[0]);
    game.Frame();
    game.Tap(game.PointOf(tiles[0]));
    ASSERT_TRUE(seller.IsSellShown());

    // A drag of the offered item: the button goes at the first step, and a second finger's tap
    // where it was sells nothing.
    game.Down(game.PointOf(tiles[0]));
    game.Frame();
    const Engine::Vector2 from = game.PointOf(tiles[0]), to = game.PointOf(tiles[1]);
    for (int step = 1; step <= 5; ++step) {
        game.Move({from.x + (to.x - from.x) * step / 10.0f, from.y + (to.y - from.y) * step / 10.0f});
        game.Frame();
    }
    ASSERT_TRUE(game.input->IsDraggingItem());
    EXPECT_FALSE(seller.IsSellShown());
    EXPECT_EQ(game.events->HitTest(ButtonPoint()), nullptr);
    game.Down(ButtonPoint(), 1);
    game.Frame();
    game.Up(ButtonPoint(), 1);
    game.Frame();
    EXPECT_FALSE(seller.Sell());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 0);
    EXPECT_EQ(ItemsOf("star", 1), 1u);
    game.Up(to);
    game.Settle();
    // The drag is over: the moved item is offered again.
    ASSERT_TRUE(seller.IsSellShown());
    EXPECT_EQ(seller.OfferedItem(), game.ItemAt(tiles[1]));

    // An undo is not there during a drag either (a drag selects its item, which ends the undo).
    game.Tap(ButtonPoint());
    UntilUndoShows();
    ASSERT_TRUE(seller.IsUndoShown());
    const BoardPosition other = game.FreeTiles(1)[0];
    game.Spawn("leaf", 0, other);
    game.Down(game.PointOf(other));
    game.Frame();
    game.Move(game.PointOf(other) + Engine::Vector2{40.0f, 0.0f});
    game.Frame();
    EXPECT_FALSE(seller.IsUndoShown());
    EXPECT_FALSE(seller.Undo());
    game.Up(game.PointOf(other));
    game.Settle();
    EXPECT_FALSE(seller.UndoOpen());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 5);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST_F(Selling, NoUndoIsOfferedOnceThePaymentCannotBeTakenBack) {
    SpawnAndSelect("star", 3);  // a Bright Star, 20 gold
    game.Tap(ButtonPoint());
    UntilUndoShows();
    ASSERT_TRUE(seller.IsUndoShown());
    game.resources->IncrementResource(PlayerResourceType::Gold, -5);  // spent meanwhile
    game.Frame();
    EXPECT_FALSE(seller.IsUndoShown());
    EXPECT_EQ(game.events->HitTest(ButtonPoint()), nullptr);
    EXPECT_FALSE(seller.Undo());
    EXPECT_EQ(ItemsOf("star", 3), 0u);
    EXPECT_EQ(Held(PlayerResourceType::Gold), 15);
    // Earned back within the time, it can be undone again.
    game.resources->IncrementResource(PlayerResourceType::Gold, 5);
    game.Frame();
    EXPECT_TRUE(seller.IsUndoShown());

    // Nor on a full board.
    const char* types[] = {"shell", "leaf", "gem", "flower", "star"};
    int n = 0;
    for (const BoardPosition& free :
         game.FreeTiles(game.grid->Tiles().size() - game.registry->ActiveMergeItems().size())) {
        game.Spawn(types[n % 5], n / 5 % 3, free);
        ++n;
    }
    game.Frame();
    EXPECT_FALSE(seller.IsUndoShown());
    EXPECT_FALSE(seller.Undo());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 20);
}

TEST_F(Selling, AnItemValuedInEnergyPaysThroughTheCounterAndNotWhileItIsFull) {
    const BoardPosition at = SpawnAndSelect("flower", 2);  // a Daisy, 4 energy
    ASSERT_TRUE(game.energy->EnergyIsFull());
    EXPECT_EQ(seller.SellIcon()->Sprite(), PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType::Energy));
    const std::int32_t full = game.energy->CurrentEnergy();
    game.Tap(ButtonPoint());
    EXPECT_EQ(game.InfoText(), ItemSeller::EnergyFullText);
    EXPECT_NE(game.ItemAt(at), nullptr);
    EXPECT_TRUE(seller.IsSellShown());
    EXPECT_EQ(game.energy->CurrentEnergy(), full);

    game.energy->SpendEnergy(10);
    game.Frame();
    game.Tap(ButtonPoint());
    EXPECT_EQ(game.ItemAt(at), nullptr);
    EXPECT_EQ(game.energy->CurrentEnergy(), full - 6);
    EXPECT_EQ(Held(PlayerResourceType::Energy), full - 6);
    EXPECT_EQ(game.InfoText(), "Sold Daisy\nfor 4 energy");
    UntilUndoShows();
    game.Tap(GameScene::PointOf(UndoButton()));
    EXPECT_NE(game.ItemAt(at), nullptr);
    EXPECT_EQ(game.energy->CurrentEnergy(), full - 10);
    EXPECT_EQ(Held(PlayerResourceType::Energy), full - 10);

    // Near the top the counter takes what it holds, and the undo takes back that much.
    game.energy->PayEnergy(8);
    game.Frame();
    game.Tap(ButtonPoint());
    EXPECT_EQ(game.energy->CurrentEnergy(), full);
    EXPECT_EQ(game.InfoText(), "Sold Daisy\nfor 2 energy");
    UntilUndoShows();
    game.Tap(GameScene::PointOf(UndoButton()));
    EXPECT_EQ(game.energy->CurrentEnergy(), full - 2);
}

TEST_F(Selling, ASaleThatReachesANewLevelIsFinal) {
    const PlayerLevel* level = GameParts::FindInScene<PlayerLevel>(game.world->ActiveScene(), true);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->Info().NextLevelXP);
    game.resources->SetResource(PlayerResourceType::XP, *level->Info().NextLevelXP - 2);
    game.Frame();
    const std::int32_t before = level->Level();
    SpawnAndSelect("leaf", 2);  // a Sprig, 5 XP
    game.Tap(ButtonPoint());
    EXPECT_EQ(level->Level(), before + 1);
    EXPECT_EQ(game.InfoText(), "Sold Sprig\nfor 5 XP");
    EXPECT_FALSE(seller.UndoOpen());
    UntilUndoShows();
    EXPECT_FALSE(seller.IsUndoShown());

    // Below the next level the XP goes back with the item.
    const std::int32_t xp = level->XPTotal();
    SpawnAndSelect("leaf", 0);  // a Sprout, 1 XP
    game.Tap(ButtonPoint());
    UntilUndoShows();
    ASSERT_TRUE(seller.IsUndoShown());
    game.Tap(GameScene::PointOf(UndoButton()));
    EXPECT_EQ(level->XPTotal(), xp);
}

TEST_F(Selling, AnotherTextInThePanelOrAnotherSelectionEndsTheOfferAndTheUndo) {
    const auto tiles = game.FreeTiles(2);
    game.Spawn("shell", 0, tiles[0]);
    game.Spawn("shell", 1, tiles[1]);
    game.Frame();
    game.Tap(game.PointOf(tiles[0]));
    ASSERT_TRUE(seller.IsSellShown());
    game.Tap(game.ChestAt(0).Owner());  // the chest's message takes the panel
    EXPECT_FALSE(seller.IsSellShown());

    game.Tap(game.PointOf(tiles[0]));
    game.Tap(ButtonPoint());
    UntilUndoShows();
    ASSERT_TRUE(seller.IsUndoShown());
    game.Tap(game.PointOf(tiles[1]));  // another item selected
    EXPECT_FALSE(seller.UndoOpen());
    EXPECT_EQ(seller.SellLabel()->Text(), "Sell for 3");
    EXPECT_TRUE(seller.IsSellShown());
    EXPECT_EQ(Held(PlayerResourceType::Gold), 1);
}

TEST_F(Selling, AStillPanelNeedsNoFrameAndAnOpenUndoOnlyTheMomentsItChanges) {
    SpawnAndSelect("shell", 1);
    game.Settle();
    EXPECT_EQ(seller.NextFrameDue(), Engine::Component::NeverDue);
    EXPECT_EQ(game.world->NextFrameDue(), Engine::Component::NeverDue) << "the sell button showing, nothing moving";
    game.Tap(ButtonPoint());  // one frame of the undo's time has run
    EXPECT_NEAR(seller.NextFrameDue(), seller.UndoShowDelay() - 1.0 / 60.0, 1e-4);
    UntilUndoShows();
    EXPECT_NEAR(seller.NextFrameDue(), seller.UndoSecondsLeft(), 1e-6);
    EXPECT_NEAR(seller.UndoSecondsLeft(), seller.UndoSeconds() - seller.UndoShowDelay() - 0.1 - 1.0 / 60.0, 0.02);
    game.Seconds(1.0f);  // the HUD's count is over
    EXPECT_NEAR(game.world->NextFrameDue(), seller.UndoSecondsLeft(), 1e-6) << "the world wakes when the undo goes";
}

}  // namespace
