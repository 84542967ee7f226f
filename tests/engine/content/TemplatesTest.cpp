/*
 * Writes a small template to a content folder, instantiates it and compares the copy with the
 * original that Resources hands out. The Chest template holds references in both directions, a
 * bound event, a hidden child and a link to a second template, so one fixture covers most ways a
 * copy can go wrong. Probe's creation calls write to a shared log, which shows when components
 * were created and what they could see at that moment. Where the copy lands decides whether those
 * calls happen: under a shown parent at once, under a hidden one when it is shown, in a scene
 * outside the world not at all.
 */
#include <gtest/gtest.h>

#include "common/ContentTestClasses.h"
#include "common/TestSupport.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/content/Templates.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

using ContentTests::ContentFolder;
using ContentTests::CreationLog;
using ContentTests::Marker;
using ContentTests::Probe;
using Engine::Instantiate;
using Engine::Resources;
using Engine::SceneObject;

namespace {

// A root Probe that points at a child's Probe (and the child back), a hidden child, a scene event
// bound inside the template, and a reference that leaves the template (to another template).
const char* const Chest = R"({"objects": [
  {"id": 1, "name": "Chest", "position": [5, 6, 0], "rotation": 30, "scale": [2, 3, 1], "size": [80, 90],
   "components": [{"id": 2, "class": "Probe", "fields": {
       "count": 1, "peer": {"component": 4}, "other": {"object": 3}, "entries": [{"look": {"object": 5}}],
       "anyComponent": {"template": "looks/Star"},
       "changedEvent": [{"target": {"component": 4}, "operation": "Receive"}]}}],
   "children": [
     {"id": 3, "name": "Lid", "position": [0, 10, 0], "components": [{"id": 4, "class": "Probe", "fields": {"count": 2, "peer": {"component": 2}}}]},
     {"id": 5, "name": "Glow", "shown": false, "components": [{"id": 6, "class": "Probe", "fields": {"count": 3}}]}
   ]}]})";

// Star has to be written as well, because the Chest's anyComponent field names looks/Star. Both
// files use ids 1 and 2, so an id has meaning only within its own file.
void WriteChest(const ContentFolder& folder) {
    folder.Write("chests/Chest.template.json", Chest);
    folder.Write("looks/Star.template.json", R"({"objects": [{"id": 1, "name": "Star", "components": [{"id": 2, "class": "Marker"}]}]})");
}

}  // namespace

TEST(Templates, ACopyKeepsNamesTransformsShownFlagsAndFields) {
    ContentFolder folder;
    WriteChest(folder);
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject* original = Resources::LoadTemplate("chests/Chest");
    ASSERT_NE(original, nullptr);

    SceneObject& copy = Instantiate(*original, &parent);
    EXPECT_EQ(copy.Parent(), &parent);
    // No scene is passed in; the copy joins the scene of its parent.
    EXPECT_EQ(&copy.OwnerScene(), &world.ActiveScene());
    EXPECT_EQ(copy.Name(), "Chest");
    EXPECT_EQ(copy.LocalPosition(), (Engine::Vector3{5, 6, 0}));
    EXPECT_EQ(copy.LocalRotation(), 30.0f);
    EXPECT_EQ(copy.LocalScale(), (Engine::Vector3{2, 3, 1}));
    EXPECT_EQ(copy.Size(), (Engine::Vector2{80, 90}));
    ASSERT_EQ(copy.ChildCount(), 2u);
    EXPECT_EQ(copy.Child(0).Name(), "Lid");
    EXPECT_EQ(copy.Child(0).LocalPosition(), (Engine::Vector3{0, 10, 0}));
    // Glow's own flag is checked here, not whether it is visible through its parents.
    EXPECT_FALSE(copy.Child(1).IsShownSelf());
    EXPECT_EQ(copy.GetComponent<Probe>()->count, 1);
    EXPECT_EQ(copy.Child(1).GetComponentInChildren<Probe>(true)->count, 3);
    EXPECT_EQ(original->GetComponent<Probe>()->count, 1) << "the template is left as it was";
}

