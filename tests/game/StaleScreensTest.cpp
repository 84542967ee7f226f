// No stale screens, in the real game scene with a finger through the UI event system: an item that
// leaves the board takes its tile's highlight and the info panel's description with it, a restored
// game lights no tile, a drop that cannot merge says why, and the copy button says it copied.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "common/TestSupport.h"
#include "engine/core/Platform.h"
#include "merge/MergeHandler.h"
#include "progress/GameParts.h"
#include "progress/ProgressKeeper.h"
#include "resources/CopyTextToClipboard.h"
#include "resources/ItemSeller.h"

namespace {

using GameSceneTests::GameScene;

std::string TextOf(const MergeItem& item) { return InfoWindow::TextFor(*item.ItemInfo()); }

/// What the player sees of the selection: the lit tiles, the panel's text and the selected item.
struct Shown {
    std::vector<BoardPosition> Lit;
    std::string Info;
    MergeItem* Selected = nullptr;
};

Shown ShownOf(const GameScene& game) {
    return {game.HighlightedTiles(), game.InfoText(), game.Selection->SelectedItem()};
}

/// The first authored order asks for one leaf of level 1: collected with taps on the board.
void CollectFirstOrder(GameScene& game) {
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Open"));
    ASSERT_TRUE(game.MissionBoard->IsShown());
    game.Tap(*game.ButtonFor(*game.MissionBoard->Elements()[0].Get(), "OnCompleteOptionPressed"));
    ASSERT_EQ(game.Missions->CompletedMissions(), std::vector<std::int32_t>{0});
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Close"));
}

TEST(StaleScreens, AnItemThatLeavesTheBoardTakesItsHighlightAndDescriptionWithIt) {
    struct Case {
        const char* What;
        /// Takes the selected leaf (level 1, on `tiles[0]`) off the board; `tiles[1]` holds a leaf
        /// of level 1 as well, `tiles[2]` a shell. Returns the item that is to be selected after.
        std::function<MergeItem*(GameScene&, const std::vector<BoardPosition>&)> Leave;
        /// The panel's text after, when it is not the selected item's.
        std::optional<std::string> Info;
    };
    const Case cases[] = {
        {"an order takes it",
         [](GameScene& game, const std::vector<BoardPosition>& tiles) -> MergeItem* {
             // The other leaf would do too: the older one, the selected, goes.
             game.ItemAt(tiles[1])->Destroy();
             CollectFirstOrder(game);
             return nullptr;
         },
         std::nullopt},
        {"it is removed by code (a sale)",
         [](GameScene& game, const std::vector<BoardPosition>& tiles) -> MergeItem* {
             game.ItemAt(tiles[0])->Destroy();
             game.Frame();
             return nullptr;
         },
         std::nullopt},
        {"it is sold through the info panel's button",
         [](GameScene& game, const std::vector<BoardPosition>&) -> MergeItem* {
             const ItemSeller* seller = GameParts::FindInScene<ItemSeller>(game.World->ActiveScene(), true);
             game.Tap(seller->SellButton()->Owner());
             return nullptr;
         },
         "Sold Leaf\nfor 2 XP"},
        {"it is dragged onto its equal",
         [](GameScene& game, const std::vector<BoardPosition>& tiles) {
             game.Drag(tiles[0], tiles[1]);
             return game.ItemAt(tiles[1]);
         },
         std::nullopt},
        {"its equal is dragged onto it",
         [](GameScene& game, const std::vector<BoardPosition>& tiles) {
             game.Drag(tiles[1], tiles[0]);
             return game.ItemAt(tiles[0]);
         },
         std::nullopt},
        {"an order takes it while the panel shows a chest's text",
         [](GameScene& game, const std::vector<BoardPosition>& tiles) -> MergeItem* {
             game.ItemAt(tiles[1])->Destroy();
             game.Tap(game.ChestAt(0).Owner());  // opens, and names what it holds
             CollectFirstOrder(game);
             return nullptr;
         },
         "Chest Spawns:\nleaf, flower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        GameScene game;
        const auto tiles = game.FreeTiles(3);
        MergeItem& leaf = game.Spawn("leaf", 1, tiles[0]);
        game.Spawn("leaf", 1, tiles[1]);
        game.Spawn("shell", 0, tiles[2]);
        game.Tap(game.PointOf(tiles[0]));
        ASSERT_EQ(game.Selection->SelectedItem(), &leaf);
        ASSERT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{tiles[0]});
        ASSERT_EQ(game.InfoText(), "Leaf\nLevel 2");

        MergeItem* after = c.Leave(game, tiles);

        const Shown shown = ShownOf(game);
        EXPECT_EQ(shown.Selected, after);
        if (after) {
            EXPECT_EQ(shown.Lit, std::vector<BoardPosition>{after->BoardPosition()});
            EXPECT_EQ(shown.Info, TextOf(*after));
        } else {
            EXPECT_TRUE(shown.Lit.empty());
            EXPECT_EQ(shown.Info, c.Info.value_or(""));
            EXPECT_EQ(game.Info->IsShowingInfo(), c.Info.has_value()) << "the default view shows";
        }
        EXPECT_EQ(game.BoardMismatch(), "");

        // The pool hands the leaf's object out again as a new item: lit as any spawn, not selected,
        // and its leaving takes the highlight back to what is selected.
        MergeItem& next = game.Spawn("gem", 0, game.FreeTiles(1)[0]);
        EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{next.BoardPosition()});
        EXPECT_EQ(game.Selection->SelectedItem(), after);
        next.Destroy();
        EXPECT_EQ(game.HighlightedTiles(),
                  after ? std::vector<BoardPosition>{after->BoardPosition()} : std::vector<BoardPosition>{});
        EXPECT_EQ(game.InfoText(), after ? TextOf(*after) : c.Info.value_or(""));
    }
}

