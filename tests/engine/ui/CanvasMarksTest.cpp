// What marks the world's canvas changed (so the front end must draw the next frame) and what does
// not: every change of what is shown does, setting a value it already has does not, and neither
// does a change nobody can see (a hidden object) or one of a scene that belongs to no world.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/AnimationClip.h"
#include "engine/content/Sprite.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/AnimationPlayer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/TextLabel.h"

using Engine::SceneObject;

namespace {

constexpr float Frame = 1.0f / 60.0f;

/// A small canvas in a world: a shown panel with an image, a label, a canvas group, a particle
/// emitter that has finished its burst, an animation player, and a hidden child with an image.
class CanvasMarks : public ::testing::Test {
protected:
    CanvasMarks() {
        panel.SetSize({200.0f, 100.0f});
        image = panel.AddComponent<Engine::Image>();
        label = world.CreateObject("Label", &panel).AddComponent<Engine::TextLabel>();
        label->SetText("12");
        group = panel.AddComponent<Engine::CanvasGroup>();
        sparks = world.CreateObject("Sparks", &panel).AddComponent<Engine::ParticleEmitter>();
        player = panel.AddComponent<Engine::AnimationPlayer>();
        player->SetClip(Engine::AnimationClip::FromJson(
            Engine::Json::parse(R"({"length": 1.0, "curves": [{"path": "", "property": "rotation", "keys": [[0, 0], [1, 90]]}]})"),
            "spin.clip.json"));
        hidden = &world.CreateObject("Hidden", &panel);
        hidden->SetShown(false);
        hiddenImage = hidden->AddComponent<Engine::Image>();
        other = &world.CreateObject("Other");
        // Let the burst that showing the emitter started die out.
        world.StepFrames(60, Frame);
    }

    /// Whether `change` marked the canvas changed.
    bool Marks(const std::function<void()>& change) {
        const std::uint64_t before = world.CanvasVersion();
        change();
        return world.CanvasVersion() != before;
    }

