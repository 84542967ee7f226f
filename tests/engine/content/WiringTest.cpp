// The references a component cannot work without: declared in its Describe, checked before it is
// created wherever that happens (a scene taken in, an object shown, a component added, a template
// copied), each fault a ContentError naming the object, the component and the field.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "common/ContentTestClasses.h"
#include "common/TestSupport.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/content/Sprite.h"
#include "engine/content/Templates.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/Wiring.h"
#include "engine/core/World.h"

namespace {

using Engine::ContentError;
using Engine::SceneObject;

// Not a component itself. Lamp has it as a second base and Plain lacks it, so Lit's source can be
// met by the one and refused for the other, although both fit the field's type.
class Glowing {
public:
    virtual ~Glowing() = default;
};

class Lamp : public Engine::Component, public Glowing {};
class Plain : public Engine::Component {};

/// Needs a lamp and an object to light; the shade is optional.
class Wired : public Engine::Component {
public:
    Engine::Ref<Lamp> lamp;
    Engine::Ref<SceneObject> target;
    Engine::Ref<SceneObject> shade;
    // Counts the creation calls. The tests expect exactly one after a refusal followed by a
    // successful show.
    int Created = 0;

    static void Describe(Engine::ClassBuilder<Wired>& c) {
        // Required applies to the field named just before it, so shade, with nothing after it,
        // stays optional. Faults are told in the order of these calls: with both wires missing,
        // lamp is named before target.
        c.Field("lamp", &Wired::lamp)
            .Required()
            .Field("target", &Wired::target)
            .Required()
            .Field("shade", &Wired::shade);
    }

protected:
    void OnCreated() override { ++Created; }
};

/// Needs any component that glows, and a picture.
class Lit : public Engine::Component {
public:
    // The field's type admits any component; RequiredAs in Describe narrows it to a Glowing, which
    // can be judged only once a value is there.
    Engine::Ref<Engine::Component> source;
    // A shared pointer and not a Ref, so the requirement is shown to cover assets too; null counts
    // as not set.
    std::shared_ptr<Engine::Sprite> picture;

