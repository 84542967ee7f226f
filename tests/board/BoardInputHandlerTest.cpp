/*
 * Feeds presses, moves, releases and clicks to a board's input handler and checks which signals
 * come out, in which order. Signals writes the handler's events as short texts into one log, so a
 * test can compare a whole gesture with an expected list. InputBoard supplies the targets. Order
 * matters in a gesture: the press picks the item, moves drag it, the release names the drop
 * target, and a click selects if no move came before it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/GameTestSupport.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

/// What the input handler told its listeners, in order. Shared with the listeners so it may
/// outlive this record.
struct Signals {
    explicit Signals(BoardInputHandler& input) {
        // The lambdas capture this copy of the shared pointer, so a late signal still writes into
        // a live vector. Entries is already set here because default member initializers run
        // before the constructor body.
        auto log = Entries;
        input.TouchDownEvent.CodeListeners.Add([log](Engine::SceneObject* o) { log->push_back("touch " + Name(o)); });
        input.SelectedObjectEvent.CodeListeners.Add(
            [log](Engine::SceneObject* o) { log->push_back("selected " + Name(o)); });
        input.SelectedBoardItemAction.Add([log](BoardItem* item) { log->push_back("item " + Name(&item->Owner())); });
        input.DragItemAction.Add([log](BoardItem* item, Engine::Vector3 p) {
            // Coordinates are cut to whole numbers, so item A dragged to (10, 20) with Z 0 is
            // logged as "drag A 10,20,0".
            log->push_back("drag " + Name(&item->Owner()) + " " + std::to_string(static_cast<int>(p.X)) + "," +
                           std::to_string(static_cast<int>(p.Y)) + "," + std::to_string(static_cast<int>(p.Z)));
        });
        input.DragItemEndAction.Add([log](DragBoardItemInfo& info) {
            log->push_back("end " + Name(&info.DraggedItem->Owner()) + " on " +
                           (info.DroppedOnItem ? Name(&info.DroppedOnItem->Owner()) : "none"));
        });
    }
    static std::string Name(const Engine::SceneObject* object) { return object ? object->Name() : "none"; }
    std::vector<std::string>& Log() const { return *Entries; }
    int Count(const std::string& prefix) const {
        int count = 0;
        for (const auto& entry : *Entries) {
            // With start 0, rfind can match only at the front, so this counts the entries that
            // begin with the prefix.
            count += entry.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    std::shared_ptr<std::vector<std::string>> Entries = std::make_shared<std::vector<std::string>>();
};

// Item A stands on tile (0,0) and item B on (2,0). The chest hangs under the board root but is
// given no board item, so it serves as an object that can be pressed and not dragged.
struct InputBoard : GameBoard {
    InputBoard() {
        Item = &Spawn("shell", 0, 0, 0);
        Item->Owner().SetName("A");
        Other = &Spawn("leaf", 0, 2, 0);
        Other->Owner().SetName("B");
        Chest = &World.CreateObject("Chest", BoardRoot);
    }
    MergeItem* Item = nullptr;
    MergeItem* Other = nullptr;
    Engine::SceneObject* Chest = nullptr;
};

}  // namespace

TEST(BoardInput, PressAndReleaseOnAnItemSelectsItWithoutDragSignals) {
    GameContent content;
    InputBoard board;
    Signals signals(*board.Input);
    board.Down(&board.Item->Owner());
    board.Up(&board.Item->Owner());
    board.Click(&board.Item->Owner());
    EXPECT_EQ(signals.Log(), (std::vector<std::string>{"touch A", "selected A", "item A"}));
}

// A tile can be touched but not dragged, so the press is logged and the move adds nothing. The
// move still spoils the click: no selected entry follows.
TEST(BoardInput, PressOnATileAndMoveDragsNothingAndTheClickIsIgnored) {
    GameContent content;
    InputBoard board;
    Signals signals(*board.Input);
    Engine::SceneObject* tile = &board.Tile(1, 1).Owner();
    board.Down(tile);
    board.DragTo(tile, {10.0f, 10.0f});
    board.Up(tile);
    board.Click(tile);
    EXPECT_EQ(signals.Log(), (std::vector<std::string>{"touch GridTile(1,1)"}));
}

TEST(BoardInput, ALockedItemIsNotDraggedAndGetsNoClickAfterAMove) {
    GameContent content;
    InputBoard board;
    // The lock stops the drag but not the touch signal, and a move is enough to drop the click
    // even though nothing was dragged.
    board.Item->Lock(true);
    Signals signals(*board.Input);
    board.Down(&board.Item->Owner());
    board.DragTo(nullptr, {40.0f, 40.0f});
    board.Up(&board.Item->Owner());
    board.Click(&board.Item->Owner());
    EXPECT_EQ(signals.Log(), (std::vector<std::string>{"touch A"}));
}

TEST(BoardInput, ADragEndsOnceOverTheItemUnderThePointerAndTheClickIsIgnored) {
    GameContent content;
    InputBoard board;
    Signals signals(*board.Input);
    board.Down(&board.Item->Owner());
    board.DragTo(nullptr, {10.0f, 20.0f});
    board.DragTo(nullptr, {30.0f, 40.0f});
    board.DragTo(&board.Other->Owner(), {50.0f, 60.0f});
    board.Up(&board.Other->Owner());
    board.Click(&board.Other->Owner());
    EXPECT_EQ(signals.Log(), (std::vector<std::string>{"touch A", "drag A 10,20,0", "drag A 30,40,0", "drag A 50,60,0",
                                                       "end A on B"}));
    EXPECT_EQ(board.Input->TouchDownBoardItem(), nullptr);
}

TEST(BoardInput, ADragReleasedOverNothingOrANonBoardObjectDropsOnNone) {
    GameContent content;
    InputBoard board;
    for (Engine::SceneObject* target : {static_cast<Engine::SceneObject*>(nullptr), board.Chest}) {
        // A new record per pass has a log of its own. The listeners of the first pass stay
        // attached but write to the older log, so the expected count is one in both passes.
        Signals signals(*board.Input);
        board.DragAndDrop(*board.Item, target);
        EXPECT_EQ(signals.Count("end A on none"), 1) << Signals::Name(target);
    }
}

TEST(BoardInput, APressOnNothingIsToldWithNone) {
    GameContent content;
    InputBoard board;
    Signals signals(*board.Input);
    board.Down(nullptr);
    board.Up(nullptr);
    board.Click(nullptr);
    EXPECT_EQ(signals.Log(), (std::vector<std::string>{"touch none"}));
}

TEST(BoardInput, APressWithoutABoardItemForgetsTheItemTouchedBefore) {
    GameContent content;
    InputBoard board;
    for (Engine::SceneObject* target : {static_cast<Engine::SceneObject*>(nullptr), board.Chest}) {
        Signals signals(*board.Input);
        board.Down(&board.Item->Owner());
        board.Up(&board.Item->Owner());
        // A drag that starts on the chest (or on nothing) must not move the item touched before.
        board.Down(target);
        board.DragTo(target, {300.0f, 300.0f});
        board.Up(target);
        EXPECT_EQ(signals.Count("drag"), 0) << Signals::Name(target);
        EXPECT_EQ(signals.Count("end"), 0) << Signals::Name(target);
        EXPECT_EQ(board.Input->TouchDownBoardItem(), nullptr);
    }
}

TEST(BoardInput, ASecondPointerDuringAPressIsIgnoredWhole) {
    GameContent content;
    InputBoard board;
    Signals signals(*board.Input);
    // The last argument tells the pointers apart. Pointer 0 owns the press until it is released,
    // so what pointer 1 does in between leaves no entry, and (99,99) does not show up in the log.
    board.Down(&board.Item->Owner(), 0);
    board.DragTo(nullptr, {10.0f, 10.0f}, 0);
    board.Down(&board.Other->Owner(), 1);
    board.DragTo(nullptr, {99.0f, 99.0f}, 1);
    board.Up(&board.Tile(1, 1).Owner(), 1);
    board.Click(&board.Other->Owner(), 1);
    board.DragTo(nullptr, {20.0f, 20.0f}, 0);
    // The drop target comes from this release, not from the last move, which had nothing under the
    // pointer.
    board.Up(&board.Tile(1, 2).Owner(), 0);
    board.Click(&board.Tile(1, 2).Owner(), 0);
    EXPECT_EQ(signals.Log(), (std::vector<std::string>{"touch A", "drag A 10,10,0", "drag A 20,20,0",
                                                       "end A on GridTile(1,2)"}));
    board.Settle();
    EXPECT_EQ(board.Item->BoardPosition(), BoardPosition(1, 2));
    EXPECT_EQ(board.Other->BoardPosition(), BoardPosition(2, 0));
    EXPECT_EQ(board.OccupancyMismatch(), "");

    // Once the first is up, a new press of any pointer is heard again.
    board.Down(&board.Other->Owner(), 1);
    board.Up(&board.Other->Owner(), 1);
    board.Click(&board.Other->Owner(), 1);
    // One and not two: the click of pointer 1 on B during the first press was ignored.
    EXPECT_EQ(signals.Count("item B"), 1);
}

TEST(BoardInput, AClickAfterAnIgnoredSecondPressIsNotHeard) {
    GameContent content;
    InputBoard board;
    Signals signals(*board.Input);
    board.Down(&board.Item->Owner(), 0);
    board.Down(&board.Other->Owner(), 1);
    board.Up(&board.Item->Owner(), 0);
    board.Click(&board.Item->Owner(), 0);
    // The first gesture is over by now, yet this release and click must stay unheard because the
    // press they belong to was ignored.
    board.Up(&board.Other->Owner(), 1);
    board.Click(&board.Other->Owner(), 1);
    EXPECT_EQ(signals.Log(), (std::vector<std::string>{"touch A", "selected A", "item A"}));
}

TEST(BoardInput, AnItemDestroyedWhileTouchedIsForgotten) {
    GameContent content;
    InputBoard board;
    Signals signals(*board.Input);
    board.Down(&board.Item->Owner());
    board.DragTo(nullptr, {10.0f, 10.0f});
    // Destroying the item ends the drag silently: the later move and release add neither a drag
    // nor an end entry.
    board.Item->Destroy();
    board.DragTo(nullptr, {20.0f, 20.0f});
    board.Up(&board.Tile(1, 1).Owner());
    board.Click(&board.Tile(1, 1).Owner());
    EXPECT_EQ(signals.Log(), (std::vector<std::string>{"touch A", "drag A 10,10,0"}));
    EXPECT_EQ(board.Input->TouchDownBoardItem(), nullptr);
    board.World.Step(1.0f / 60.0f);
    EXPECT_FALSE(board.Input->IsDraggingItem());
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(BoardInput, AnItemLockedDuringADragStopsStepsButItsDragStillEnds) {
    GameContent content;
    InputBoard board;
    Signals signals(*board.Input);
    board.Down(&board.Item->Owner());
    board.DragTo(nullptr, {10.0f, 10.0f});
    // The lock mutes the step to (20,20), but the end must still be told: the first step already
    // freed the item's tile, and the end is what puts the item on a tile again.
    board.Item->Lock(true);
    board.DragTo(nullptr, {20.0f, 20.0f});
    board.Up(&board.Tile(1, 1).Owner());
    EXPECT_EQ(signals.Log(), (std::vector<std::string>{"touch A", "drag A 10,10,0", "end A on GridTile(1,1)"}));
}
