/*
 * Drives the board through the UI event system, so that hit testing picks the object under the
 * pointer, unlike GameBoard's own pointer functions, where the caller names it. Each test loads
 * content, builds a board, spawns items and drags between tile centres, then checks board
 * positions and the tiles' records.
 */
#include <gtest/gtest.h>

#include "board/GameTestSupport.h"
#include "engine/ui/UiEventSystem.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

/// The board driven through the UI event system's hit-testing, as a player's finger would.
struct Finger {
    explicit Finger(GameBoard& board) : Board(board), Events(board.World) {}

    static Engine::Vector2 At(const Engine::SceneObject& object) {
        const Engine::Vector3 p = object.WorldPosition();
        return {p.X, p.Y};
    }
    // Presses, then moves in equal parts with a frame after each, so the board can react between
    // events: with 8 steps the pointer advances by an eighth of the way per frame. The last move
    // already reaches the release point, and ten more frames let the glides end.
    void Drag(Engine::Vector2 from, Engine::Vector2 to, int steps = 8, int pointer = 0) {
        Events.PointerDown(pointer, from);
        Board.World.Step(1.0f / 60.0f);
        for (int i = 1; i <= steps; ++i) {
            Events.PointerMove(pointer, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            Board.World.Step(1.0f / 60.0f);
        }
        Events.PointerUp(pointer, to);
        Board.Settle(10);
    }

    GameBoard& Board;
    Engine::UiEventSystem Events;
};

}  // namespace

TEST(PointerInput, ADraggedItemLetsTheDropLandOnTheTileBeneath) {
    GameContent content;
    GameBoard board;
    Finger finger(board);
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    // The item lies over its tile, so it must be the one hit; otherwise the press would never
    // reach it.
    EXPECT_EQ(finger.Events.HitTest(Finger::At(item.Owner())), &item.Owner());
    finger.Drag(Finger::At(board.Tile(0, 0).Owner()), Finger::At(board.Tile(2, 1).Owner()));
    EXPECT_EQ(item.BoardPosition(), BoardPosition(2, 1));
    EXPECT_EQ(item.Owner().WorldPosition(), board.Tile(2, 1).Owner().WorldPosition());
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(PointerInput, SwapThenMergeThroughHitTesting) {
    GameContent content;
    GameBoard board;
    Finger finger(board);
    MergeItem& a = board.Spawn("shell", 0, 0, 0);
    MergeItem& b = board.Spawn("leaf", 0, 1, 0);
    board.Spawn("shell", 0, 2, 2);
    finger.Drag(Finger::At(board.Tile(0, 0).Owner()), Finger::At(board.Tile(1, 0).Owner()));
    EXPECT_EQ(a.BoardPosition(), BoardPosition(1, 0));
    EXPECT_EQ(b.BoardPosition(), BoardPosition(0, 0));
    EXPECT_EQ(board.OccupancyMismatch(), "");
    // After the swap the first shell sits on (1, 0), so the second drag starts there. Two level 0
    // shells become one of level 1, which leaves two items with the leaf. The result is read from
    // the target tile, not through the earlier references.
    finger.Drag(Finger::At(board.Tile(1, 0).Owner()), Finger::At(board.Tile(2, 2).Owner()));
    ASSERT_EQ(board.ItemsOnBoard().size(), 2u);
    auto* merged = dynamic_cast<MergeItem*>(board.Tile(2, 2).OccupyingBoardItem());
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->Level(), 1);
    EXPECT_EQ(board.Registry->ActiveMergeItems().size(), 2u);
    EXPECT_EQ(board.OccupancyMismatch(), "");
}

TEST(PointerInput, ASecondFingerDuringADragChangesNothing) {
    GameContent content;
    GameBoard board;
    Finger finger(board);
    MergeItem& a = board.Spawn("shell", 0, 0, 0);
    MergeItem& b = board.Spawn("leaf", 0, 2, 0);
    const Engine::Vector2 from = Finger::At(board.Tile(0, 0).Owner());
    const Engine::Vector2 to = Finger::At(board.Tile(0, 2).Owner());
    finger.Events.PointerDown(0, from);
    board.World.Step(1.0f / 60.0f);
    // Stops halfway with pointer 0 still down, so that the whole gesture of pointer 1 falls inside
    // the first drag.
    finger.Events.PointerMove(0, from + (to - from) * 0.5f);
    board.World.Step(1.0f / 60.0f);
    // A second finger presses on the other item, drags it and lets go during the first drag.
    finger.Drag(Finger::At(b.Owner()), Finger::At(board.Tile(1, 1).Owner()), 4, 1);
    finger.Events.PointerUp(0, to);
    board.Settle(10);
    EXPECT_EQ(a.BoardPosition(), BoardPosition(0, 2));
    EXPECT_EQ(b.BoardPosition(), BoardPosition(2, 0));
    EXPECT_EQ(b.Owner().WorldPosition(), board.Tile(2, 0).Owner().WorldPosition());
    EXPECT_EQ(board.OccupancyMismatch(), "");
}