    Engine::World world;
    SceneObject& panel = world.CreateObject("Panel");
    Engine::Image* image = nullptr;
    Engine::TextLabel* label = nullptr;
    Engine::CanvasGroup* group = nullptr;
    Engine::ParticleEmitter* sparks = nullptr;
    Engine::AnimationPlayer* player = nullptr;
    SceneObject* hidden = nullptr;
    Engine::Image* hiddenImage = nullptr;
    SceneObject* other = nullptr;
};

TEST_F(CanvasMarks, EveryChangeOfWhatIsShownMarksAndTheSameValueAgainDoesNot) {
    struct Case {
        const char* What;
        std::function<void()> Change;
        std::function<void()> Same;  // the value it already has, or nothing
    };
    const auto picture = std::make_shared<Engine::Sprite>();
    const Case cases[] = {
        {"position", [&] { panel.SetLocalPosition({5.0f, 6.0f, 0.0f}); },
         [&] { panel.SetLocalPosition(panel.LocalPosition()); }},
        {"world position", [&] { label->Owner().SetWorldPosition({300.0f, 6.0f, 0.0f}); },
         [&] { label->Owner().SetWorldPosition(label->Owner().WorldPosition()); }},
        {"rotation", [&] { panel.SetLocalRotation(30.0f); }, [&] { panel.SetLocalRotation(panel.LocalRotation()); }},
        {"scale", [&] { panel.SetLocalScale({2.0f, 2.0f, 1.0f}); }, [&] { panel.SetLocalScale(panel.LocalScale()); }},
        {"size", [&] { panel.SetSize({250.0f, 100.0f}); }, [&] { panel.SetSize(panel.Size()); }},
        {"an image's picture", [&] { image->SetSprite(picture); }, [&] { image->SetSprite(image->Sprite()); }},
        {"an image's colour", [&] { image->SetTint({1.0f, 0.0f, 0.0f, 1.0f}); }, [&] { image->SetTint(image->Tint()); }},
        {"an image's alpha", [&] { image->SetTint({1.0f, 0.0f, 0.0f, 0.5f}); }, nullptr},
        {"a label's text", [&] { label->SetText("13"); }, [&] { label->SetText(label->Text()); }},
        {"a label's size", [&] { label->SetFontSize(50.0f); }, [&] { label->SetFontSize(label->FontSize()); }},
        {"a label's colour", [&] { label->SetColor({1.0f, 1.0f, 1.0f, 1.0f}); }, [&] { label->SetColor(label->Color()); }},
        {"a label's alignment", [&] { label->SetHorizontalAlignment(Engine::HorizontalAlignment::Left); },
         [&] { label->SetHorizontalAlignment(label->HorizontalAlignment()); }},
        {"a label's wrapping", [&] { label->SetWrap(false); }, [&] { label->SetWrap(label->Wrap()); }},
        {"a canvas group's alpha", [&] { group->SetAlpha(0.5f); }, [&] { group->SetAlpha(group->Alpha()); }},
        {"hiding", [&] { panel.SetShown(false); }, [&] { panel.SetShown(false); }},
        {"showing", [&] { panel.SetShown(true); }, [&] { panel.SetShown(true); }},
        {"re-parenting", [&] { label->Owner().SetParent(other); }, [&] { label->Owner().SetParent(other); }},
        {"drawing over the siblings", [&] { panel.SetAsLastSibling(); }, [&] { panel.SetAsLastSibling(); }},
        {"keeping across loads", [&] { other->KeepAcrossLoads(); }, [&] { other->KeepAcrossLoads(); }},
        {"creating an object", [&] { world.CreateObject("New", &panel); }, nullptr},
        {"adding an image", [&] { world.CreateObject("Dot").AddComponent<Engine::Image>(); }, nullptr},
        {"disabling an image", [&] { image->SetEnabled(false); }, [&] { image->SetEnabled(false); }},
        {"enabling it again", [&] { image->SetEnabled(true); }, [&] { image->SetEnabled(true); }},
        {"destroying an object (at the end of the frame)",
         [&] {
             world.CreateObject("Gone", &panel).Destroy();
             world.Step(Frame);
         },
         nullptr},
        {"a scene taken into the world",
         [&] {
             auto scene = std::make_unique<Engine::Scene>("Extra");
             scene->CreateObject("Thing");
             world.AdoptScene(std::move(scene), Engine::LoadSceneMode::Additive);
         },
         nullptr},
        {"destroying an image", [&] {
             image->Destroy();
             world.Step(Frame);
         }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_TRUE(Marks(c.Change));
        if (c.Same) {
            EXPECT_FALSE(Marks(c.Same));
        }
    }
}

TEST_F(CanvasMarks, AStillFrameMarksNothingWhilePlayingThingsMarkEveryFrame) {
    EXPECT_FALSE(Marks([&] { world.Step(Frame); })) << "a still frame";

    // A playing animation marks each frame it changes a pose; stopped, nothing.
    player->Play();
    EXPECT_TRUE(Marks([&] { world.Step(Frame); }));
    EXPECT_TRUE(Marks([&] { world.Step(Frame); }));
    player->Stop();
    EXPECT_FALSE(Marks([&] { world.Step(Frame); }));

    // A burst marks while a particle lives, and the frame it is gone; then nothing.
    sparks->Emit();
    EXPECT_TRUE(Marks([&] { world.Step(Frame); }));
    int frames = 0;
    while (sparks->IsPlaying() && frames++ < 600) {
        EXPECT_TRUE(Marks([&] { world.Step(Frame); }));
    }
    EXPECT_FALSE(sparks->IsPlaying());
    EXPECT_FALSE(Marks([&] { world.Step(Frame); }));
}

TEST_F(CanvasMarks, ChangesNobodyCanSeeMarkNothing) {
    EXPECT_FALSE(Marks([&] { hidden->SetLocalPosition({40.0f, 0.0f, 0.0f}); }));
    EXPECT_FALSE(Marks([&] { hiddenImage->SetTint({0.0f, 1.0f, 0.0f, 1.0f}); }));
    EXPECT_FALSE(Marks([&] { world.CreateObject("UnderHidden", hidden); }));
    EXPECT_FALSE(Marks([&] { hidden->AddComponent<Engine::TextLabel>()->SetText("unseen"); }));
    // The parent hidden: its own child's flag changes nothing that is drawn.
    SceneObject& child = world.CreateObject("Child", hidden);
    EXPECT_FALSE(Marks([&] { child.SetShown(false); }));
    // Showing the hidden object shows what changed meanwhile.
    EXPECT_TRUE(Marks([&] { hidden->SetShown(true); }));
}

TEST(CanvasMarksWithoutAWorld, ObjectsOfADetachedSceneChangeAsEverWithNothingToMark) {
    Engine::Scene scene("Authoring");
    SceneObject& object = scene.CreateObject("Panel");
    object.SetLocalPosition({1.0f, 2.0f, 3.0f});
    object.SetSize({10.0f, 20.0f});
    auto* image = object.AddComponent<Engine::Image>();
    image->SetTint({0.5f, 0.5f, 0.5f, 1.0f});
    auto* label = scene.CreateObject("Label", &object).AddComponent<Engine::TextLabel>();
    label->SetText("hi");
    object.SetShown(false);
    scene.CreateObject("Other").SetAsLastSibling();
    EXPECT_EQ(object.LocalPosition(), (Engine::Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(image->Tint(), (Engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(label->Text(), "hi");
    EXPECT_FALSE(object.IsShown());
    object.DestroyImmediate();
    EXPECT_EQ(scene.RootCount(), 1u);
}

}  // namespace
