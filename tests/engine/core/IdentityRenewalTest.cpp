// A renewed identity: everyone who held the object sees it gone, while the tree's own scene-set
// references still fit it together; and objects handed back to a keeper at the end of the frame
// instead of being freed.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/AllocationCounter.h"
#include "common/ContentTestClasses.h"
#include "common/TestSupport.h"
#include "engine/content/Resources.h"
#include "engine/content/Templates.h"
#include "engine/core/CallbackList.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using ContentTests::ContentFolder;
using ContentTests::Marker;
using ContentTests::Probe;
using Engine::Ref;
using Engine::SceneObject;

namespace {

constexpr float Frame = 1.0f / 60.0f;

// A root Probe that points at a child's Probe and back, at a child object, at a hidden child
// through a record in an array, at a template outside, and a scene event bound inside.
const char* const Chest = R"({"objects": [
  {"id": 1, "name": "Chest", "components": [{"id": 2, "class": "Probe", "fields": {
       "count": 1, "peer": {"component": 4}, "other": {"object": 3}, "entries": [{"look": {"object": 5}}],
       "anyComponent": {"template": "looks/Star"},
       "changedEvent": [{"target": {"component": 4}, "operation": "Receive"}]}}],
   "children": [
     {"id": 3, "name": "Lid", "components": [{"id": 4, "class": "Probe", "fields": {"count": 2, "peer": {"component": 2}}}]},
     {"id": 5, "name": "Glow", "shown": false, "components": [{"id": 6, "class": "Probe", "fields": {"count": 3}}]}
   ]}]})";

// Writes both templates before loading, then makes one live copy. The raw pointers stay usable
// across a renewal, because the object keeps its address and only its identity changes; the tests
// compare references against them. `Folder` is declared before `World`, so the world and its
// objects go first.
struct ChestCopy {
    ChestCopy() {
        Folder.Write("chests/Chest.template.json", Chest);
        Folder.Write("looks/Star.template.json",
                     R"({"objects": [{"id": 1, "name": "Star", "components": [{"id": 2, "class": "Marker"}]}]})");
        Copy = &Engine::Instantiate(*Engine::Resources::LoadTemplate("chests/Chest"), nullptr);
        Root = Copy->GetComponent<Probe>();
        Lid = Copy->Find("Lid")->GetComponent<Probe>();
        // `Glow` is hidden in the template, so the search has to be told to include hidden
        // objects.
        Glow = Copy->Find("Glow")->GetComponentInChildren<Probe>(true);
    }
    ContentFolder Folder;
    Engine::World World;
    SceneObject* Copy = nullptr;
    Probe* Root = nullptr;
    Probe* Lid = nullptr;
    Probe* Glow = nullptr;
};

/// Counts its calls, so a test can tell a recycled object from a destroyed one.
class Counting : public Engine::Component {
public:
    // These counters live in the component, so they can be read only while the object exists. A
    // test in which the object is freed has to count from outside.
    int Destroyed = 0;
    int Hidden = 0;

protected:
    void OnDestroyed() override { ++Destroyed; }
    void OnHidden() override { ++Hidden; }
};

/// Keeps what it is given under a hidden holder, up to a limit.
class Keeper : public Engine::Component, public Engine::ObjectKeeper {
public:
    std::size_t Limit = 100;
    bool Fail = false;
    std::vector<Ref<SceneObject>> Kept;
    Ref<SceneObject> Holder;

    // Nothing here removes entries from `Kept`, so the limit covers all objects ever handed over.
    // A limit of 0 refuses the first one.
    bool WillKeep(const SceneObject&) const override { return Kept.size() < Limit; }
    void Keep(SceneObject& object) override {
        // Throws before the parent or the list is touched, so a failed call leaves the object
        // where it was.
        if (Fail) {
            throw std::runtime_error("no room");
        }
        // The holder is hidden, so moving the object under it is what takes it out of sight. The
        // reference stored next is taken during the call and so carries the identity the object
        // has by then.
        object.SetParent(Holder.Get(), false);
        Kept.emplace_back(&object);
    }
};

