/*
 * Checks the UI components one at a time: canvas groups, buttons with their scene events, text
 * labels, canvases, and the field lists their classes register. Each test builds objects in the
 * fixture's world, either by hand or by adopting a scene, and reads the components back. Clicks go
 * through a UiEventSystem: the pointer calls queue input, and `world.Step` has to run before a
 * listener can have been called. Counter is the shared listener, reached by the operation name it
 * registers, by a weak callback or through a scene file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/AllocationCounter.h"
#include "common/TestSupport.h"
#include "engine/content/Registry.h"
#include "engine/content/SceneFile.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EngineClasses.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiEventSystem.h"

using Engine::Button;
using Engine::Canvas;
using Engine::CanvasGroup;
using Engine::SceneObject;
using Engine::TextLabel;
using Engine::Vector2;

namespace {

/// A scene-event listener as a designer would bind it: a registered operation.
class Counter : public Engine::Component {
public:
    void Increment() { ++Count; }
    int Count = 0;
    // This name is the link between the registry and the tests: `FindOperation("Increment")` and
    // the `operation` entry in the scene JSON both look it up, so renaming it here means renaming
    // it there.
    static void Describe(Engine::ClassBuilder<Counter>& c) { c.Operation("Increment", &Counter::Increment); }
};

class UiElementsTest : public ::testing::Test {
protected:
    // Runs before each test, so within one process both registrations are repeated. The name given
    // to Counter is the `class` that the scene file test writes in its JSON.
    void SetUp() override {
        Engine::RegisterEngineClasses();
        Engine::ComponentRegistry::Register<Counter>("UiElementsTestCounter");
    }
    // Belongs to the fixture, so each test starts with a new world. It also outlives the locals of
    // a test body, such as an event system built on it.
    Engine::World world;
};

// Each alpha gets its own object with a group, nested under the one before, and the alpha is read
// from a leaf without a group. For {1.0, 0.2, 0.5} that is 1.0 * 0.2 * 0.5 = 0.1.
TEST_F(UiElementsTest, NestedCanvasGroupsMultiplyAlpha) {
    struct Case {
        std::vector<float> Alphas;  // from the root down
        float Expected;
    };
    // No groups at all gives 1, the neutral value of a product. Each alpha is limited to 0..1
    // before multiplying: {2.0, 0.5} gives 1 * 0.5 = 0.5, where the raw product would be 1.0.
    const Case cases[] = {
        {{}, 1.0f}, {{0.5f}, 0.5f}, {{0.5f, 0.5f}, 0.25f}, {{1.0f, 0.2f, 0.5f}, 0.1f}, {{0.0f, 1.0f}, 0.0f},
        {{-1.0f, -1.0f}, 0.0f},  // out of range counts as 0, never as a positive product
        {{2.0f, 0.5f}, 0.5f},
    };
    for (const Case& c : cases) {
        SceneObject* parent = nullptr;
        SceneObject* leaf = nullptr;
        for (float alpha : c.Alphas) {
            // On the first round `parent` is null, which makes the object a root; later rounds
            // hang it under the previous group.
            leaf = &world.CreateObject("Level", parent);
            leaf->AddComponent<CanvasGroup>()->SetAlpha(alpha);
            parent = leaf;
        }
        // With an empty alpha list `leaf` is still null here, so the object is a root with nothing
        // above it.
        SceneObject& object = world.CreateObject("Leaf", leaf);
        EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(object), c.Expected) << "with " << c.Alphas.size() << " groups";
    }
}

TEST_F(UiElementsTest, InteractableAndBlocksPointerAreOffWhenAnyEnabledGroupAboveIsOff) {
    SceneObject& root = world.CreateObject("Root");
    auto* outer = root.AddComponent<CanvasGroup>();
    SceneObject& middle = world.CreateObject("Middle", &root);
    auto* inner = middle.AddComponent<CanvasGroup>();
    SceneObject& leaf = world.CreateObject("Leaf", &middle);

    EXPECT_TRUE(CanvasGroup::EffectiveInteractable(leaf));
    EXPECT_TRUE(CanvasGroup::EffectiveBlocksPointer(leaf));

    // A different flag is turned off on each level, so the leaf must collect both: one from its
    // grandparent, one from its parent.
    outer->SetInteractable(false);
    inner->SetBlocksPointer(false);
    EXPECT_FALSE(CanvasGroup::EffectiveInteractable(leaf));
    EXPECT_FALSE(CanvasGroup::EffectiveBlocksPointer(leaf));
    // Only groups on the object itself or above it count. The flag that is off sits on Middle,
    // below the root, so the root still blocks.
    EXPECT_TRUE(CanvasGroup::EffectiveBlocksPointer(root));

    // A disabled group loses its say even though its flag is still off. The inner group was never
    // made non-interactable, so the leaf is interactable again.
    outer->SetEnabled(false);
    EXPECT_TRUE(CanvasGroup::EffectiveInteractable(leaf));
}

TEST_F(UiElementsTest, AClickOnAButtonRaisesItsSceneEventWithBoundAndCodeListeners) {
    Engine::UiEventSystem events(world);
    SceneObject& object = world.CreateObject("Play");
    // With the size below, the rect spans x 390 to 690 and y 240 to 360, so the press at (500,
    // 310) and the release at (520, 290) both fall on the button.
    object.SetLocalPosition({540, 300, 0});
    object.SetSize({300, 120});
    object.AddComponent<Engine::Image>();
    auto* button = object.AddComponent<Button>();
    SceneObject& listener = world.CreateObject("Listener");
    auto* counter = listener.AddComponent<Counter>();
    Engine::SceneEventBinding binding;
    binding.Target.Reset(counter);
    binding.Operation = "Increment";
    // The binding is built by hand here, so the operation is looked up and stored explicitly; in
    // the scene file test the loaded button gets by with the name in the JSON.
    binding.Resolved = Engine::ComponentRegistry::FindByType(typeid(Counter))->FindOperation("Increment");
    button->onClickEvent.Bindings.push_back(binding);
    std::vector<std::string> order;
    // Records the count at the moment it runs. "code after 1" therefore proves that the bound
    // operation ran before the code listener; the other order would give "code after 0".
    button->onClickEvent.CodeListeners.Add([&] { order.push_back("code after " + std::to_string(counter->Count)); });

    events.PointerDown(0, {500, 310});
    events.PointerUp(0, {520, 290});
    world.Step(0.016f);

    EXPECT_EQ(counter->Count, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"code after 1"}));
}

TEST_F(UiElementsTest, RaisingASceneEventAllocatesNothing) {
    SceneObject& listener = world.CreateObject("Listener");
    auto* counter = listener.AddComponent<Counter>();
    Engine::SceneEvent<> event;
    const auto* increment = Engine::ComponentRegistry::FindByType(typeid(Counter))->FindOperation("Increment");
    // Four bindings and four code listeners, each adding one, make 8 increments per Invoke. Two
    // Invokes give the 16 checked at the end, so the allocation-free call is also shown to have
    // reached each listener.
    for (int i = 0; i < 4; ++i) {
        event.Bindings.push_back(
            Engine::SceneEventBinding{Engine::Ref<Engine::Component>(counter), "Increment", increment});
        event.CodeListeners.Add(Engine::WeakCallback(counter, &Counter::Increment));
    }
    // A first Invoke outside the measurement, so that one-time allocations would not be counted
    // against the second.
    event.Invoke();
    TestSupport::AllocationCounter allocations;
    event.Invoke();
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(counter->Count, 16);
}

TEST_F(UiElementsTest, AButtonIgnoresClicksWhileNotInteractable) {
    Engine::UiEventSystem events(world);
    SceneObject& panel = world.CreateObject("Panel");
    auto* group = panel.AddComponent<CanvasGroup>();
    SceneObject& object = world.CreateObject("Shop", &panel);
    object.AddComponent<Engine::Image>();
    auto* button = object.AddComponent<Button>();
    int clicks = 0;
    button->onClickEvent.CodeListeners.Add([&] { ++clicks; });
    // Object and panel keep their default place and size, so the click goes to the origin. The
    // Step belongs to the click: without it the input would stay queued and `clicks` would not
    // change.
    auto click = [&] {
        events.PointerDown(0, {0, 0});
        events.PointerUp(0, {0, 0});
        world.Step(0.016f);
    };

    // The baseline: it shows that the click does land on the button, without which the unchanged
    // counts below would prove nothing.
    click();
    EXPECT_EQ(clicks, 1);
    group->SetInteractable(false);
    click();
    EXPECT_EQ(clicks, 1);
    // The button's own flag is still on here; the answer comes from the group on its parent.
    EXPECT_FALSE(button->IsInteractable());
    group->SetInteractable(true);
    // The reverse case: the group is on again and only the button's own flag is off. Either one is
    // enough to stop the click.
    button->SetInteractable(false);
    click();
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    click();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiElementsTest, ATextLabelChangesVersionOnlyWhenItsTextOrStyleChanges) {
    auto* label = world.CreateObject("Label").AddComponent<TextLabel>();
    auto version = label->Version();
    EXPECT_GT(version, 0u);

    label->SetText("160");
    EXPECT_GT(label->Version(), version);
    version = label->Version();
    // Setting a value the label already has must leave the version alone, so code that compares
    // versions sees no change. Reading each style value back and setting it again covers this
    // without knowing the defaults.
    label->SetText("160");
    label->SetFontSize(label->FontSize());
    label->SetColor(label->Color());
    label->SetWrap(label->Wrap());
    label->SetHorizontalAlignment(label->HorizontalAlignment());
    label->SetVerticalAlignment(label->VerticalAlignment());
    label->SetTakesPointerHits(true);  // not drawn, so not part of the style
    EXPECT_EQ(label->Version(), version);

    // Each entry must set something other than the label's current value, otherwise the version
    // would rightly stay the same and the loop would fail.
    const std::function<void()> changes[] = {
        [&] { label->SetFontSize(20.0f); },
        [&] { label->SetColor({1, 0, 0, 1}); },
        [&] { label->SetWrap(false); },
        [&] { label->SetHorizontalAlignment(Engine::HorizontalAlignment::Left); },
        [&] { label->SetVerticalAlignment(Engine::VerticalAlignment::Bottom); },
    };
    for (const auto& change : changes) {
        change();
        EXPECT_GT(label->Version(), version);
        // Taken anew after each change, so each setter has to raise the version itself and cannot
        // pass on an earlier one's increase.
        version = label->Version();
    }
}

TEST_F(UiElementsTest, ATextLabelTakesNoPointerHitsByDefaultAndRefusesANonPositiveSize) {
    auto* label = world.CreateObject("Label").AddComponent<TextLabel>();
    EXPECT_FALSE(label->TakesPointerHits());
    label->SetFontSize(-3.0f);
    EXPECT_GT(label->FontSize(), 0.0f);
}

TEST_F(UiElementsTest, UiElementsComeFromASceneFileWithTheirFieldsAndBindings) {
    // Has to exist before the scene is parsed and adopted, because the warning about `fontSize` is
    // counted further down.
    TestSupport::LogCapture capture;
    const std::string text = R"({"objects": [
        {"id": 1, "name": "Canvas", "components": [{"id": 2, "class": "Canvas"}], "children": [
            {"id": 3, "name": "Title", "position": [0, 800, 0], "size": [900, 120], "components": [
                {"id": 4, "class": "TextLabel", "fields": {"text": "Merge Board", "fontSize": 0,
                 "horizontalAlignment": "Left", "verticalAlignment": "Top", "wrap": false}}]},
            {"id": 5, "name": "Play", "position": [0, -600, 0], "size": [300, 120], "components": [
                {"id": 6, "class": "Image", "fields": {"tint": [0.2, 0.6, 1, 1]}},
                {"id": 7, "class": "Button", "fields": {"onClickEvent": [{"target": {"component": 9}, "operation": "Increment"}]}}]},
            {"id": 8, "name": "Listener", "components": [{"id": 9, "class": "UiElementsTestCounter"}]}
        ]}]})";
    // The JSON refers to component 9 from the button before the listener holding it appears, so
    // the reference must be resolved by id, whatever the order in the file. A font size of 0 does
    // not refuse the scene: it costs one warning, and the label ends up with a positive size.
    Engine::Scene& scene = world.AdoptScene(Engine::SceneFile::Parse(text, "ui.scene.json", "Ui"), Engine::LoadSceneMode::Single);
    SceneObject& canvas = scene.Root(0);
    EXPECT_EQ(canvas.WorldPosition(), (Engine::Vector3{540, 960, 0}));

    auto* label = canvas.Find("Title")->GetComponent<TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "Merge Board");
    EXPECT_EQ(label->HorizontalAlignment(), Engine::HorizontalAlignment::Left);
    EXPECT_EQ(label->VerticalAlignment(), Engine::VerticalAlignment::Top);
    EXPECT_FALSE(label->Wrap());
    EXPECT_GT(label->FontSize(), 0.0f);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning, "TextLabel on 'Canvas/Title': fontSize must be greater than 0"), 1u);

    Engine::UiEventSystem events(world);
    // Play lies at local (0, -600) under a canvas centred on (540, 960), so its centre in the
    // world is (540, 360).
    events.PointerDown(0, {540, 360});
    events.PointerUp(0, {540, 360});
    world.Step(0.016f);
    EXPECT_EQ(canvas.Find("Listener")->GetComponent<Counter>()->Count, 1);
}

TEST_F(UiElementsTest, TheUiClassesAreRegisteredWithTheirSceneSetFields) {
    // Names and order are compared exactly, so adding, renaming or reordering a registered field
    // fails here until the list is brought in line.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Canvas", {}},
        {"CanvasGroup", {"alpha", "interactable", "blocksPointer"}},
        {"Image", {"sprite", "tint", "takesPointerHits"}},
        {"TextLabel", {"text", "fontSize", "color", "horizontalAlignment", "verticalAlignment", "wrap", "takesPointerHits"}},
        {"Button", {"interactable", "onClickEvent"}},
        {"AnimationPlayer", {"clip", "clips", "playOnShow", "speed"}},
        {"ParticleEmitter", {"count", "speed", "lifetime", "fade", "sprite", "color", "size"}},
    };
    for (const auto& [name, fields] : expected) {
        const Engine::ComponentClass* info = Engine::ComponentRegistry::Find(name);
        // Stops the test on a missing class, since `info` is dereferenced right after.
        ASSERT_NE(info, nullptr) << name;
        std::vector<std::string> found;
        for (const auto& field : info->Fields) {
            found.push_back(field.Name);
        }
        EXPECT_EQ(found, fields) << name;
    }
    EXPECT_NE(Engine::AssetRegistry::Find("AnimationClip"), nullptr);
    EXPECT_TRUE(Engine::AssetRegistry::Find("AnimationClip")->LoadFile);
}

TEST_F(UiElementsTest, ARootCanvasCoversTheReferenceAreaAndANestedOneStaysPut) {
    SceneObject& root = world.CreateObject("Canvas");
    root.SetLocalPosition({3, 4, 0});
    root.SetLocalScale({2, 2, 1});
    root.AddComponent<Canvas>();
    // Position, size and scale set by hand give way to the reference area of 1080 x 1920: the
    // centre at (540, 960) and a scale of 1.
    EXPECT_EQ(root.WorldPosition(), (Engine::Vector3{540, 960, 0}));
    EXPECT_EQ(root.Size(), (Vector2{1080, 1920}));
    EXPECT_EQ(root.LocalScale(), (Engine::Vector3{1, 1, 1}));

    SceneObject& nested = world.CreateObject("Popup", &root);
    nested.SetLocalPosition({10, 20, 0});
    nested.AddComponent<Canvas>();
    EXPECT_EQ(nested.LocalPosition(), (Engine::Vector3{10, 20, 0}));

    // A child at local (-540, -960) sits on the canvas's bottom-left corner.
    SceneObject& corner = world.CreateObject("Corner", &root);
    corner.SetLocalPosition({-540, -960, 0});
    EXPECT_EQ(corner.WorldPosition(), (Engine::Vector3{0, 0, 0}));
}

TEST_F(UiElementsTest, ACanvasWithoutAreaRefusesItsSceneNamingTheObjectAndTheField) {
    struct Case {
        Vector2 Size;
        const char* Found;
    };
    // One bad side is enough to refuse, and both zero and negative values count as bad. The
    // strings are the exact number format expected in the message.
    const Case cases[] = {
        {{0, 0}, "[0, 0]"}, {{1080, 0}, "[1080, 0]"}, {{-1, 1920}, "[-1, 1920]"}, {{1080, -0.5f}, "[1080, -0.5]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Found);
        TestSupport::LogCapture log;
        // Adopting takes ownership, so each case needs a scene of its own. The source path set on
        // it is what the error message must begin with.
        auto scene = std::make_unique<Engine::Scene>("Board");
        scene->SetSourcePath("scenes/Board.scene.json");
        SceneObject& root = scene->CreateObject("Canvas");
        root.SetSize(c.Size);
        root.AddComponent<Canvas>();
        try {
            world.AdoptScene(std::move(scene), Engine::LoadSceneMode::Single);
            ADD_FAILURE() << "the scene was taken";
        } catch (const Engine::ContentError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("'scenes/Board.scene.json', object 'Canvas': field 'size' "
                                                             "must be above 0 on each side for a Canvas, found ") +
                                                     c.Found);
        }
    }
    // Any area will do: a root canvas is laid out over the reference area.
    auto scene = std::make_unique<Engine::Scene>("Board");
    SceneObject& root = scene->CreateObject("Canvas");
    root.SetSize({0.5f, 0.5f});
    root.AddComponent<Canvas>();
    EXPECT_NO_THROW(world.AdoptScene(std::move(scene), Engine::LoadSceneMode::Single));
    // Moving the pointer does not move the scene it owns, so `root` still names the same object
    // after adoption.
    EXPECT_EQ(root.Size(), (Vector2{1080, 1920}));
}

// The scale is the smaller of width / 1080 and height / 1920, and what is left over is split
// evenly into two bars. For 1000 x 960 that is min(0.93, 0.5) = 0.5; the canvas is then 540 wide
// and the offset is (1000 - 540) / 2 = 230.
TEST_F(UiElementsTest, TheCanvasFitsAWindowLetterboxedAndMapsPointsBothWays) {
    struct Case {
        float Width, Height;
        float Scale, OffsetX, OffsetY;
    };
    const Case cases[] = {
        {540, 960, 0.5f, 0, 0},        // the default window: exact fit
        {1000, 960, 0.5f, 230, 0},     // too wide: bars left and right
        {540, 1200, 0.5f, 0, 120},     // too tall: bars top and bottom
        {2160, 3840, 2.0f, 0, 0},      // HiDPI drawable
    };
    for (const Case& c : cases) {
        const Canvas::Viewport viewport = Canvas::FitToWindow(c.Width, c.Height);
        EXPECT_FLOAT_EQ(viewport.Scale, c.Scale);
        EXPECT_FLOAT_EQ(viewport.OffsetX, c.OffsetX);
        EXPECT_FLOAT_EQ(viewport.OffsetY, c.OffsetY);
        // The window's top-left corner of the canvas is canvas (0, 1920); its centre is (540, 960).
        const Vector2 topLeft = viewport.WindowToCanvas({c.OffsetX, c.OffsetY});
        EXPECT_FLOAT_EQ(topLeft.X, 0.0f);
        EXPECT_FLOAT_EQ(topLeft.Y, 1920.0f);
        const Vector2 centre = viewport.WindowToCanvas({c.Width / 2, c.Height / 2});
        EXPECT_FLOAT_EQ(centre.X, 540.0f);
        EXPECT_FLOAT_EQ(centre.Y, 960.0f);
        // A round trip through both mappings. In the 540 x 960 window, canvas (270, 480) becomes
        // window (135, 720), since y runs down in the window and up on the canvas: (1920 - 480) *
        // 0.5 = 720.
        const Vector2 back = viewport.CanvasToWindow({270, 480});
        const Vector2 again = viewport.WindowToCanvas(back);
        EXPECT_FLOAT_EQ(again.X, 270.0f);
        EXPECT_FLOAT_EQ(again.Y, 480.0f);
    }
    const Canvas::Viewport wide = Canvas::FitToWindow(1000, 960);
    EXPECT_FALSE(wide.ContainsWindowPoint({100, 480}));  // on the left bar
    EXPECT_TRUE(wide.ContainsWindowPoint({500, 480}));
    // A window without width gets scale 0 and contains no point, not even its own corner, so
    // callers can test a point before mapping it.
    EXPECT_EQ(Canvas::FitToWindow(0, 960).Scale, 0.0f);
    EXPECT_FALSE(Canvas::FitToWindow(0, 960).ContainsWindowPoint({0, 0}));
}

}  // namespace
