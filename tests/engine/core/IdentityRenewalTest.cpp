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

struct ChestCopy {
    ChestCopy() {
        folder.Write("chests/Chest.template.json", Chest);
        folder.Write("looks/Star.template.json",
                     R"({"objects": [{"id": 1, "name": "Star", "components": [{"id": 2, "class": "Marker"}]}]})");
        copy = &Engine::Instantiate(*Engine::Resources::LoadTemplate("chests/Chest"), nullptr);
        root = copy->GetComponent<Probe>();
        lid = copy->Find("Lid")->GetComponent<Probe>();
        glow = copy->Find("Glow")->GetComponentInChildren<Probe>(true);
    }
    ContentFolder folder;
    Engine::World world;
    SceneObject* copy = nullptr;
    Probe* root = nullptr;
    Probe* lid = nullptr;
    Probe* glow = nullptr;
};

/// Counts its calls, so a test can tell a recycled object from a destroyed one.
class Counting : public Engine::Component {
public:
    int destroyed = 0;
    int hidden = 0;

protected:
    void OnDestroyed() override { ++destroyed; }
    void OnHidden() override { ++hidden; }
};

/// Keeps what it is given under a hidden holder, up to a limit.
class Keeper : public Engine::Component, public Engine::ObjectKeeper {
public:
    std::size_t limit = 100;
    bool fail = false;
    std::vector<Ref<SceneObject>> kept;
    Ref<SceneObject> holder;

    bool WillKeep(const SceneObject&) const override { return kept.size() < limit; }
    void Keep(SceneObject& object) override {
        if (fail) {
            throw std::runtime_error("no room");
        }
        object.SetParent(holder.Get(), false);
        kept.emplace_back(&object);
    }
};

struct KeeperWorld {
    KeeperWorld() {
        SceneObject& pool = world.CreateObject("Pool");
        keeper = pool.AddComponent<Keeper>();
        SceneObject& holder = world.CreateObject("Holder", &pool);
        holder.SetShown(false);
        keeper->holder.Reset(&holder);
        board = &world.CreateObject("Board");
    }
    /// An item with a child, each with a counting component.
    SceneObject& Item() {
        SceneObject& item = world.CreateObject("Item", board);
        item.AddComponent<Counting>();
        world.CreateObject("Look", &item).AddComponent<Counting>();
        return item;
    }
    Engine::World world;
    Keeper* keeper = nullptr;
    SceneObject* board = nullptr;
};

}  // namespace

TEST(IdentityRenewal, EveryReferenceTakenBeforeTestsAsNoneAndNewOnesWork) {
    ChestCopy chest;
    const Ref<SceneObject> object(chest.copy);
    const Ref<SceneObject> child(chest.copy->Find("Glow"));
    const Ref<Probe> component(chest.root);
    const Ref<Probe> hiddenComponent(chest.glow);
    int calls = 0;
    Engine::CallbackList<std::int32_t> list;
    list.Add(Engine::WeakCallback(chest.lid, &Probe::Receive));
    list.Add([&](std::int32_t) { ++calls; });
    const std::int64_t rootId = chest.copy->InstanceId();
    const std::int64_t probeId = chest.root->InstanceId();

    chest.copy->RenewIdentity();

    EXPECT_FALSE(object);
    EXPECT_FALSE(child) << "descendants too";
    EXPECT_FALSE(component) << "and components";
    EXPECT_FALSE(hiddenComponent) << "also of hidden objects";
    list.Raise(5);
    EXPECT_TRUE(chest.lid->received.empty()) << "a weak callback to the old identity does nothing";
    EXPECT_EQ(calls, 1);
    EXPECT_NE(chest.copy->InstanceId(), rootId);
    EXPECT_NE(chest.root->InstanceId(), probeId);

    const Ref<SceneObject> renewed(chest.copy);
    EXPECT_EQ(renewed.Get(), chest.copy);
    list.Add(Engine::WeakCallback(chest.lid, &Probe::Receive));
    list.Raise(6);
    EXPECT_EQ(chest.lid->received, (std::vector<std::int32_t>{6}));
}

TEST(IdentityRenewal, TheTreesOwnSceneSetReferencesStillFitItTogether) {
    ChestCopy chest;
    chest.copy->RenewIdentity();
    EXPECT_EQ(chest.root->peer.Get(), chest.lid);
    EXPECT_EQ(chest.lid->peer.Get(), chest.root);
    EXPECT_EQ(chest.root->other.Get(), chest.copy->Find("Lid"));
    EXPECT_EQ(chest.root->entries[0].look.Get(), chest.copy->Find("Glow")) << "inside records in arrays";
    EXPECT_EQ(chest.root->anyComponent.Get(), Engine::Resources::LoadTemplate("looks/Star")->GetComponent<Marker>())
        << "a reference out of the tree stays where it pointed";
    chest.root->changedEvent.Invoke(8);
    EXPECT_EQ(chest.lid->received, (std::vector<std::int32_t>{8})) << "a bound scene event still reaches its target";

    // Renewed twice, then freed: the references taken last expire with the tree.
    chest.copy->RenewIdentity();
    EXPECT_EQ(chest.root->peer.Get(), chest.lid);
    const Ref<Probe> last(chest.lid);
    chest.copy->DestroyImmediate();
    EXPECT_FALSE(last);
}

