/*
 * Checks how pointer input finds its receiver and which events a press produces. PointerDown,
 * PointerMove, PointerUp and PointerCancel only queue; `Frame` steps the world, which delivers the
 * queue to the nearest enabled receiver on the object hit or above it. PointerLog writes each call
 * into the fixture's shared `log`, so most tests queue a gesture, run a frame and compare the
 * whole sequence. HitTest is asked directly and needs no frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiEventSystem.h"

using Engine::CanvasGroup;
using Engine::Image;
using Engine::PointerEventData;
using Engine::SceneObject;
using Engine::UiEventSystem;
using Engine::Vector2;
using Calls = std::vector<std::string>;

namespace {

/// Receives all four pointer events and writes them as "tag:kind:hit" (hit = name of the object
/// under the pointer, or "-").
class PointerLog : public Engine::Component,
                   public Engine::IPointerDownReceiver,
                   public Engine::IDragReceiver,
                   public Engine::IPointerUpReceiver,
                   public Engine::IPointerClickReceiver {
public:
    // The log is held by reference so that several receivers write into one sequence, which shows
    // their order across objects; the tag tells them apart.
    PointerLog(Calls& log, std::string tag) : log(log), tag(std::move(tag)) {}
    void OnPointerDown(const PointerEventData& data) override { Note("down", data); }
    void OnDrag(const PointerEventData& data) override { Note("drag", data); }
    void OnPointerUp(const PointerEventData& data) override { Note("up", data); }
    void OnPointerClick(const PointerEventData& data) override { Note("click", data); }

    // Copies of the event data, in the same order as this receiver's log entries, for tests that
    // check positions, deltas or the dragging flag.
    std::vector<PointerEventData> Events;
    // Optional hook run inside the delivery, with which a test destroys objects, throws or queues
    // more input at that very moment.
    std::function<void(const std::string& kind)> During;

private:
    void Note(const std::string& kind, const PointerEventData& data) {
        // Null when the pointer is over nothing that takes hits, which is logged as "-".
        SceneObject* hit = data.HitObject.Get();
        log.push_back(tag + ":" + kind + ":" + (hit ? hit->Name() : "-"));
        Events.push_back(data);
        // Comes last because a hook may throw or destroy this component; by then the event is
        // already recorded, and no member is used afterwards.
        if (During) {
            During(kind);
        }
    }
    Calls& log;
    std::string tag;
};

/// Takes only clicks.
class ClickOnly : public Engine::Component, public Engine::IPointerClickReceiver {
public:
    // Counts into a variable of the test, which has to stay alive as long as events can be
    // delivered.
    explicit ClickOnly(int& clicks) : clicks(clicks) {}
    void OnPointerClick(const PointerEventData&) override { ++clicks; }

private:
    int& clicks;
};

class UiEventSystemTest : public ::testing::Test {
protected:
    /// A shown object with an Image taking hits, its rect centred on `centre`.
    SceneObject& Box(const std::string& name, Vector2 centre, Vector2 size, SceneObject* parent = nullptr) {
        SceneObject& object = world.CreateObject(name, parent);
        // Relative to the parent if there is one: centre (50, 50) under a panel at (300, 300) lies
        // at world (350, 350).
        object.SetLocalPosition({centre.X, centre.Y, 0.0f});
        object.SetSize(size);
        object.AddComponent<Image>();
        return object;
    }
    std::string HitName(Vector2 at) const {
        SceneObject* hit = events.HitTest(at);
        return hit ? hit->Name() : "-";
    }
    // One step of the world, during which queued pointer input is delivered.
    void Frame() { world.Step(1.0f / 60.0f); }

    // Declared before `events`, which takes it in its constructor; members are destroyed in
    // reverse, so the world also outlives the event system.
    Engine::World world;
    UiEventSystem events{world};
    Calls log;
};

TEST_F(UiEventSystemTest, LaterSiblingsAndChildrenAreHitOverEarlierOnes) {
    // Back covers 0 to 200 on both axes. Front covers x 100 to 200 and y 50 to 150, and Child lies
    // around world (50, 150), so (20, 100) is the one point below that only Back covers.
    SceneObject& back = Box("Back", {100, 100}, {200, 200});
    Box("Front", {150, 100}, {100, 100});
    Box("Child", {-50, 50}, {40, 40}, &back);

    EXPECT_EQ(HitName({180, 100}), "Front");  // overlaps Back, drawn after it
    EXPECT_EQ(HitName({20, 100}), "Back");
    EXPECT_EQ(HitName({50, 150}), "Child");   // inside its parent, drawn over it
    EXPECT_EQ(HitName({500, 500}), "-");
}

TEST_F(UiEventSystemTest, RectContainmentFollowsPositionRotationAndScaleOfTheObjectAndItsParents) {
    SceneObject& parent = world.CreateObject("Parent");
    parent.SetLocalPosition({500, 500, 0});
    parent.SetLocalRotation(90.0f);
    parent.SetLocalScale({2, 2, 1});
    // Local (50, 0) becomes world (500, 600) after the parent's scale and quarter turn; the rect
    // of 40 x 10 turns with it and doubles: 20 wide and 80 tall in the world.
    Box("Bar", {50, 0}, {40, 10}, &parent);

    EXPECT_EQ(HitName({500, 600}), "Bar");
    // Undoing the parent shows why this hits: (508, 636) less (500, 500) is (8, 136), turned back
    // (136, -8), halved (68, -4), and less the bar's own (50, 0) it is (18, -4), inside the half
    // size of 20 x 5.
    EXPECT_EQ(HitName({508, 636}), "Bar");
    EXPECT_EQ(HitName({512, 600}), "-");
    EXPECT_EQ(HitName({500, 645}), "-");
    EXPECT_EQ(HitName({540, 600}), "-");  // where the rect would lie without the turn
}

TEST_F(UiEventSystemTest, ObjectsThatTakeNoHitsAreSkipped) {
    // Lies under everything else at the tested point, so any object below that wrongly took a hit
    // would replace "Floor" in the result.
    Box("Floor", {100, 100}, {300, 300});
    SceneObject& hidden = Box("Hidden", {100, 100}, {50, 50});
    hidden.SetShown(false);
    SceneObject& parentHidden = world.CreateObject("HiddenParent");
    parentHidden.SetShown(false);
    Box("UnderHidden", {100, 100}, {50, 50}, &parentHidden);
    Box("NoHits", {100, 100}, {50, 50}).GetComponent<Image>()->SetTakesPointerHits(false);
    Box("Disabled", {100, 100}, {50, 50}).GetComponent<Image>()->SetEnabled(false);
    SceneObject& label = world.CreateObject("Label");
    label.SetLocalPosition({100, 100, 0});
    label.AddComponent<Engine::TextLabel>();
    SceneObject& bare = world.CreateObject("Bare");
    bare.SetLocalPosition({100, 100, 0});
    // No frame runs between this and the hit test, so an object marked for destruction must stop
    // taking hits at once.
    Box("Doomed", {100, 100}, {50, 50}).Destroy();

    EXPECT_EQ(HitName({100, 100}), "Floor");

    // Shows that the label was skipped only for its flag: position and size are unchanged, and it
    // now wins over Floor.
    label.GetComponent<Engine::TextLabel>()->SetTakesPointerHits(true);
    EXPECT_EQ(HitName({100, 100}), "Label");
}

TEST_F(UiEventSystemTest, CanvasGroupWithBlocksPointerOffLetsHitsPassThroughItsSubtree) {
    Box("Tile", {100, 100}, {100, 100});
    SceneObject& item = Box("Item", {100, 100}, {80, 80});
    // Sits at the centre of Item, covering 90 to 110 on both axes. The point (130, 130) misses it
    // but is still on Item, so the two points test the group's child and the group's own object.
    Box("Badge", {0, 0}, {20, 20}, &item);
    auto* group = item.AddComponent<CanvasGroup>();
    EXPECT_EQ(HitName({100, 100}), "Badge");

    group->SetBlocksPointer(false);
    EXPECT_EQ(HitName({100, 100}), "Tile");
    EXPECT_EQ(HitName({130, 130}), "Tile");

    group->SetEnabled(false);  // a disabled group has no say
    EXPECT_EQ(HitName({130, 130}), "Item");
}

TEST_F(UiEventSystemTest, InputWaitsForTheStartOfTheNextFrame) {
    // The log stays empty after both calls and holds the whole press after one frame, so a down
    // and an up within the same frame still make a click.
    SceneObject& button = Box("Button", {100, 100}, {100, 100});
    button.AddComponent<PointerLog>(log, "b");
    events.PointerDown(1, {100, 100});
    events.PointerUp(1, {100, 100});
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, (Calls{"b:down:Button", "b:up:Button", "b:click:Button"}));
}

// A and B have no receivers, so the board above them gets each event while the log names the child
// under the pointer. The press object stays A when the hit object becomes B, and the click still
// counts because both lead up to the board.
TEST_F(UiEventSystemTest, APressDeliversDownDragsUpThenClickInOrder) {
    SceneObject& board = Box("Board", {500, 500}, {800, 800});
    board.AddComponent<PointerLog>(log, "board");
    Box("A", {-200, 0}, {100, 100}, &board);  // world (300, 500)
    Box("B", {-100, 0}, {100, 100}, &board);

    events.PointerDown(1, {300, 500});
    events.PointerMove(1, {330, 500});
    events.PointerMove(1, {400, 500});
    // Released exactly where the last move ended, so no further drag comes before the up.
    events.PointerUp(1, {400, 500});
    Frame();

    EXPECT_EQ(log, (Calls{"board:down:A", "board:drag:A", "board:drag:B", "board:up:B", "board:click:B"}));
    auto* receiver = board.GetComponent<PointerLog>();
    // Guards the indexing below: 0 is the down, 1 and 2 are the drags, 3 is the up and 4 the
    // click.
    ASSERT_EQ(receiver->Events.size(), 5u);
    const PointerEventData& drag = receiver->Events[2];
    EXPECT_EQ(drag.PointerId, 1);
    EXPECT_EQ(drag.Position, (Vector2{400, 500}));
    EXPECT_EQ(drag.PressPosition, (Vector2{300, 500}));
    // Measured from the previous move, 400 - 330 = 70, not from the press, which would give 100.
    EXPECT_EQ(drag.Delta, (Vector2{70, 0}));
    EXPECT_EQ(drag.PressObject.Get()->Name(), "A");
    EXPECT_TRUE(drag.Dragging);
    EXPECT_TRUE(receiver->Events[3].Dragging);
    EXPECT_FALSE(receiver->Events[0].Dragging);
}

TEST_F(UiEventSystemTest, DragsStartOnlyOncePastTheThreshold) {
    struct Case {
        Vector2 Move;
        bool Drags;
    };
    // The distance counts, not the single axes, and it must be more than 10. (6, 8) is exactly 10
    // long and starts no drag; (8, 8) is about 11.3 long and does.
    const Case cases[] = {
        {{8, 0}, false}, {{10, 0}, false}, {{6, 8}, false}, {{10.5f, 0}, true}, {{0, -11}, true}, {{8, 8}, true}};
    SceneObject& area = Box("Area", {500, 500}, {800, 800});
    auto* receiver = area.AddComponent<PointerLog>(log, "a");
    for (const Case& c : cases) {
        log.clear();
        receiver->Events.clear();
        events.PointerDown(1, {500, 500});
        events.PointerMove(1, Vector2{500, 500} + c.Move);
        // The release repeats the moved position, so the only drag that can appear is the one
        // caused by the move. The click comes in either case, since the area fills both points.
        events.PointerUp(1, Vector2{500, 500} + c.Move);
        Frame();
        const Calls expected = c.Drags ? Calls{"a:down:Area", "a:drag:Area", "a:up:Area", "a:click:Area"}
                                       : Calls{"a:down:Area", "a:up:Area", "a:click:Area"};
        EXPECT_EQ(log, expected) << "move " << c.Move.X << ", " << c.Move.Y;
    }
}

TEST_F(UiEventSystemTest, OnceDraggingEverySmallMoveIsADragButARestIsNot) {
    Box("Area", {500, 500}, {800, 800}).AddComponent<PointerLog>(log, "a");
    events.PointerDown(1, {500, 500});
    events.PointerMove(1, {515, 500});
    // Only one unit further, far below the threshold, but the press is already dragging. The next
    // move goes to the same place and so gives nothing.
    events.PointerMove(1, {516, 500});
    events.PointerMove(1, {516, 500});
    Frame();
    EXPECT_EQ(log, (Calls{"a:down:Area", "a:drag:Area", "a:drag:Area"}));
}

TEST_F(UiEventSystemTest, AReleaseAwayFromTheLastMoveDragsThereFirst) {
    Box("Area", {500, 500}, {800, 800}).AddComponent<PointerLog>(log, "a");
    events.PointerDown(1, {500, 500});
    // No move was queued, yet the release is 100 units from the press. The receiver gets a drag to
    // that point first, so its last drag and its up agree on the position.
    events.PointerUp(1, {600, 500});
    Frame();
    EXPECT_EQ(log, (Calls{"a:down:Area", "a:drag:Area", "a:up:Area", "a:click:Area"}));
}

TEST_F(UiEventSystemTest, DragsAndTheUpGoToThePressReceiverWhereverThePointerIs) {
    SceneObject& left = Box("Left", {100, 100}, {100, 100});
    left.AddComponent<PointerLog>(log, "left");
    SceneObject& right = Box("Right", {400, 100}, {100, 100});
    right.AddComponent<PointerLog>(log, "right");

    // The receiver is chosen at the press and kept: Left gets each drag and the up, while the hit
    // object follows the pointer to Right, to nothing and back to Right. The last drag comes from
    // the release, which is away from the move before it.
    events.PointerDown(1, {100, 100});
    events.PointerMove(1, {400, 100});
    events.PointerMove(1, {900, 900});
    events.PointerUp(1, {400, 100});
    Frame();

    // Released over another click receiver: no click.
    EXPECT_EQ(log, (Calls{"left:down:Left", "left:drag:Right", "left:drag:-", "left:drag:Right", "left:up:Right"}));
}

TEST_F(UiEventSystemTest, AClickNeedsTheReleaseOverTheSameClickReceiverAlsoAfterADrag) {
    int clicks = 0;
    SceneObject& panel = Box("Panel", {300, 300}, {400, 400});
    panel.AddComponent<ClickOnly>(clicks);
    Box("Inner", {50, 50}, {50, 50}, &panel);  // no receiver of its own: the panel's counts
    Box("Outside", {900, 900}, {100, 100});

    struct Case {
        Vector2 Release;
        int Clicks;
    };
    // The releases fall on Inner, on the bare panel, on an object without a receiver and on
    // nothing. The panel spans 100 to 500, and the move to (400, 400) makes each press a drag
    // first, which does not cost it the click.
    for (const Case& c : {Case{{350, 350}, 1}, Case{{450, 450}, 1}, Case{{900, 900}, 0}, Case{{700, 100}, 0}}) {
        clicks = 0;
        events.PointerDown(1, {300, 300});
        events.PointerMove(1, {400, 400});
        events.PointerUp(1, c.Release);
        Frame();
        EXPECT_EQ(clicks, c.Clicks) << "release at " << c.Release.X << ", " << c.Release.Y;
    }
}

TEST_F(UiEventSystemTest, EventsGoToTheNearestReceiverOnTheHitObjectOrItsAncestors) {
    SceneObject& root = Box("Root", {500, 500}, {1000, 1000});
    root.AddComponent<PointerLog>(log, "root");
    // Has no Image and cannot be hit itself, but still receives what hits Leaf below it.
    SceneObject& group = world.CreateObject("Group", &root);
    group.AddComponent<PointerLog>(log, "group");
    group.AddComponent<PointerLog>(log, "second");  // the first on an object wins
    Box("Leaf", {0, 0}, {50, 50}, &group);
    Box("Other", {-300, -300}, {50, 50}, &root);

    events.PointerDown(1, {500, 500});
    events.PointerUp(1, {500, 500});
    events.PointerDown(2, {200, 200});
    events.PointerUp(2, {200, 200});
    Frame();
    EXPECT_EQ(log, (Calls{"group:down:Leaf", "group:up:Leaf", "group:click:Leaf", "root:down:Other", "root:up:Other",
                          "root:click:Other"}));

    // A disabled receiver is passed over.
    log.clear();
    // Finds the first of the two logs on the group. The second one on the same object then takes
    // over, before the search goes on to the root.
    group.GetComponent<PointerLog>()->SetEnabled(false);
    events.PointerDown(1, {500, 500});
    events.PointerUp(1, {500, 500});
    Frame();
    EXPECT_EQ(log, (Calls{"second:down:Leaf", "second:up:Leaf", "second:click:Leaf"}));
}

TEST_F(UiEventSystemTest, TwoTouchesAtOnceAreIndependentPresses) {
    Box("Left", {100, 100}, {100, 100}).AddComponent<PointerLog>(log, "left");
    Box("Right", {400, 100}, {100, 100}).AddComponent<PointerLog>(log, "right");

    // Both presses stay open side by side, and events come in the order they were queued. Press 2
    // is held across the frame, which is why one press is still active afterwards.
    events.PointerDown(1, {100, 100});
    events.PointerDown(2, {400, 100});
    events.PointerMove(2, {430, 100});
    events.PointerUp(1, {100, 100});
    Frame();
    EXPECT_EQ(log, (Calls{"left:down:Left", "right:down:Right", "right:drag:Right", "left:up:Left", "left:click:Left"}));
    EXPECT_EQ(events.ActivePressCount(), 1u);
    EXPECT_TRUE(events.IsPressed(2));

    log.clear();
    // Back at the point of the press, but 30 units from the last move, so a drag precedes the up
    // although the total distance is zero again.
    events.PointerUp(2, {400, 100});
    Frame();
    EXPECT_EQ(log, (Calls{"right:drag:Right", "right:up:Right", "right:click:Right"}));
    EXPECT_EQ(events.ActivePressCount(), 0u);
}

TEST_F(UiEventSystemTest, ACancelledTouchEndsWithAnUpAtItsLastPositionAndNoClick) {
    SceneObject& area = Box("Area", {500, 500}, {800, 800});
    auto* receiver = area.AddComponent<PointerLog>(log, "a");
    events.PointerDown(3, {500, 500});
    events.PointerMove(3, {540, 520});
    // The up takes the last known position, (540, 520), as a cancel brings none of its own. The
    // pointer is over the area at that moment, but no click follows.
    events.PointerCancel(3);
    events.PointerUp(3, {560, 560});  // nothing is held any more
    Frame();
    EXPECT_EQ(log, (Calls{"a:down:Area", "a:drag:Area", "a:up:Area"}));
    EXPECT_EQ(receiver->Events.back().Position, (Vector2{540, 520}));
    EXPECT_FALSE(events.IsPressed(3));
}

TEST_F(UiEventSystemTest, PausingTheAppEndsEveryPressAndDropsQueuedInput) {
    SceneObject& area = Box("Area", {500, 500}, {800, 800});
    auto* receiver = area.AddComponent<PointerLog>(log, "a");
    events.PointerDown(1, {500, 500});
    events.PointerDown(2, {300, 300});
    Frame();
    events.PointerMove(1, {600, 600});  // queued, never delivered
    // Ends the presses inside this call, without a frame. The move to (600, 600) is dropped, so
    // each up carries the last position that was delivered.
    world.SetPaused(true);
    EXPECT_EQ(log, (Calls{"a:down:Area", "a:down:Area", "a:up:Area", "a:up:Area"}));
    EXPECT_EQ(events.ActivePressCount(), 0u);
    EXPECT_EQ(receiver->Events[2].Position, (Vector2{500, 500}));
    EXPECT_EQ(receiver->Events[3].Position, (Vector2{300, 300}));

    world.SetPaused(false);
    Frame();
    // Still four entries: neither the dropped move nor another up turns up after resuming.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(UiEventSystemTest, ASecondDownOfAPointerEndsItsEarlierPress) {
    Box("Area", {500, 500}, {800, 800}).AddComponent<PointerLog>(log, "a");
    events.PointerDown(1, {500, 500});
    // The open press is closed with an up but no click, and then the new one begins. The single
    // release at the end therefore makes just one click.
    events.PointerDown(1, {520, 500});
    events.PointerUp(1, {520, 500});
    Frame();
    EXPECT_EQ(log, (Calls{"a:down:Area", "a:up:Area", "a:down:Area", "a:up:Area", "a:click:Area"}));
}

TEST_F(UiEventSystemTest, MovesAndUpsWithoutAPressAreIgnored) {
    Box("Area", {500, 500}, {800, 800}).AddComponent<PointerLog>(log, "a");
    // Pointer 1 was never pressed, so all three calls have nothing to act on, even though they lie
    // over the area.
    events.PointerMove(1, {500, 500});
    events.PointerUp(1, {500, 500});
    events.PointerCancel(1);
    Frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(UiEventSystemTest, APressOnNothingDeliversNothing) {
    Box("Area", {100, 100}, {100, 100}).AddComponent<PointerLog>(log, "a");
    events.PointerDown(1, {900, 900});
    // The press found no receiver, and moving onto one later does not bring it in; the receiver is
    // settled at the down.
    events.PointerMove(1, {100, 100});
    events.PointerUp(1, {100, 100});
    Frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(UiEventSystemTest, TheUpReachesAReceiverHiddenDuringThePressButDragsDoNot) {
    SceneObject& area = Box("Area", {500, 500}, {800, 800});
    area.AddComponent<PointerLog>(log, "a");
    events.PointerDown(1, {500, 500});
    Frame();
    // A hidden object takes no hits, hence the "-" in the up and no click. The drag, due after a
    // move this long, is left out, but the up still arrives so that the receiver can end what its
    // down began.
    area.SetShown(false);
    events.PointerMove(1, {600, 600});
    events.PointerUp(1, {600, 600});
    Frame();
    EXPECT_EQ(log, (Calls{"a:down:Area", "a:up:-"}));
}

TEST_F(UiEventSystemTest, AReceiverDestroyedDuringAPressIsSkipped) {
    SceneObject& area = Box("Area", {500, 500}, {800, 800});
    auto* receiver = area.AddComponent<PointerLog>(log, "a");
    receiver->During = [&](const std::string& kind) {
        if (kind == "down") {
            // Removes the receiver from within its own down call. The queued move and up then find
            // no one to call, yet the press itself still ends and leaves no active count behind.
            area.DestroyImmediate();
        }
    };
    events.PointerDown(1, {500, 500});
    events.PointerMove(1, {600, 600});
    events.PointerUp(1, {600, 600});
    Frame();
    EXPECT_EQ(log, (Calls{"a:down:Area"}));
    EXPECT_EQ(events.ActivePressCount(), 0u);
}

TEST_F(UiEventSystemTest, AThrowingReceiverIsLoggedAndTheRestOfThePressGoesOn) {
    TestSupport::LogCapture capture;
    SceneObject& area = Box("Area", {500, 500}, {800, 800});
    auto* receiver = area.AddComponent<PointerLog>(log, "a");
    receiver->During = [](const std::string& kind) {
        if (kind == "down") {
            // The event is logged before the hook runs, so the down appears despite the exception.
            // The failure ends only that one call: it goes to the error log once, with the
            // object's name, and the frame carries on.
            throw std::runtime_error("boom");
        }
    };
    events.PointerDown(1, {500, 500});
    events.PointerUp(1, {500, 500});
    Frame();
    EXPECT_EQ(log, (Calls{"a:down:Area", "a:up:Area", "a:click:Area"}));
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error, "boom"), 1u);
    EXPECT_TRUE(capture.Contains("'Area'"));
}

TEST_F(UiEventSystemTest, InputQueuedDuringDeliveryWaitsForTheNextFrame) {
    SceneObject& area = Box("Area", {500, 500}, {800, 800});
    auto* receiver = area.AddComponent<PointerLog>(log, "a");
    // A receiver that answers every click with another press would never let a frame end if
    // its input were delivered at once.
    receiver->During = [&](const std::string& kind) {
        if (kind == "click") {
            events.PointerDown(1, {500, 500});
            events.PointerUp(1, {500, 500});
        }
    };
    events.PointerDown(1, {500, 500});
    events.PointerUp(1, {500, 500});
    Frame();
    EXPECT_EQ(log, (Calls{"a:down:Area", "a:up:Area", "a:click:Area"}));
    Frame();
    // The second frame delivers the press queued by the first click, three more events, and that
    // click queues the next one in turn.
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(UiEventSystemTest, KeptObjectsAreHitOverTheActiveScene) {
    // Created before Board, so by creation order alone Board would be hit. Being kept across loads
    // is what puts it on top.
    Box("Overlay", {100, 100}, {100, 100}).KeepAcrossLoads();
    Box("Board", {100, 100}, {100, 100});
    EXPECT_EQ(HitName({100, 100}), "Overlay");
}

TEST_F(UiEventSystemTest, CurrentIsTheSystemOfTheCurrentWorld) {
    // The fixture's world is the current one, so the static lookup must return exactly the system
    // built on it.
    EXPECT_EQ(UiEventSystem::Current(), &events);
}

}  // namespace

namespace {

TEST_F(UiEventSystemTest, InputQueuedFromOtherThreadsIsDeliveredWholeWhileFramesRun) {
    // A plain int is enough, because clicks are delivered inside `Frame` on the test's thread and
    // the worker threads only queue.
    int clicks = 0;
    Box("Target", {500, 500}, {200, 200}).AddComponent<ClickOnly>(clicks);
    constexpr int Threads = 4;
    constexpr int Presses = 100;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread is its own finger, so its presses do not end another's.
            for (int i = 0; i < Presses; ++i) {
                events.PointerDown(t, {500, 500});
                // The down and up of one press may land in different frames; the press then simply
                // stays open in between. The release is about 14 units away, so it also counts as
                // a drag and still has to click.
                events.PointerUp(t, {510, 490});
            }
            // Raised only after the thread's last call, so once the count reaches 4 all input is
            // in the queue.
            ++done;
        });
    }
    // Frames deliver what has come so far while the threads queue.
    while (done.load() < Threads) {
        Frame();
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Input may have been queued after the last frame of the loop had taken its share, so one more
    // frame is needed before 4 * 100 = 400 clicks can be expected.
    Frame();
    EXPECT_EQ(clicks, Threads * Presses);
    EXPECT_EQ(events.ActivePressCount(), 0u);
}

}  // namespace