// A pool object carries the keeper, with the hidden holder as its child. The board is a separate
// root, so a board without children shows that an item has left play.
struct KeeperWorld {
    KeeperWorld() {
        SceneObject& pool = World.CreateObject("Pool");
        // The member `Keeper` hides the class of the same name inside this struct, hence the
        // leading `::`.
        Keeper = pool.AddComponent<::Keeper>();
        SceneObject& holder = World.CreateObject("Holder", &pool);
        holder.SetShown(false);
        Keeper->Holder.Reset(&holder);
        Board = &World.CreateObject("Board");
    }
    /// An item with a child, each with a counting component.
    SceneObject& Item() {
        SceneObject& item = World.CreateObject("Item", Board);
        item.AddComponent<Counting>();
        World.CreateObject("Look", &item).AddComponent<Counting>();
        return item;
    }
    Engine::World World;
    ::Keeper* Keeper = nullptr;
    SceneObject* Board = nullptr;
};

}  // namespace

TEST(IdentityRenewal, EveryReferenceTakenBeforeTestsAsNoneAndNewOnesWork) {
    ChestCopy chest;
    const Ref<SceneObject> object(chest.Copy);
    const Ref<SceneObject> child(chest.Copy->Find("Glow"));
    const Ref<Probe> component(chest.Root);
    const Ref<Probe> hiddenComponent(chest.Glow);
    int calls = 0;
    Engine::CallbackList<std::int32_t> list;
    list.Add(Engine::WeakCallback(chest.Lid, &Probe::Receive));
    // The plain callback proves that the raise ran, so an empty `Received` means the weak one
    // stayed silent and not that nothing was called.
    list.Add([&](std::int32_t) { ++calls; });
    const std::int64_t rootId = chest.Copy->InstanceId();
    const std::int64_t probeId = chest.Root->InstanceId();

    chest.Copy->RenewIdentity();

    EXPECT_FALSE(object);
    EXPECT_FALSE(child) << "descendants too";
    EXPECT_FALSE(component) << "and components";
    EXPECT_FALSE(hiddenComponent) << "also of hidden objects";
    list.Raise(5);
    EXPECT_TRUE(chest.Lid->Received.empty()) << "a weak callback to the old identity does nothing";
    EXPECT_EQ(calls, 1);
    EXPECT_NE(chest.Copy->InstanceId(), rootId);
    EXPECT_NE(chest.Root->InstanceId(), probeId);

    const Ref<SceneObject> renewed(chest.Copy);
    EXPECT_EQ(renewed.Get(), chest.Copy);
    list.Add(Engine::WeakCallback(chest.Lid, &Probe::Receive));
    list.Raise(6);
    // The list now holds two weak callbacks to the same component. If the old one had come back to
    // life, `Received` would be 6 twice.
    EXPECT_EQ(chest.Lid->Received, (std::vector<std::int32_t>{6}));
}

// Raw pointers from before the renewal serve as the yardstick: each reference set by the template
// must again resolve to the same address, though the identity it was first bound to is gone.
TEST(IdentityRenewal, TheTreesOwnSceneSetReferencesStillFitItTogether) {
    ChestCopy chest;
    chest.Copy->RenewIdentity();
    EXPECT_EQ(chest.Root->peer.Get(), chest.Lid);
    EXPECT_EQ(chest.Lid->peer.Get(), chest.Root);
    EXPECT_EQ(chest.Root->other.Get(), chest.Copy->Find("Lid"));
    EXPECT_EQ(chest.Root->entries[0].look.Get(), chest.Copy->Find("Glow")) << "inside records in arrays";
    // The star template was not renewed, so its identity is unchanged and the reference must be
    // left alone.
    EXPECT_EQ(chest.Root->anyComponent.Get(), Engine::Resources::LoadTemplate("looks/Star")->GetComponent<Marker>())
        << "a reference out of the tree stays where it pointed";
    chest.Root->changedEvent.Invoke(8);
    EXPECT_EQ(chest.Lid->Received, (std::vector<std::int32_t>{8})) << "a bound scene event still reaches its target";

    // Renewed twice, then freed: the references taken last expire with the tree.
    chest.Copy->RenewIdentity();
    // A second renewal starts from references that were already refitted once, so it shows that
    // refitting can be repeated.
    EXPECT_EQ(chest.Root->peer.Get(), chest.Lid);
    const Ref<Probe> last(chest.Lid);
    // Frees the tree at once. The raw pointers in `chest` dangle from here on, so only the
    // reference is read.
    chest.Copy->DestroyImmediate();
    EXPECT_FALSE(last);
}