TEST(IdentityRenewal, ARenewalAllocatesNothing) {
    ChestCopy chest;
    chest.copy->RenewIdentity();  // the table's slots for the second identities exist
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) {
        chest.copy->RenewIdentity();
    }
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(chest.root->peer.Get(), chest.lid);
}

TEST(Recycle, TheKeeperGetsTheObjectAtTheEndOfTheFrameWithANewIdentity) {
    KeeperWorld game;
    SceneObject& item = game.Item();
    auto* counting = item.GetComponent<Counting>();
    const Ref<SceneObject> held(&item);
    const Ref<Counting> heldComponent(counting);
    const Ref<SceneObject> heldChild(&item.Child(0));

    item.Recycle(*game.keeper);
    EXPECT_TRUE(item.IsPendingDestroy()) << "out of play until the end of the frame, as after Destroy";
    EXPECT_TRUE(held) << "the object lives until then";
    EXPECT_TRUE(game.keeper->kept.empty());

    game.world.Step(Frame);
    EXPECT_FALSE(held);
    EXPECT_FALSE(heldComponent);
    EXPECT_FALSE(heldChild);
    ASSERT_EQ(game.keeper->kept.size(), 1u);
    EXPECT_EQ(game.keeper->kept[0].Get(), &item) << "the same object, under a new identity";
    EXPECT_FALSE(item.IsPendingDestroy());
    EXPECT_EQ(item.Parent(), game.keeper->holder.Get());
    EXPECT_EQ(counting->destroyed, 0) << "no destruction calls";
    EXPECT_EQ(counting->hidden, 1) << "put away under the hidden holder";
    EXPECT_EQ(game.board->ChildCount(), 0u);
}

TEST(Recycle, WithoutAWillingKeeperTheObjectIsFreedAsByDestroy) {
    struct Case {
        const char* what;
        void (*arrange)(KeeperWorld&);
    };
    const Case cases[] = {
        {"a full keeper", [](KeeperWorld& game) { game.keeper->limit = 0; }},
        {"a keeper destroyed in the frame", [](KeeperWorld& game) { game.keeper->Destroy(); }},
        {"a keeper whose object is destroyed", [](KeeperWorld& game) { game.keeper->Owner().Destroy(); }},
        {"a keeper that throws", [](KeeperWorld& game) { game.keeper->fail = true; }},
    };
    for (const Case& c : cases) {
        KeeperWorld game;
        SceneObject& item = game.Item();
        const Ref<SceneObject> held(&item);
        const Ref<Counting> child(item.Child(0).GetComponent<Counting>());
        int destroyed = 0;
        // Counted from outside: the components are freed with the object.
        struct Watch : Engine::Component {
            int* count = nullptr;
            void OnDestroyed() override { ++*count; }
        };
        item.AddComponent<Watch>()->count = &destroyed;
        c.arrange(game);
        TestSupport::LogCapture log;
        item.Recycle(*game.keeper);
        game.world.Step(Frame);
        EXPECT_FALSE(held) << c.what;
        EXPECT_FALSE(child) << c.what;
        EXPECT_EQ(destroyed, 1) << c.what << ": the destruction calls ran";
        EXPECT_EQ(game.board->ChildCount(), 0u) << c.what;
        if (c.arrange == cases[3].arrange) {
            EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u) << log.All();
        }
    }
}

TEST(Recycle, AnObjectFreedWithItsSceneBeforeTheEndOfTheFrameIsNotHandedBack) {
    KeeperWorld game;
    SceneObject& item = game.Item();
    item.Recycle(*game.keeper);
    SceneObject& other = game.world.CreateObject("Other");
    other.Recycle(*game.keeper);
    other.DestroyImmediate();
    game.world.Step(Frame);
    ASSERT_EQ(game.keeper->kept.size(), 1u);
    EXPECT_EQ(game.keeper->kept[0].Get(), &item);
}

TEST(IdentityRenewal, ReferencesReadOnAnotherThreadSeeTheObjectOrNoneThread) {
    // Reads stay lock-free: a reader racing the renewals sees its object until it expires, then
    // none, and never anything else.
    Engine::World world;
    SceneObject& object = world.CreateObject("Item");
    Counting* const component = object.AddComponent<Counting>();
    for (int round = 0; round < 200; ++round) {
        const Ref<Counting> held(component);
        std::atomic<bool> start{false};
        std::atomic<int> wrong{0};
        std::thread reader([&] {
            while (!start.load()) {
            }
            bool expired = false;
            for (int i = 0; i < 2000; ++i) {
                Counting* seen = held.Get();
                if (seen != nullptr && (expired || seen != component)) {
                    ++wrong;
                }
                expired = expired || seen == nullptr;
            }
        });
        start = true;
        object.RenewIdentity();
        reader.join();
        EXPECT_FALSE(held);
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
    }
}

TEST(Recycle, TheStorageSceneIsOutOfEveryListOfScenesAndItsObjectsGoAtAQuit) {
    Engine::World world;
    SceneObject& holder = world.StorageScene().CreateObject("Holder");
    holder.SetShown(false);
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
    kept->SetParent(&board, false);
    EXPECT_EQ(&kept->OwnerScene(), &world.ActiveScene());
    kept->SetParent(&holder, false);
    world.Quit();
    EXPECT_FALSE(kept);
}