TEST(StaleScreens, ASwapLeavesTheHighlightAndTheDescriptionWithTheDraggedItem) {
    GameScene game;
    const auto tiles = game.FreeTiles(2);
    MergeItem& shell = game.Spawn("shell", 0, tiles[0]);
    MergeItem& leaf = game.Spawn("leaf", 0, tiles[1]);
    game.Tap(game.PointOf(tiles[1]));
    ASSERT_EQ(game.Selection->SelectedItem(), &leaf);

    game.Drag(tiles[0], tiles[1]);

    ASSERT_EQ(game.ItemAt(tiles[1]), &shell);
    ASSERT_EQ(game.ItemAt(tiles[0]), &leaf);
    EXPECT_EQ(game.Selection->SelectedItem(), &shell);
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{tiles[1]});
    EXPECT_EQ(game.InfoText(), TextOf(shell));
    // The leaf that moved away is no longer what the screen speaks of: its leaving changes nothing.
    leaf.Destroy();
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{tiles[1]});
    EXPECT_EQ(game.InfoText(), TextOf(shell));
}

TEST(StaleScreens, ARestoredGameLightsNoTileAndShowsTheDefaultView) {
    PlayerProgress saved;
    {
        GameScene played;
        const auto tiles = played.FreeTiles(3);
        played.Spawn("shell", 2, tiles[0]);
        played.Spawn("leaf", 1, tiles[1]);
        played.Spawn("gem", 0, tiles[2]);
        played.Tap(played.PointOf(tiles[0]));
        ASSERT_FALSE(played.HighlightedTiles().empty());
        saved = GameParts::FindInScene<ProgressKeeper>(played.World->ActiveScene(), true)->Capture();
    }
    for (const bool selectedBefore : {false, true}) {
        SCOPED_TRACE(selectedBefore ? "a starting item selected before" : "nothing selected before");
        GameScene game;
        if (selectedBefore) {
            game.Tap(game.PointOf(game.AnyLockedItem()->BoardPosition()));
            ASSERT_NE(game.InfoText(), "");
        }
        ProgressKeeper& keeper = *GameParts::FindInScene<ProgressKeeper>(game.World->ActiveScene(), true);
        ASSERT_EQ(keeper.Check(saved), "");
        keeper.Apply(saved, 0.0);
        game.Frame();

        EXPECT_EQ(game.Registry->ActiveMergeItems().size(), 9u);
        EXPECT_TRUE(game.HighlightedTiles().empty());
        EXPECT_EQ(game.InfoText(), "");
        EXPECT_EQ(game.Selection->SelectedItem(), nullptr);
        // Selecting works on the restored board as ever.
        const BoardPosition shell = game.Registry->ActiveMergeItems()[6]->BoardPosition();
        game.Tap(game.PointOf(shell));
        EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{shell});
        EXPECT_EQ(game.InfoText(), TextOf(*game.ItemAt(shell)));
    }
}