    static void Describe(Engine::ClassBuilder<Lit>& c) {
        c.Field("source", &Lit::source).RequiredAs<Glowing>().Field("picture", &Lit::picture).Required();
    }
};

/// A base describes the field; only the derived class needs it.
class Base : public Engine::Component {
public:
    Engine::Ref<SceneObject> part;
    template <class T>
    static void DescribeBase(Engine::ClassBuilder<T>& c) {
        // Taking the builder of the derived class lets each subclass describe the inherited field
        // as its own and decide for itself whether it is needed.
        c.Field("part", &Base::part);
    }
};
class Derived : public Base {
public:
    static void Describe(Engine::ClassBuilder<Derived>& c) {
        DescribeBase(c);
        // Names a field that DescribeBase has already described, so it follows that call.
        c.Require("part");
    }
};
class OtherDerived : public Base {
public:
    // The same field as in Derived but without the requirement; adding this class with part unset
    // must succeed.
    static void Describe(Engine::ClassBuilder<OtherDerived>& c) { DescribeBase(c); }
};

// Has no references and so never causes a fault. Its counter shows whether a refused scene
// disturbed components that were already running.
class CountsCreation : public Engine::Component {
public:
    int Created = 0;

protected:
    void OnCreated() override { ++Created; }
};

// The names given here are the ones the fault messages use, as in "names a WiringPlain". It runs
// before each test of the fixture and again in the tests that make a ContentFolder, so the same
// names are registered repeatedly.
void Register() {
    Engine::ComponentRegistry::Register<Lamp>("WiringLamp");
    Engine::ComponentRegistry::Register<Plain>("WiringPlain");
    Engine::ComponentRegistry::Register<Wired>("Wired");
    Engine::ComponentRegistry::Register<Lit>("Lit");
    Engine::ComponentRegistry::Register<Derived>("WiringDerived");
    Engine::ComponentRegistry::Register<OtherDerived>("WiringOtherDerived");
}

// Runs the step and returns the message of its ContentError. Any other exception passes through
// and fails the test, and the "(no error)" text makes a missing refusal readable in the failed
// comparison.
std::string Refusal(const std::function<void()>& step) {
    try {
        step();
    } catch (const ContentError& error) {
        return error.what();
    }
    return "(no error)";
}

// The test framework builds a new fixture for each test, so each one starts with its own World.
class Wiring : public ::testing::Test {
protected:
    void SetUp() override { Register(); }
    Engine::World world;
};

TEST_F(Wiring, ASceneLackingAWireIsRefusedWholeBeforeTheWorldChanges) {
    // The address is kept to prove later that the very same scene is still active, not one that
    // looks like it.
    Engine::Scene& before = world.AdoptScene(std::make_unique<Engine::Scene>("Before"), Engine::LoadSceneMode::Single);
    CountsCreation* kept = world.CreateObject("Kept").AddComponent<CountsCreation>();

    auto scene = std::make_unique<Engine::Scene>("Broken");
    scene->CreateObject("First").AddComponent<CountsCreation>();
    SceneObject& lampObject = scene->CreateObject("Lamp");
    Lamp* lamp = lampObject.AddComponent<Lamp>();
    // The fault is on a hidden object: a scene is checked whole, not only what is shown at once.
    SceneObject& holder = scene->CreateObject("Holder");
    holder.SetShown(false);
    Wired* wired = scene->CreateObject("Child", &holder).AddComponent<Wired>();
    // With the lamp set, target is the one fault left, and the message can be compared whole.
    wired->lamp.Reset(lamp);

    // Ownership of the scene goes with the call, so lamp and wired are not used after it. Single
    // mode would replace "Before", which is why the check has to come before anything is removed.
    const std::string message = Refusal([&] { world.AdoptScene(std::move(scene), Engine::LoadSceneMode::Single); });
    EXPECT_EQ(message,
              "scene 'Broken': object 'Holder/Child', component Wired, field 'target': not set; Wired cannot work "
              "without it");
    EXPECT_EQ(&world.ActiveScene(), &before) << "the world is as it was";
    // Still one: the component was neither created a second time nor taken down by the refused
    // load.
    EXPECT_EQ(kept->Created, 1);
    EXPECT_TRUE(kept->IsCreated());
}

TEST_F(Wiring, ASceneFileLackingAWireFailsItsLoadAndItsAsynchronousLoadNamingTheFile) {
    ContentTests::ContentFolder folder;
    Register();
    // An explicit null for target counts the same as a field that is not set. The returned path is
    // needed below, since the message of a scene read from a file begins with that path instead of
    // the scene's name.
    const auto file = folder.Write("scenes/Room.scene.json", R"({"objects": [
        {"id": 1, "name": "Room", "components": [{"id": 2, "class": "WiringLamp"}],
         "children": [{"id": 3, "name": "Switch", "components": [
             {"id": 4, "class": "Wired", "fields": {"lamp": {"component": 2}, "target": null}}]}]}]})");
    Engine::SceneFile::InstallSceneReader(world);
    const std::string expected = file.string() +
                                 ": object 'Room/Switch', component Wired, field 'target': not set; Wired cannot work "
                                 "without it";
    EXPECT_EQ(Refusal([&] { world.LoadScene("Room"); }), expected);

    TestSupport::LogCapture log;
    // The asynchronous load does not throw into the frame loop. Its failure shows in Failed and in
    // one logged error with the same text as the synchronous load.
    auto load = world.LoadSceneAsync("Room");
    world.StepFrames(2);
    EXPECT_TRUE(load->IsDone());
    EXPECT_TRUE(load->Failed());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, expected), 1u) << log.All();
}