// The root and the lid name each other, so neither can be finished before the other exists.
// Resolving a reference while its target is still uncopied would leave one of the two pointing
// into the template.
TEST(Templates, ReferencesInsideTheCopyPointAtTheCopyAndOthersStay) {
    ContentFolder folder;
    WriteChest(folder);
    Engine::World world;
    SceneObject* original = Resources::LoadTemplate("chests/Chest");
    SceneObject& copy = Instantiate(*original, nullptr);
    auto* root = copy.GetComponent<Probe>();
    auto* lid = copy.Find("Lid")->GetComponent<Probe>();
    EXPECT_EQ(root->peer.Get(), lid);
    EXPECT_EQ(lid->peer.Get(), root);
    EXPECT_EQ(root->other.Get(), copy.Find("Lid"));
    EXPECT_EQ(root->entries[0].look.Get(), copy.Find("Glow"));
    // Star is not part of what was copied, so there is no counterpart to move to. Loading it again
    // yields the same component, which makes the pointer comparison valid.
    EXPECT_EQ(root->anyComponent.Get(), Resources::LoadTemplate("looks/Star")->GetComponent<Marker>())
        << "a reference that leaves the template keeps pointing where it pointed";

    // The event is bound in the file to component 4, the lid. The 8 must arrive at the copied lid,
    // and the template's lid must have received nothing.
    root->changedEvent.Invoke(8);
    EXPECT_EQ(lid->Received, (std::vector<std::int32_t>{8})) << "the bound listener moved to the copy";
    EXPECT_TRUE(original->Find("Lid")->GetComponent<Probe>()->Received.empty());
}

// A log entry reads as name, count, then the peer's owner and count. "Chest:1:Lid/2" shows that
// Lid's count of 2 was already in place when Chest, which is created first, got its call.
TEST(Templates, CreationCallsComeBeforeInstantiateReturnsWithEveryFieldInPlace) {
    ContentFolder folder;
    WriteChest(folder);
    Engine::World world;
    SceneObject& copy = Instantiate(*Resources::LoadTemplate("chests/Chest"), nullptr);
    // Parents first; each saw its peer's fields already copied; the hidden Glow waits.
    EXPECT_EQ(CreationLog(), (std::vector<std::string>{"Chest:1:Lid/2", "Lid:2:Chest/1"}));
    EXPECT_TRUE(copy.GetComponent<Probe>()->IsCreated());
    EXPECT_FALSE(copy.Find("Glow")->GetComponentInChildren<Probe>(true)->IsCreated());
    // Showing the object creates its Probe within this call. Glow has no peer, so its entry ends
    // in a dash.
    copy.Find("Glow")->SetShown(true);
    EXPECT_EQ(CreationLog().back(), "Glow:3:-");
}

// "First" takes root index 0, so finding the copy at index 1 also shows that new roots go to the
// end.
TEST(Templates, WithoutAParentTheCopyIsARootOfTheActiveScene) {
    ContentFolder folder;
    WriteChest(folder);
    Engine::World world;
    world.CreateObject("First");
    SceneObject& copy = Instantiate(*Resources::LoadTemplate("chests/Chest"), nullptr);
    EXPECT_EQ(copy.Parent(), nullptr);
    ASSERT_EQ(world.ActiveScene().RootCount(), 2u);
    EXPECT_EQ(&world.ActiveScene().Root(1), &copy);
}

TEST(Templates, UnderAHiddenParentNothingIsCreatedUntilShown) {
    ContentFolder folder;
    WriteChest(folder);
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    parent.SetShown(false);
    SceneObject& copy = Instantiate(*Resources::LoadTemplate("chests/Chest"), &parent);
    EXPECT_TRUE(CreationLog().empty());
    // The copy's own flag is set; it is the hidden parent that makes IsShown false.
    EXPECT_FALSE(copy.IsShown());
    parent.SetShown(true);
    // Glow is missing from the log because its own flag still hides it after the parent is shown.
    EXPECT_EQ(CreationLog(), (std::vector<std::string>{"Chest:1:Lid/2", "Lid:2:Chest/1"}));
}