TEST(StaleScreens, ADropOfTwoItemsOfTheLastLevelSaysTheHighestLevelIsReached) {
    struct Case {
        const char* What;
        const char* DraggedType;
        int DraggedLevel;
        const char* TargetType;
        int TargetLevel;
        bool TargetLocked;
        /// Said by the panel; otherwise it names the item selected after the drop.
        bool Highest;
        /// The dragged item ends on the target's tile (a swap), or back on its own.
        bool OnTarget;
    };
    const Case cases[] = {
        {"two stars of the last level swap", "star", 5, "star", 5, false, true, true},
        {"onto a locked one of the last level it returns", "star", 5, "star", 5, true, true, false},
        {"two below the last merge", "star", 4, "star", 4, false, false, true},
        {"the last level of another type is no match", "star", 5, "shell", 5, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        GameScene game;
        std::vector<std::string> said;
        MergeHandler* handler = GameParts::FindInScene<MergeHandler>(game.World->ActiveScene(), true);
        Engine::Subscription listening =
            handler->MergeRefused().Subscribe([&](const std::string& text) { said.push_back(text); });
        const auto tiles = game.FreeTiles(2);
        MergeItem& dragged = game.Spawn(c.DraggedType, c.DraggedLevel, tiles[0]);
        game.Spawn(c.TargetType, c.TargetLevel, tiles[1], c.TargetLocked);

        game.Drag(tiles[0], tiles[1]);

        EXPECT_EQ(game.BoardMismatch(), "");
        if (c.Highest) {
            EXPECT_EQ(said, std::vector<std::string>{"Highest level reached"});
            EXPECT_EQ(game.InfoText(), "Highest level reached");
            EXPECT_EQ(game.ItemAt(c.OnTarget ? tiles[1] : tiles[0]), &dragged);
            EXPECT_EQ(game.Registry->ActiveMergeItems().size(), 8u) << "nothing merged";
        } else {
            EXPECT_TRUE(said.empty());
            const MergeItem* selected = game.Selection->SelectedItem();
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(game.InfoText(), TextOf(*selected));
        }
    }
}

TEST(StaleScreens, TheCopyButtonSaysCopiedForAMomentThenItsLabelReturns) {
    GameScene game;
    std::string clipboard;
    Engine::Platform::SetClipboardHooks(nullptr, [&](const std::string& text) {
        clipboard = text;
        return true;
    });
    auto* copy = game.Info->Owner().GetComponentInChildren<CopyTextToClipboard>(true);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->FeedbackLabel(), nullptr);
    const Engine::TextLabel& label = *copy->FeedbackLabel();
    EXPECT_EQ(label.Text(), "Copy");
    const auto tiles = game.FreeTiles(1);
    game.Spawn("shell", 2, tiles[0]);
    game.Tap(game.PointOf(tiles[0]));

    game.Tap(*game.ButtonFor(*copy, "OnRequestCopyToClipboard"));
    EXPECT_EQ(clipboard, "Scallop\nLevel 3");
    EXPECT_EQ(label.Text(), "Copied");
    EXPECT_GT(copy->NextFrameDue(), 1.3);
    EXPECT_LE(copy->NextFrameDue(), 1.5);
    game.Seconds(1.0f);
    // A second tap on the caption itself starts the moment again.
    game.Tap(GameScene::PointOf(label.Owner()));
    game.Seconds(1.0f);
    EXPECT_EQ(label.Text(), "Copied");
    game.Seconds(0.6f);
    EXPECT_EQ(label.Text(), "Copy");
    EXPECT_EQ(copy->NextFrameDue(), Engine::Component::NeverDue) << "a still panel needs no frame";

    // The panel going back to its default view takes the moment with it.
    game.Tap(*game.ButtonFor(*copy, "OnRequestCopyToClipboard"));
    ASSERT_EQ(label.Text(), "Copied");
    game.ItemAt(tiles[0])->Destroy();
    game.Frame();
    EXPECT_FALSE(game.Info->IsShowingInfo());
    EXPECT_EQ(label.Text(), "Copy");
    Engine::Platform::Reset();
}

}  // namespace