TEST_F(Wiring, ACodeBuiltComponentIsWiredWhileHiddenAndCheckedWhenShown) {
    Lamp* lamp = world.CreateObject("Lamp").AddComponent<Lamp>();
    SceneObject& root = world.CreateObject("Root");
    // Hidden before the component is added; on a shown object AddComponent would be refused before
    // any field could be set.
    root.SetShown(false);
    SceneObject& child = world.CreateObject("Child", &root);
    Wired* wired = child.AddComponent<Wired>();
    wired->lamp.Reset(lamp);

    // The root has no faults of its own: showing it checks the components below it that would be
    // created.
    EXPECT_EQ(Refusal([&] { root.SetShown(true); }),
              "object 'Root/Child', component Wired, field 'target': not set; Wired cannot work without it");
    EXPECT_FALSE(root.IsShownSelf()) << "a refused show leaves the object hidden";
    EXPECT_FALSE(wired->IsCreated());

    wired->target.Reset(&root);
    // The same call that was refused now succeeds, and the count of one shows that the refused
    // attempt created nothing.
    root.SetShown(true);
    EXPECT_EQ(wired->Created, 1);

    // Shown under a parent by re-parenting: the same check, and the object stays where it was.
    SceneObject& parked = world.CreateObject("Parked");
    parked.SetShown(false);
    SceneObject& moving = world.CreateObject("Moving", &parked);
    Wired* second = moving.AddComponent<Wired>();
    // The path still begins with Parked, the old parent, because the check runs before the object
    // is moved. That is also why the refusal can leave it in place.
    EXPECT_NE(Refusal([&] { moving.SetParent(&root); }).find("object 'Parked/Moving', component Wired, field 'lamp'"),
              std::string::npos);
    EXPECT_EQ(moving.Parent(), &parked);
    second->lamp.Reset(lamp);
    second->target.Reset(&root);
    moving.SetParent(&root);
    EXPECT_EQ(second->Created, 1);
}

TEST_F(Wiring, AComponentAddedToAShownObjectIsCheckedAtOnce) {
    SceneObject& object = world.CreateObject("Shown");
    // On a shown object the component would be created within this call, so there is no moment in
    // which the caller could set its fields.
    EXPECT_EQ(Refusal([&] { object.AddComponent<Wired>(); }),
              "object 'Shown', component Wired, field 'lamp': not set; Wired cannot work without it");
    EXPECT_EQ(object.ComponentCount(), 0u) << "the refused component is not added";
    // Optional references may stay unset; a class without requirements is added as ever.
    EXPECT_NO_THROW(object.AddComponent<Plain>());
    // Its part field is unset too, but OtherDerived does not require it.
    EXPECT_NO_THROW(object.AddComponent<OtherDerived>());
}

TEST_F(Wiring, ATemplateCopyIsCheckedForWhatItCreatesAndLeavesNothingWhenRefused) {
    // A scene outside the world is not checked, so the original can hold a Wired with nothing set,
    // much as a template does.
    Engine::Scene store("templates");
    SceneObject& original = store.CreateObject("Switch");
    original.AddComponent<Wired>();
    SceneObject& shown = world.CreateObject("Shown");

    // The message names the object by its path in the copy, "Switch", and not by the place under
    // "Shown" where it was to go.
    EXPECT_EQ(
        Refusal([&] { Engine::Instantiate(original, &shown); }),
        "the copy of 'Switch': object 'Switch', component Wired, field 'lamp': not set; Wired cannot work without it");
    EXPECT_EQ(shown.ChildCount(), 0u);

    // Under a hidden parent the copy is wired by code, then shown.
    SceneObject& hidden = world.CreateObject("Hidden");
    hidden.SetShown(false);
    SceneObject& copy = Engine::Instantiate(original, &hidden);
    Wired* wired = copy.GetComponent<Wired>();
    // The hidden parent delays the check, which leaves room to set the copy's wires by code before
    // the show.
    wired->lamp.Reset(world.CreateObject("Lamp").AddComponent<Lamp>());
    wired->target.Reset(&shown);
    hidden.SetShown(true);
    EXPECT_EQ(wired->Created, 1);
}