TEST(IdentityRenewal, ARenewalAllocatesNothing) {
    ChestCopy chest;
    chest.Copy->RenewIdentity();  // the table's slots for the second identities exist
    // Without a working counter the count would prove nothing, so the test stops here instead of
    // passing emptily.
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) {
        // A hundred rounds also catch storage that grows only now and then, which a single renewal
        // could miss.
        chest.Copy->RenewIdentity();
    }
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(chest.Root->peer.Get(), chest.Lid);
}

TEST(Recycle, TheKeeperGetsTheObjectAtTheEndOfTheFrameWithANewIdentity) {
    KeeperWorld game;
    SceneObject& item = game.Item();
    auto* counting = item.GetComponent<Counting>();
    const Ref<SceneObject> held(&item);
    const Ref<Counting> heldComponent(counting);
    const Ref<SceneObject> heldChild(&item.Child(0));

    // Only queues the object. Renewal, the keeper's call and the move all wait for the end of the
    // frame, which is why the old references still test true just below.
    item.Recycle(*game.Keeper);
    EXPECT_TRUE(item.IsPendingDestroy()) << "out of play until the end of the frame, as after Destroy";
    EXPECT_TRUE(held) << "the object lives until then";
    EXPECT_TRUE(game.Keeper->Kept.empty());

    game.World.Step(Frame);
    EXPECT_FALSE(held);
    EXPECT_FALSE(heldComponent);
    EXPECT_FALSE(heldChild);
    ASSERT_EQ(game.Keeper->Kept.size(), 1u);
    EXPECT_EQ(game.Keeper->Kept[0].Get(), &item) << "the same object, under a new identity";
    EXPECT_FALSE(item.IsPendingDestroy());
    EXPECT_EQ(item.Parent(), game.Keeper->Holder.Get());
    EXPECT_EQ(counting->Destroyed, 0) << "no destruction calls";
    // Exactly one call over both the recycling and the move under the hidden holder: the object is
    // not hidden twice.
    EXPECT_EQ(counting->Hidden, 1) << "put away under the hidden holder";
    EXPECT_EQ(game.Board->ChildCount(), 0u);
}

TEST(Recycle, WithoutAWillingKeeperTheObjectIsFreedAsByDestroy) {
    struct Case {
        const char* What;
        // A plain function pointer is enough because the lambdas capture nothing, and unlike
        // `std::function` it can be compared, which the check on the throwing keeper relies on.
        void (*Arrange)(KeeperWorld&);
    };
    const Case cases[] = {
        {"a full keeper", [](KeeperWorld& game) { game.Keeper->Limit = 0; }},
        {"a keeper destroyed in the frame", [](KeeperWorld& game) { game.Keeper->Destroy(); }},
        {"a keeper whose object is destroyed", [](KeeperWorld& game) { game.Keeper->Owner().Destroy(); }},
        {"a keeper that throws", [](KeeperWorld& game) { game.Keeper->Fail = true; }},
    };
    for (const Case& c : cases) {
        KeeperWorld game;
        SceneObject& item = game.Item();
        const Ref<SceneObject> held(&item);
        const Ref<Counting> child(item.Child(0).GetComponent<Counting>());
        int destroyed = 0;
        // Counted from outside: the components are freed with the object.
        struct Watch : Engine::Component {
            int* Count = nullptr;
            void OnDestroyed() override { ++*Count; }
        };
        item.AddComponent<Watch>()->Count = &destroyed;
        // Runs before `Recycle`. A keeper destroyed here is only marked until the end of the
        // frame, so it can still be passed on, and the refusal has to happen during the step.
        c.Arrange(game);
        TestSupport::LogCapture log;
        item.Recycle(*game.Keeper);
        // In the throwing case the exception must not leave the step: it is logged as one error
        // and the object is freed all the same.
        game.World.Step(Frame);
        EXPECT_FALSE(held) << c.What;
        EXPECT_FALSE(child) << c.What;
        EXPECT_EQ(destroyed, 1) << c.What << ": the destruction calls ran";
        EXPECT_EQ(game.Board->ChildCount(), 0u) << c.What;
        if (c.Arrange == cases[3].Arrange) {
            EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u) << log.All();
        }
    }
}

