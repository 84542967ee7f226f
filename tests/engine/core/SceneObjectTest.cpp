/*
 * Exercises the object tree of a World: shown flags, sibling order, paths, transforms,
 * reparenting, destruction and survival across scene loads. A test builds a small tree with
 * CreateObject, changes it, and reads the outcome from the objects, from weak references or from a
 * call log. Recorder components write their calls to that log under a tag, and CallsOf picks out
 * the calls of one tag. Deferred destruction is seen only after world.Step, so those tests step
 * the world before they look at what is gone.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/CallRecorder.h"
#include "common/TestSupport.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using Engine::Ref;
using Engine::SceneObject;
using Engine::Vector3;
using EngineTests::CallLog;
using EngineTests::CallsOf;
using EngineTests::Recorder;

namespace {

// Sines and cosines of turned parents are not exact in float, so a quarter turn leaves tiny
// remainders where the expected values have zeros.
constexpr float Tolerance = 1e-3f;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.X, expected.X, Tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, Tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, Tolerance);
}

// Reads the children by index, so the result shows their sibling order as well as their names.
std::vector<std::string> ChildNames(const SceneObject& parent) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        names.push_back(parent.Child(i).Name());
    }
    return names;
}

}  // namespace

TEST(SceneObject, ShownIsTheOwnFlagAndEveryParents) {
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& child = world.CreateObject("Child", &parent);
    SceneObject& grandchild = world.CreateObject("Grandchild", &child);

    parent.SetShown(false);
    EXPECT_FALSE(parent.IsShown());
    EXPECT_FALSE(grandchild.IsShown());
    EXPECT_TRUE(grandchild.IsShownSelf());

    // The child's own flag is cleared while its parent is hidden. Showing the parent again must
    // not overwrite that flag, so the two have to be kept apart.
    child.SetShown(false);
    parent.SetShown(true);
    EXPECT_TRUE(parent.IsShown());
    EXPECT_FALSE(child.IsShown());
    EXPECT_FALSE(grandchild.IsShown()) << "a child hidden by its own flag keeps its children hidden";

    child.SetShown(true);
    EXPECT_TRUE(grandchild.IsShown());
}

TEST(SceneObject, ChildrenKeepCreationOrderAndMoveToTheLastSiblingPlace) {
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& a = world.CreateObject("A", &parent);
    world.CreateObject("B", &parent);
    SceneObject& c = world.CreateObject("C", &parent);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(a.SiblingIndex(), 0u);
    EXPECT_EQ(c.SiblingIndex(), 2u);

    a.SetAsLastSibling();
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(a.SiblingIndex(), 2u);
    // Repeats the call on an object that is already last, which must leave the order alone.
    a.SetAsLastSibling();
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"B", "C", "A"}));

    SceneObject& firstRoot = world.CreateObject("FirstRoot");
    world.CreateObject("SecondRoot");
    // Parent is a root too, so the roots go from Parent, FirstRoot, SecondRoot to Parent,
    // SecondRoot, FirstRoot.
    firstRoot.SetAsLastSibling();
    const auto roots = world.ActiveScene().RootObjects();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots.back(), &firstRoot);
}

TEST(SceneObject, PathAndFindWalkChildNames) {
    Engine::World world;
    SceneObject& board = world.CreateObject("Board");
    SceneObject& row = world.CreateObject("Row", &board);
    SceneObject& tile = world.CreateObject("Tile", &row);
    // Path starts at the root's own name, while Find starts below the object it is called on, so
    // the same tile is "Board/Row/Tile" to one and "Row/Tile" to the other.
    EXPECT_EQ(tile.Path(), "Board/Row/Tile");
    EXPECT_EQ(board.Find("Row/Tile"), &tile);
    EXPECT_EQ(board.Find("Row"), &row);
    EXPECT_EQ(board.Find("Row/Missing"), nullptr);
    EXPECT_EQ(board.Find(""), nullptr);
}

TEST(SceneObject, WorldTransformCombinesRotatedAndScaledParents) {
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    parent.SetLocalPosition({100, 50, 0});
    parent.SetLocalRotation(90);
    parent.SetLocalScale({2, 2, 1});
    SceneObject& child = world.CreateObject("Child", &parent);
    child.SetLocalPosition({10, 0, 0});
    child.SetLocalRotation(30);

    // The child's x offset, doubled and turned a quarter counter-clockwise, points up.
    ExpectNear(child.WorldPosition(), {100, 70, 0});
    // Rotations add up along the chain: 90 from the parent and 30 from the child.
    EXPECT_NEAR(child.WorldRotation(), 120, Tolerance);
    ExpectNear(child.WorldScale(), {2, 2, 1});
    ExpectNear(parent.Up(), {-1, 0, 0});
    // Up at 120 degrees is (-sin 120, cos 120), which gives -0.866 and -0.5.
    ExpectNear(child.Up(), {-0.8660254f, -0.5f, 0});

    ExpectNear(child.WorldToLocal(child.LocalToWorld({3, -4, 0})), {3, -4, 0});
    // The target lies 20 left of the parent at (100, 50). Undoing the quarter turn makes that (0,
    // 20), and undoing the scale of 2 gives the local (0, 10).
    child.SetWorldPosition({80, 50, 0});
    ExpectNear(child.LocalPosition(), {0, 10, 0});
    ExpectNear(child.WorldPosition(), {80, 50, 0});
}

TEST(SceneObject, ReparentingKeepsTheWorldPlacementWhenAsked) {
    Engine::World world;
    SceneObject& item = world.CreateObject("Item");
    item.SetLocalPosition({300, 400, 0});
    item.SetLocalRotation(10);
    SceneObject& parent = world.CreateObject("Parent");
    parent.SetLocalPosition({100, 100, 0});
    parent.SetLocalRotation(90);
    // Unequal scales on the two axes make a mix-up in the order of scaling and turning visible in
    // the positions below.
    parent.SetLocalScale({2, 4, 1});

    // To stay at (300, 400) the item needs a new local position. Its offset (200, 300) is turned
    // back to (300, -200) and divided by (2, 4), which gives (150, -50).
    item.SetParent(&parent, true);
    EXPECT_EQ(item.Parent(), &parent);
    ExpectNear(item.WorldPosition(), {300, 400, 0});
    EXPECT_NEAR(item.WorldRotation(), 10, Tolerance);
    ExpectNear(item.WorldScale(), {1, 1, 1});

    item.SetParent(nullptr, true);
    EXPECT_EQ(item.Parent(), nullptr);
    ExpectNear(item.WorldPosition(), {300, 400, 0});
    EXPECT_EQ(item.SiblingIndex(), 1u) << "a new root goes last among the roots";

    // Without keeping the placement the local values stay and the world ones change. Local (300,
    // 400) is scaled to (600, 1600), turned to (-1600, 600) and moved by (100, 100), ending at
    // (-1500, 700).
    item.SetParent(&parent, false);
    ExpectNear(item.LocalPosition(), {300, 400, 0});
    ExpectNear(item.WorldPosition(), {100 - 400 * 4, 100 + 300 * 2, 0});
}

TEST(SceneObject, CannotBecomeAChildOfItselfOrItsDescendant) {
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& child = world.CreateObject("Child", &parent);
    EXPECT_THROW(parent.SetParent(&parent), std::logic_error);
    EXPECT_THROW(parent.SetParent(&child), std::logic_error);
    // The refused calls must leave the tree as it was, with both parent links unchanged.
    EXPECT_EQ(child.Parent(), &parent);
    EXPECT_EQ(parent.Parent(), nullptr);
}

TEST(SceneObject, ReparentingUnderAHiddenParentHidesAndBackShows) {
    // Declared before the world, so it is destroyed after it and outlives the recorders that write
    // to it.
    CallLog log;
    Engine::World world;
    SceneObject& hidden = world.CreateObject("Hidden");
    hidden.SetShown(false);
    SceneObject& item = world.CreateObject("Item");
    item.AddComponent<Recorder>(log, "r", false);

    item.SetParent(&hidden);
    EXPECT_FALSE(item.IsShown());
    item.SetParent(nullptr);
    EXPECT_TRUE(item.IsShown());
    // Only the shown state goes back and forth. The creation call comes once and is not repeated
    // when the item returns to view.
    EXPECT_EQ(CallsOf(log, "r"), (std::vector<std::string>{"created", "shown", "hidden", "shown"}));
}

TEST(SceneObject, RectSizeIsWidthAndHeight) {
    Engine::World world;
    SceneObject& panel = world.CreateObject("Panel");
    panel.SetSize({320, 180});
    EXPECT_EQ(panel.Width(), 320);
    EXPECT_EQ(panel.Height(), 180);
    EXPECT_EQ(panel.Size(), (Engine::Vector2{320, 180}));
}

TEST(SceneObject, DestroyWaitsForTheEndOfTheFrame) {
    CallLog log;
    Engine::World world;
    SceneObject& killer = world.CreateObject("Killer");
    auto* recorder = killer.AddComponent<Recorder>(log, "k");
    SceneObject& doomed = world.CreateObject("Doomed");
    doomed.AddComponent<Recorder>(log, "d");
    Ref<SceneObject> doomedRef(&doomed);
    // During runs inside the recorder's calls and receives the call's name. The reference is
    // tested first because it is empty once the object has been freed.
    recorder->During = [&](const std::string& call) {
        if (call == "everyFrame" && doomedRef) {
            doomedRef->Destroy();
            EXPECT_TRUE(doomedRef) << "still there for the rest of the frame";
            EXPECT_TRUE(doomedRef->IsPendingDestroy());
        }
    };
    // Drops the calls made while the components were added, so the log holds only what the frame
    // does.
    log.clear();

    world.Step(0.1f);
    EXPECT_FALSE(doomedRef);
    // Its every-frame call comes after the one that destroyed it, and still runs this frame.
    EXPECT_EQ(CallsOf(log, "d"), (std::vector<std::string>{"firstFrame", "everyFrame", "destroyed"}));
}

TEST(SceneObject, DestroyBetweenFramesTakesEffectAtTheEndOfTheNextFrame) {
    Engine::World world;
    SceneObject& doomed = world.CreateObject("Doomed");
    Ref<SceneObject> ref(&doomed);
    doomed.Destroy();
    // Asking twice must have the same effect as asking once.
    doomed.Destroy();
    EXPECT_TRUE(ref);
    world.Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.ActiveScene().RootCount(), 0u);
}

TEST(SceneObject, DestroyImmediateFreesAtOnce) {
    CallLog log;
    Engine::World world;
    SceneObject& doomed = world.CreateObject("Doomed");
    doomed.AddComponent<Recorder>(log, "d");
    Ref<SceneObject> ref(&doomed);
    doomed.DestroyImmediate();
    EXPECT_FALSE(ref);
    // Destruction goes straight from shown to destroyed, with no hidden call in between.
    EXPECT_EQ(CallsOf(log, "d"), (std::vector<std::string>{"created", "shown", "destroyed"}));
}

TEST(SceneObject, DestroyingAnObjectDestroysItsDescendantsAndTheirComponents) {
    CallLog log;
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& child = world.CreateObject("Child", &parent);
    SceneObject& grandchild = world.CreateObject("Grandchild", &child);
    SceneObject& hidden = world.CreateObject("Hidden", &parent);
    // Hidden before its recorder is added, so that recorder never gets its creation call and, at
    // the end, must get no destruction call either.
    hidden.SetShown(false);
    Ref<Recorder> parentRecorder(parent.AddComponent<Recorder>(log, "p"));
    Ref<Recorder> grandchildRecorder(grandchild.AddComponent<Recorder>(log, "g"));
    Ref<Recorder> hiddenRecorder(hidden.AddComponent<Recorder>(log, "h"));
    Ref<SceneObject> childRef(&child);
    Ref<SceneObject> grandchildRef(&grandchild);
    SceneObject& bystander = world.CreateObject("Bystander");
    // Runs a full frame first, so that the recorders in view have had their frame calls before the
    // tree is destroyed.
    world.Step(0.1f);
    log.clear();

    parent.Destroy();
    world.Step(0.1f);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandchildRef);
    EXPECT_FALSE(parentRecorder);
    EXPECT_FALSE(grandchildRecorder);
    EXPECT_FALSE(hiddenRecorder);
    EXPECT_EQ(grandchildRecorder.Get(), nullptr);
    EXPECT_EQ(CallsOf(log, "p").back(), "destroyed");
    EXPECT_EQ(CallsOf(log, "g").back(), "destroyed");
    EXPECT_TRUE(CallsOf(log, "h").empty()) << "a component never created gets no destruction call";
    EXPECT_EQ(world.ActiveScene().RootCount(), 1u);
    EXPECT_EQ(&world.ActiveScene().Root(0), &bystander);
}

TEST(SceneObject, DestroyingAComponentLeavesItsObject) {
    CallLog log;
    Engine::World world;
    SceneObject& object = world.CreateObject("Object");
    auto* doomed = object.AddComponent<Recorder>(log, "d");
    object.AddComponent<Recorder>(log, "kept");
    Ref<Recorder> ref(doomed);
    // Like an object, a component asked to go stays until the end of the next frame, so the
    // reference still holds on the line below.
    doomed->Destroy();
    EXPECT_TRUE(ref);
    world.Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(object.ComponentCount(), 1u);
    EXPECT_EQ(object.GetComponent<Recorder>()->Tag(), "kept");
    EXPECT_EQ(CallsOf(log, "d").back(), "destroyed");
}

TEST(SceneObject, AComponentDestroyingItsOwnObjectMidCallIsSafe) {
    CallLog log;
    Engine::World world;
    SceneObject& object = world.CreateObject("Object");
    auto* recorder = object.AddComponent<Recorder>(log, "self");
    SceneObject& after = world.CreateObject("After");
    after.AddComponent<Recorder>(log, "after");
    Ref<SceneObject> ref(&object);
    // Removes the object at once, from inside a call on its own component, while the frame is
    // still going through the components.
    recorder->During = [&](const std::string& call) {
        if (call == "everyFrame") {
            ref->DestroyImmediate();
        }
    };
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(CallsOf(log, "self").back(), "destroyed");
    // The object removed earlier in the walk must not cost the next one a turn: two steps give one
    // first-frame call and two every-frame calls.
    EXPECT_EQ(CallsOf(log, "after"), (std::vector<std::string>{"created", "shown", "firstFrame", "everyFrame",
                                                               "everyFrame"}));
}

TEST(SceneObject, KeptObjectsSurviveASingleModeLoad) {
    CallLog log;
    Engine::World world;
    // Stands in for scene files: each scene gets one root called after it with "Root" added, and a
    // recorder tagged with the scene's name.
    world.SetSceneReader([&](const std::string& name) {
        auto scene = std::make_unique<Engine::Scene>(name);
        scene->CreateObject(name + "Root").AddComponent<Recorder>(log, name);
        return scene;
    });
    world.LoadScene("First");
    SceneObject& keeper = world.CreateObject("Keeper");
    keeper.AddComponent<Recorder>(log, "keeper");
    world.CreateObject("Child", &keeper);
    keeper.KeepAcrossLoads();
    Ref<SceneObject> keeperRef(&keeper);
    // Refers to the root that the reader made, which is not kept and shows that the old scene
    // really goes.
    Ref<SceneObject> firstRoot(&world.ActiveScene().Root(0));

    world.LoadScene("Second");
    EXPECT_TRUE(keeperRef);
    EXPECT_FALSE(firstRoot);
    EXPECT_EQ(&keeperRef->OwnerScene(), &world.KeptScene());
    EXPECT_EQ(keeperRef->Child(0).Name(), "Child");
    EXPECT_EQ(world.ActiveScene().Name(), "Second");
    EXPECT_EQ(CallsOf(log, "First").back(), "destroyed");
    // No second creation call and no destruction call: the load carries the same object over
    // instead of making it again.
    EXPECT_EQ(CallsOf(log, "keeper"), (std::vector<std::string>{"created", "shown"}));

    world.Step(0.1f);
    EXPECT_EQ(CallsOf(log, "keeper").back(), "everyFrame") << "a kept object goes on receiving calls";
}

TEST(SceneObject, OnlyRootObjectsCanBeKeptAcrossLoads) {
    // Collects log messages so that the warning can be counted. It is made before the world and
    // therefore outlives it.
    TestSupport::LogCapture capture;
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& child = world.CreateObject("Child", &parent);
    child.KeepAcrossLoads();
    // The refused child stays in the active scene under its parent, and the warning names it by
    // its path.
    EXPECT_EQ(&child.OwnerScene(), &world.ActiveScene());
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning, "Parent/Child"), 1u);
}