TEST_F(Wiring, EachReasonIsNamedAndEveryFaultOfATreeIsListed) {
    ContentTests::ContentFolder folder;
    Register();
    folder.Write("pictures/dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'></svg>");
    SceneObject& root = world.CreateObject("Root");
    root.SetShown(false);
    Lit* lit = world.CreateObject("Lit", &root).AddComponent<Lit>();
    lit->source.Reset(world.CreateObject("NotGlowing", &root).AddComponent<Plain>());
    Wired* wired = world.CreateObject("Wired", &root).AddComponent<Wired>();
    SceneObject& gone = world.CreateObject("Gone");
    wired->target.Reset(&gone);
    // Destroyed at once, so the reference was set but its target is gone. That gives a reason of
    // its own, apart from "not set".
    gone.DestroyImmediate();
    Derived* derived = world.CreateObject("Derived", &root).AddComponent<Derived>();

    std::vector<std::string> texts;
    // WiringFaults gathers the faults of the hidden tree without throwing.
    for (const Engine::WiringFault& fault : Engine::WiringFaults(root)) {
        texts.push_back(fault.Field + ": " + fault.Reason);
    }
    // The order follows the children as they were made and then the fields as described: two for
    // Lit, none for the Plain, two for Wired, one for Derived.
    EXPECT_EQ(texts, (std::vector<std::string>{"source: names a WiringPlain, which is not a Glowing",
                                               "picture: not set", "lamp: not set",
                                               "target: names an object that no longer exists", "part: not set"}));

    lit->source.Reset(world.CreateObject("Glowing", &root).AddComponent<Lamp>());
    // Loaded from the SVG written above; the assertion stops the test here if the picture did not
    // load, since the checks below depend on it.
    lit->picture = Engine::Resources::Load<Engine::Sprite>("pictures/dot");
    ASSERT_TRUE(lit->picture);
    wired->lamp.Reset(world.CreateObject("Lamp", &root).AddComponent<Lamp>());
    wired->target.Reset(&root);
    derived->part.Reset(&root);
    EXPECT_TRUE(Engine::WiringFaults(root).empty());
    EXPECT_NO_THROW(root.SetShown(true));
}

// Both steps that are refused in a world, adding to a shown object and showing one again, pass in
// a scene that belongs to none, so unfinished objects can be built there.
TEST_F(Wiring, AnAuthoringSceneIsNotChecked) {
    Engine::Scene authoring("authoring");
    SceneObject& object = authoring.CreateObject("Switch");
    EXPECT_NO_THROW(object.AddComponent<Wired>());
    object.SetShown(false);
    EXPECT_NO_THROW(object.SetShown(true));
}

/// Describes a plain value as required.
class RequiresANumber : public Engine::Component {
public:
    std::int32_t count = 0;
    static void Describe(Engine::ClassBuilder<RequiresANumber>& c) {
        // This compiles; the mistake comes to light when the class is registered and its Describe
        // runs.
        c.Field("count", &RequiresANumber::count).Required();
    }
};
/// Asks an object reference to be of a component class.
class RequiresAKindOfObject : public Engine::Component {
public:
    Engine::Ref<SceneObject> where;
    static void Describe(Engine::ClassBuilder<RequiresAKindOfObject>& c) {
        // The reference names an object, not a component, so there is no component class to test
        // it against.
        c.Field("where", &RequiresAKindOfObject::where).RequiredAs<Glowing>();
    }
};

// A wrong declaration is a std::logic_error raised at registration, before any object of the class
// exists. The last check shows that the refused class does not stay behind in the registry.
TEST(WiringDeclarations, OnlyReferencesCanBeRequired) {
    EXPECT_THROW(Engine::ComponentRegistry::Register<RequiresANumber>("RequiresANumber"), std::logic_error);
    EXPECT_THROW(Engine::ComponentRegistry::Register<RequiresAKindOfObject>("RequiresAKindOfObject"), std::logic_error);
    EXPECT_EQ(Engine::ComponentRegistry::Find("RequiresANumber"), nullptr);
}

}  // namespace