TEST(Templates, AnObjectOfALoadedSceneCanBeCopied) {
    ContentFolder folder;
    WriteChest(folder);
    Engine::World world;
    world.AdoptScene(Engine::SceneFile::Parse(Chest, "Chest.scene.json", "Chests"), Engine::LoadSceneMode::Single);
    SceneObject& original = world.ActiveScene().Root(0);
    original.GetComponent<Probe>()->count = 42;
    // Taking the scene into the world already created the original's Probes. Clearing the log
    // leaves just the calls made by the copy.
    CreationLog().clear();

    SceneObject& copy = Instantiate(original, &original);
    EXPECT_EQ(copy.Parent(), &original) << "a copy may go under its own original";
    EXPECT_EQ(copy.GetComponent<Probe>()->count, 42) << "the current values are copied";
    EXPECT_EQ(copy.GetComponent<Probe>()->peer.Get(), copy.Find("Lid")->GetComponent<Probe>());
    // Lid's entry shows Chest/42: the copied lid sees the copied root with the value changed at
    // run time, not the 1 from the file.
    EXPECT_EQ(CreationLog(), (std::vector<std::string>{"Chest:42:Lid/2", "Lid:2:Chest/42"}));
    // Lid and Glow, plus the copy itself as the third child.
    EXPECT_EQ(original.ChildCount(), 3u);
}

// Given a component, Instantiate copies the whole object that owns it and returns the matching
// component of the copy.
TEST(Templates, InstantiatingAComponentAnswersItsCounterpart) {
    ContentFolder folder;
    WriteChest(folder);
    Engine::World world;
    const auto* original = Resources::LoadTemplate("chests/Chest")->GetComponent<Probe>();
    Probe& copy = Engine::Instantiate(*original, nullptr);
    EXPECT_NE(&copy, original);
    EXPECT_EQ(copy.Owner().Name(), "Chest");
    EXPECT_TRUE(copy.IsCreated());
}

// A component can be added by code without being registered, but copying it is refused with an
// error that names the class.
TEST(Templates, AComponentOfAnUnregisteredClassCannotBeCopied) {
    ContentFolder folder;
    Engine::World world;
    SceneObject& original = world.CreateObject("Odd");
    original.AddComponent<ContentTests::Unlisted>();
    // Counted after "Odd" is made, so the original is included and any extra root would be a
    // leftover of the failed copy.
    const std::size_t roots = world.ActiveScene().RootCount();
    try {
        Instantiate(original, nullptr);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("ContentTests::Unlisted"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("not registered"), std::string::npos) << error.what();
    }
    EXPECT_EQ(world.ActiveScene().RootCount(), roots) << "nothing half-copied is left";
}

// There is no World here: the authoring scene stands alone, so its objects are never created in
// the game's sense, yet references between the copied components must still be moved over.
TEST(Templates, CopiesIntoADetachedSceneMakeNoCalls) {
    ContentFolder folder;
    WriteChest(folder);
    Engine::Scene authoring("Authoring");
    SceneObject& parent = authoring.CreateObject("Variants");
    SceneObject& copy = Instantiate(*Resources::LoadTemplate("chests/Chest"), &parent);
    EXPECT_EQ(&copy.OwnerScene(), &authoring);
    EXPECT_TRUE(CreationLog().empty());
    EXPECT_EQ(copy.GetComponent<Probe>()->peer.Get(), copy.Find("Lid")->GetComponent<Probe>());
}

TEST(Templates, ACopyIsDestroyedWithItsParentAndItsReferencesTestAsNone) {
    ContentFolder folder;
    WriteChest(folder);
    Engine::World world;
    SceneObject& parent = world.CreateObject("Parent");
    // The Ref does not keep the Probe alive; it tests as false once the Probe is gone.
    Engine::Ref<Probe> copied(Instantiate(*Resources::LoadTemplate("chests/Chest"), &parent).GetComponent<Probe>());
    ASSERT_TRUE(copied);
    parent.Destroy();
    // A frame is stepped between Destroy and the check, so the test does not ask for the copy to
    // vanish inside the Destroy call.
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(copied);
    EXPECT_NE(Resources::LoadTemplate("chests/Chest"), nullptr) << "the template lives on";
}