TEST(Recycle, AnObjectFreedWithItsSceneBeforeTheEndOfTheFrameIsNotHandedBack) {
    KeeperWorld game;
    SceneObject& item = game.Item();
    item.Recycle(*game.Keeper);
    SceneObject& other = game.World.CreateObject("Other");
    other.Recycle(*game.Keeper);
    // `other` is still queued for the keeper when it is freed. The step must drop that entry
    // without touching the object, while `item`, queued before it, is still handed over.
    other.DestroyImmediate();
    game.World.Step(Frame);
    ASSERT_EQ(game.Keeper->Kept.size(), 1u);
    EXPECT_EQ(game.Keeper->Kept[0].Get(), &item);
}

TEST(IdentityRenewal, ReferencesReadOnAnotherThreadSeeTheObjectOrNoneThread) {
    // Reads stay lock-free: a reader racing the renewals sees its object until it expires, then
    // none, and never anything else.
    Engine::World world;
    SceneObject& object = world.CreateObject("Item");
    Counting* const component = object.AddComponent<Counting>();
    // A reference expires only once, so each round needs a new one and a new reader to race the
    // renewal again.
    for (int round = 0; round < 200; ++round) {
        const Ref<Counting> held(component);
        std::atomic<bool> start{false};
        std::atomic<int> wrong{0};
        std::thread reader([&] {
            // Spins until the test thread is about to renew, so that reads and renewal overlap
            // instead of the thread's start using up the race.
            while (!start.load()) {
            }
            bool expired = false;
            for (int i = 0; i < 2000; ++i) {
                Counting* seen = held.Get();
                // Two things count as wrong: a pointer other than the component, and the component
                // seen again after none was read. Seeing it for a while and then none is right,
                // whenever the switch comes.
                if (seen != nullptr && (expired || seen != component)) {
                    ++wrong;
                }
                expired = expired || seen == nullptr;
            }
        });
        start = true;
        object.RenewIdentity();
        // Joined before anything is asserted: the reader uses this round's locals, and leaving the
        // loop with a running thread would end the program.
        reader.join();
        EXPECT_FALSE(held);
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
    }
}

TEST(Recycle, TheStorageSceneIsOutOfEveryListOfScenesAndItsObjectsGoAtAQuit) {
    Engine::World world;
    SceneObject& holder = world.StorageScene().CreateObject("Holder");
    holder.SetShown(false);
    // Created through the world, yet it lands in the storage scene, because a child belongs to the
    // scene of its parent.
    const Ref<SceneObject> kept(&world.CreateObject("Item", &holder));
    EXPECT_EQ(&kept->OwnerScene(), &world.StorageScene());
    EXPECT_TRUE(world.StorageScene().MakesCalls());
    for (Engine::Scene* scene : world.Scenes()) {
        EXPECT_NE(scene, &world.StorageScene());
    }
    for (Engine::Scene* scene : world.ScenesInDrawOrder()) {
        EXPECT_NE(scene, &world.StorageScene());
    }
    EXPECT_NE(&world.ActiveScene(), &world.StorageScene());
    // Taken back into play and out again.
    SceneObject& board = world.CreateObject("Board");
    // Changing the parent carries the object into the board's scene and later back again. Its
    // identity is not renewed on the way, so `kept` stays valid until the quit.
    kept->SetParent(&board, false);
    EXPECT_EQ(&kept->OwnerScene(), &world.ActiveScene());
    kept->SetParent(&holder, false);
    world.Quit();
    EXPECT_FALSE(kept);
}
