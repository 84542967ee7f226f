/*
 * Checks what a board item tells its listeners when it is dragged or destroyed, and how
 * MoveToTarget glides an object between parents. ItemEvents logs the item's signals, and Glide
 * builds a small world around one mover. A glide hangs the object under its travel parent at once;
 * stepping the world then covers a share of the remaining distance per frame, and arrival sets the
 * exact target and the arrival parent. Several checks therefore depend on whether a frame has been
 * stepped yet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/GameTestSupport.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

/// Counts what an item tells its listeners. The log is shared with the listeners, so it outlives
/// this record when the board (and the item) goes later.
struct ItemEvents {
    explicit ItemEvents(BoardItem& item) {
        auto shared = Log;
        item.movedOrDestroyedAction.Add([shared](BoardItem*) { shared->push_back("moved"); });
        item.itemDraggedAction.Add([shared](BoardItem*) { shared->push_back("dragged"); });
        item.destroyedAction.Add([shared](BoardItem*) { shared->push_back("destroyed"); });
    }
    int Count(const std::string& what) const { return static_cast<int>(std::count(Log->begin(), Log->end(), what)); }
    std::shared_ptr<std::vector<std::string>> Log = std::make_shared<std::vector<std::string>>();
};

}  // namespace

TEST(BoardItem, DestroyTellsListenersOnceAndAtOnce) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    ItemEvents events(item);
    // No frame is stepped before the next checks, so both signals, the destroyed state and the
    // freed tile must come from this call itself.
    item.Destroy();
    // The relay runs first, so "moved" is heard before the later listener's "destroyed".
    EXPECT_EQ(*events.Log, (std::vector<std::string>{"moved", "destroyed"}));
    EXPECT_TRUE(item.IsDestroyed());
    EXPECT_FALSE(board.Tile(0, 0).IsOccupied());
    item.Destroy();
    board.World.Step(1.0f / 60.0f);
    EXPECT_EQ(events.Count("destroyed"), 1);
    EXPECT_EQ(board.ItemsOnBoard().size(), 0u);
}

TEST(BoardItem, DestroyingItsObjectAnotherWayStillTellsListenersOnce) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 1, 0);
    ItemEvents events(item);
    // This goes past the item's own Destroy. The signals are looked for after a frame, and just
    // their counts are checked, not their order.
    item.Owner().Destroy();
    board.World.Step(1.0f / 60.0f);
    EXPECT_EQ(events.Count("destroyed"), 1);
    EXPECT_EQ(events.Count("moved"), 1);
    EXPECT_FALSE(board.Tile(1, 0).IsOccupied());
}

TEST(BoardItem, WhileTheAppQuitsDestructionSkipsTheMovedRelay) {
    GameContent content;
    // The listeners capture these counters by reference. Locals are destroyed in reverse order, so
    // declaring them before the board keeps them alive for signals raised while the board goes.
    int destroyed = 0;
    int moved = 0;
    auto board = std::make_unique<GameBoard>();
    MergeItem& item = board->Spawn("shell", 0, 1, 1);
    item.destroyedAction.Add([&](BoardItem*) { ++destroyed; });
    item.movedOrDestroyedAction.Add([&](BoardItem*) { ++moved; });
    // Quitting raises the destroyed signal while the board object still exists. Unlike in the
    // tests above, no moved signal goes with it.
    board->World.Quit();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(moved, 0);
}

TEST(BoardItem, EveryDragStepIsToldTwice) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("leaf", 0, 2, 2);
    ItemEvents events(item);
    // One call raises both actions once, so two calls give two dragged and two moved entries.
    item.ItemDragged();
    item.ItemDragged();
    EXPECT_EQ(events.Count("dragged"), 2);
    EXPECT_EQ(events.Count("moved"), 2);
}

TEST(BoardItem, BoardPositionStartsAtTheOriginAndIsAlwaysTheSameRecord) {
    GameContent content;
    GameBoard board;
    // Hidden, so it is not created without its parts.
    Engine::SceneObject& object = board.World.CreateObject("Item");
    object.SetShown(false);
    auto* item = object.AddComponent<MergeItem>();
    BoardPosition& position = item->BoardPosition();
    EXPECT_EQ(position, BoardPosition(0, 0));
    position.SetPosition(3, 4);
    EXPECT_EQ(&item->BoardPosition(), &position);
    EXPECT_EQ(item->BoardPosition(), BoardPosition(3, 4));
    // A copy is a separate record, so changing it to (1,2) leaves the item's at (3,4). Setting a
    // position from itself must not lose its values either.
    BoardPosition copy(position);
    copy.SetPosition(BoardPosition(1, 2));
    EXPECT_EQ(position, BoardPosition(3, 4));
    position.SetPosition(position);
    EXPECT_EQ(position, BoardPosition(3, 4));
}

TEST(BoardItem, EnableInteractionsSetsBothPointerFlags) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 1);
    item.EnableInteractions(false);
    EXPECT_FALSE(item.CanvasGroup()->Interactable());
    EXPECT_FALSE(item.CanvasGroup()->BlocksPointer());
    item.EnableInteractions(true);
    EXPECT_TRUE(item.CanvasGroup()->Interactable());
    EXPECT_TRUE(item.CanvasGroup()->BlocksPointer());
}

namespace {

// The mover starts under Start at the origin. Arrival lies at X 50, so mixing up local and world
// positions on arrival would show as a shift of 50.
struct Glide {
    Glide() {
        Start = &World.CreateObject("Start");
        Arrival = &World.CreateObject("Arrival");
        Arrival->SetLocalPosition({50.0f, 0.0f, 0.0f});
        Travel = &World.CreateObject("Travel");
        Object = &World.CreateObject("Mover", Start);
        Mover = Object->AddComponent<MoveToTarget>();
    }
    Engine::World World;
    Engine::SceneObject* Start = nullptr;
    Engine::SceneObject* Arrival = nullptr;
    Engine::SceneObject* Travel = nullptr;
    Engine::SceneObject* Object = nullptr;
    MoveToTarget* Mover = nullptr;
};

}  // namespace

TEST(MoveToTarget, AGlideCoversItsSpeedTimesFrameTimeOfTheRestEachFrame) {
    Glide glide;
    // Move takes the world target, the speed, the parent during the glide and the parent on
    // arrival. Speed 1 at 60 frames a second covers 1/60 of the rest: 600 / 60 = 10 in the first
    // frame, then 590 / 60, about 9.83, in the second.
    glide.Mover->Move({600.0f, 0.0f, 0.0f}, 1.0f, glide.Travel, glide.Arrival);
    EXPECT_EQ(glide.Object->Parent(), glide.Travel);
    EXPECT_TRUE(glide.Mover->InMoveMode());
    glide.World.Step(1.0f / 60.0f);
    EXPECT_NEAR(glide.Object->WorldPosition().X, 10.0f, 1e-3f);
    glide.World.Step(1.0f / 60.0f);
    EXPECT_NEAR(glide.Object->WorldPosition().X, 10.0f + 590.0f / 60.0f, 1e-3f);
    EXPECT_EQ(glide.Object->Parent(), glide.Travel);
}

TEST(MoveToTarget, AGlideEndsWithinTheThresholdOnTheTargetUnderItsArrivalParent) {
    Glide glide;
    glide.Mover->Move({1.0f, 0.0f, 0.0f}, 6.0f, glide.Travel, glide.Arrival);
    int frames = 0;
    // The frame limit turns a glide that does not end into a failed check instead of an endless
    // loop.
    while (glide.Mover->InMoveMode() && frames < 1000) {
        glide.World.Step(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_FALSE(glide.Mover->InMoveMode());
    // 1 x (1 - 0.1)^n < 0.05 first at n = 29.
    EXPECT_EQ(frames, 29);
    // The last step snaps to the target, so the comparison can be exact. Under Arrival at X 50,
    // the world X of 1 becomes a local 1 - 50 = -49.
    EXPECT_EQ(glide.Object->WorldPosition(), (Engine::Vector3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(glide.Object->Parent(), glide.Arrival);
    EXPECT_EQ(glide.Object->LocalPosition(), (Engine::Vector3{-49.0f, 0.0f, 0.0f}));
}

TEST(MoveToTarget, ASpeedAtTheFrameRateArrivesInOneFrame) {
    Glide glide;
    // 100 / 60 is about 1.67 of the rest, which without a limit would carry X to 500. The exact
    // target shows that a step does not overshoot.
    glide.Mover->Move({300.0f, 200.0f, 0.0f}, 100.0f, glide.Travel, glide.Arrival);
    glide.World.Step(1.0f / 60.0f);
    EXPECT_FALSE(glide.Mover->InMoveMode());
    EXPECT_EQ(glide.Object->WorldPosition(), (Engine::Vector3{300.0f, 200.0f, 0.0f}));
    EXPECT_EQ(glide.Object->Parent(), glide.Arrival);
}

TEST(MoveToTarget, AnInstantPlacementEndsARunningGlide) {
    Glide glide;
    glide.Mover->Move({600.0f, 0.0f, 0.0f}, 1.0f, glide.Travel, glide.Travel);
    glide.World.Step(1.0f / 60.0f);
    // The position is a world position: X is -20 although the new parent lies at 50. The five
    // frames that follow would pull the object towards 600 if the old glide were still running.
    glide.Mover->MoveInstant({-20.0f, 5.0f, 0.0f}, glide.Arrival);
    EXPECT_FALSE(glide.Mover->InMoveMode());
    EXPECT_EQ(glide.Object->Parent(), glide.Arrival);
    glide.World.StepFrames(5);
    EXPECT_EQ(glide.Object->WorldPosition(), (Engine::Vector3{-20.0f, 5.0f, 0.0f}));
}

TEST(MoveToTarget, ANewMoveRetargetsAtOnce) {
    Glide glide;
    glide.Mover->Move({600.0f, 0.0f, 0.0f}, 1.0f, glide.Travel, glide.Travel);
    // No frame passes between the two calls, so this one replaces the target, the speed and both
    // parents before the first has moved the object.
    glide.Mover->Move({0.0f, 60.0f, 0.0f}, 100.0f, glide.Start, glide.Arrival);
    EXPECT_EQ(glide.Object->Parent(), glide.Start);
    glide.World.Step(1.0f / 60.0f);
    EXPECT_EQ(glide.Object->WorldPosition(), (Engine::Vector3{0.0f, 60.0f, 0.0f}));
    EXPECT_EQ(glide.Object->Parent(), glide.Arrival);
}

TEST(MoveToTarget, AnArrivalParentDestroyedDuringTheGlideLeavesTheObjectWhereItTravels) {
    Glide glide;
    glide.Mover->Move({10.0f, 0.0f, 0.0f}, 100.0f, glide.Travel, glide.Arrival);
    // The parent is gone before the glide arrives. The mover then ends the move and keeps the
    // object under the travel parent.
    glide.Arrival->DestroyImmediate();
    glide.World.Step(1.0f / 60.0f);
    EXPECT_FALSE(glide.Mover->InMoveMode());
    EXPECT_EQ(glide.Object->Parent(), glide.Travel);
}
