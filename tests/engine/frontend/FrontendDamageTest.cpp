// A frame draws only what changed: nothing when nothing did, and where something did, the very
// pixels a whole redraw gives; the window's drawing events (an expose, a resize, lost render
// targets or device, low memory) redraw or free what they must. Events are pushed through SDL as
// the system would send them.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "engine/content/Sprite.h"
#include "engine/core/InputTarget.h"
#include "engine/core/World.h"
#include "engine/frontend/Frontend.h"
#include "engine/frontend/PixelImage.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/TextLabel.h"

namespace {

using Engine::Color;
using Engine::Frontend;
using Engine::PixelImage;
using Engine::SceneObject;

/// Empty when the pictures are the same to the byte; else how many pixels differ, and where.
std::string Difference(const PixelImage& expected, const PixelImage& actual) {
    // An empty expected picture counts as a difference, so two captures that both failed cannot
    // pass as equal. Past this check both pictures have one size and the loops may index them
    // alike.
    if (expected.Width != actual.Width || expected.Height != actual.Height || expected.Empty()) {
        return "the pictures' sizes differ, or there is none";
    }
    std::size_t differing = 0;
    // The box starts inside out, left and top at the far edge and right and bottom at -1, so the
    // first differing pixel sets all four sides. They are printed only when at least one pixel
    // differed.
    int left = expected.Width, top = expected.Height, right = -1, bottom = -1;
    for (int y = 0; y < expected.Height; ++y) {
        for (int x = 0; x < expected.Width; ++x) {
            // Rows follow one another with four bytes to a pixel: in a picture 1080 wide, x 2, y 1
            // starts at byte (1080 + 2) * 4 = 4328.
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(expected.Width) +
                                    static_cast<std::size_t>(x)) * 4;
            // All four bytes must match exactly, alpha included; there is no tolerance here.
            if (!std::equal(&expected.Rgba[at], &expected.Rgba[at] + 4, &actual.Rgba[at])) {
                ++differing;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return differing == 0 ? std::string()
                          : std::to_string(differing) + " pixels differ, within x " + std::to_string(left) + ".." +
                                std::to_string(right) + ", y " + std::to_string(top) + ".." + std::to_string(bottom);
}

std::shared_ptr<Engine::Sprite> Picture(const char* name) {
    return Engine::Sprite::FromFile(std::string(MB_CONTENT_DIR) + "/" + name);
}

/// A small scene of every kind of element: a background picture at its own size, stretched and
/// overlapping pictures, plain and turned rectangles, a mirrored and a turned picture, a dimmed
/// group, texts and a particle burst.
struct Scene {
    // Creation order is drawing order for these root objects, so the background must come first.
    // The scene holds twelve pictures and rectangles and two labels, the 14 elements that the
    // first damage test counts; adding one here changes that number and perhaps the texture counts
    // in the window tests.
    explicit Scene(Engine::World& world) : World(world) {
        Background = &Sprite("Background", "board/background.svg", 540.0f, 960.0f, 1080.0f, 1920.0f);
        // Centres lie 110 apart while the pictures are 150 wide, so neighbours overlap by 40
        // across: item 0 covers x 125 to 275 and item 1 covers 235 to 385. Even items use the leaf
        // and odd ones the gem, two files for six pictures.
        for (int i = 0; i < 6; ++i) {
            Items[i] =
                &Sprite("Item", i % 2 ? "items/gem_1.svg" : "items/leaf_2.svg", 200.0f + 110.0f * static_cast<float>(i),
                        1200.0f + 40.0f * static_cast<float>(i % 3), 150.0f, 150.0f);
        }
        RectObject = &Rect("Rect", 300.0f, 600.0f, 240.0f, 120.0f, Color{0.2f, 0.6f, 0.9f, 0.7f});
        TurnedRect = &Rect("TurnedRect", 700.0f, 600.0f, 260.0f, 90.0f, Color{0.9f, 0.3f, 0.2f, 0.8f});
        TurnedRect->SetLocalRotation(30.0f);
        Mirrored = &Sprite("Mirrored", "demo/pinwheel.svg", 250.0f, 900.0f, 180.0f, 180.0f);
        // The negative x scale mirrors the picture, while the size itself stays positive.
        Mirrored->SetLocalScale({-1.0f, 1.0f, 1.0f});
        Turned = &Sprite("Turned", "demo/star.svg", 800.0f, 900.0f, 200.0f, 160.0f);
        Turned->SetLocalRotation(-20.0f);
        // The group has no picture of its own and affects the frame only through the alpha it
        // passes on to Dimmed.
        Group = &world.CreateObject("Group");
        Dimmer = Group->AddComponent<Engine::CanvasGroup>();
        Dimmer->SetAlpha(0.6f);
        Dimmed = &Sprite("Dimmed", "items/star_3.svg", 540.0f, 1450.0f, 300.0f, 300.0f, Group);
        Label = &Text("Label", "Gold 7", 540.0f, 1700.0f);
        Wrapped = &Text("Wrapped", "A longer text that wraps over lines", 540.0f, 300.0f);
        Wrapped->GetComponent<Engine::TextLabel>()->SetWrap(true);
        SceneObject& burst = world.CreateObject("Burst");
        burst.SetWorldPosition({540.0f, 1100.0f, 0.0f});
        Particles = burst.AddComponent<Engine::ParticleEmitter>();
        Particles->SetTint(Color{1.0f, 0.9f, 0.2f, 1.0f});
        Particles->SetSize(24.0f);
    }

    SceneObject& Sprite(const std::string& name, const char* file, float x, float y, float w, float h,
                        SceneObject* parent = nullptr) {
        SceneObject& object = World.CreateObject(name, parent);
        // The world position is set after the parent is known, so x and y mean canvas coordinates
        // for a child too.
        object.SetWorldPosition({x, y, 0.0f});
        object.SetSize({w, h});
        object.AddComponent<Engine::Image>()->SetSprite(Picture(file));
        return object;
    }
    // An Image that is given a tint but no sprite draws as a plain rectangle of that colour.
    SceneObject& Rect(const std::string& name, float x, float y, float w, float h, Color tint) {
        SceneObject& object = World.CreateObject(name);
        object.SetWorldPosition({x, y, 0.0f});
        object.SetSize({w, h});
        object.AddComponent<Engine::Image>()->SetTint(tint);
        return object;
    }
    SceneObject& Text(const std::string& name, const std::string& text, float x, float y) {
        SceneObject& object = World.CreateObject(name);
        object.SetWorldPosition({x, y, 0.0f});
        object.SetSize({600.0f, 120.0f});
        auto* component = object.AddComponent<Engine::TextLabel>();
        component->SetText(text);
        component->SetFontSize(56.0f);
        component->SetColor(Color{1.0f, 1.0f, 1.0f, 1.0f});
        return object;
    }

    // The scene borrows the world and points at objects the world owns, so the world must outlive
    // it. Items[3] must not be used after the case that destroys it.
    Engine::World& World;
    SceneObject* Background;
    SceneObject* Items[6];
    SceneObject* RectObject;
    SceneObject* TurnedRect;
    SceneObject* Mirrored;
    SceneObject* Turned;
    SceneObject* Group;
    Engine::CanvasGroup* Dimmer;
    SceneObject* Dimmed;
    SceneObject* Label;
    SceneObject* Wrapped;
    Engine::ParticleEmitter* Particles;
};

// Two front ends look at one world: drawn keeps its canvas from frame to frame and repaints what
// changed, while whole is told to redraw everything before it is compared. A stale or missed area
// in drawn therefore shows up as differing pixels.
class FrontendDamage : public ::testing::Test {
protected:
    void SetUp() override {
        for (Frontend* frontend : {&drawn, &whole}) {
            const auto opened = frontend->Open();
            ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
        }
        // Live particles would change the picture on every step and spoil the checks that an
        // unchanged frame draws nothing, so the opening burst has to end first.
        world.StepFrames(240);  // the burst a shown emitter plays is over
        ASSERT_FALSE(scene.Particles->IsPlaying());
        // This first render is the one frame and the one full redraw that the statistics already
        // hold when a test begins.
        ASSERT_TRUE(drawn.Render(world));
    }

    /// The frame as the runner draws it, against a whole redraw of it.
    std::string Frame() {
        // The order matters: the step brings the change into the frame, Render lets drawn take its
        // partial path, and RedrawAll makes whole owe nothing to earlier frames. Both captures
        // then show the same state of the world.
        world.Step(1.0f / 60.0f);
        drawn.Render(world);
        whole.RedrawAll();
        return Difference(whole.Capture(world), drawn.Capture(world));
    }

    Engine::World world;
    // Members are initialised in the order they are declared, so world has to stand before the
    // scene built from it.
    Scene scene{world};
    Frontend drawn{Frontend::Options{Frontend::Mode::Offscreen}};
    Frontend whole{Frontend::Options{Frontend::Mode::Offscreen}};
};

TEST_F(FrontendDamage, AFrameWithoutChangeDrawsNothingAndOneWithAChangeDrawsOnlyAroundIt) {
    // The statistics are running totals copied by value, so later checks compare snapshots taken
    // before and after a frame.
    const Frontend::Statistics first = drawn.GetStatistics();
    EXPECT_EQ(first.FramesDrawn, 1u);
    EXPECT_EQ(first.FullRedraws, 1u);
    EXPECT_EQ(first.ElementsDrawn, 14u) << "each picture, rectangle and label once";

    EXPECT_FALSE(drawn.Render(world)) << "the canvas version is the one drawn";
    // The check above drew twice without a step; this one makes sure that a step alone, with
    // nothing moved, does not count as a change either.
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(drawn.Render(world)) << "a frame that changed nothing drawn";
    const Frontend::Statistics idle = drawn.GetStatistics();
    EXPECT_EQ(idle.FramesDrawn, first.FramesDrawn);
    EXPECT_EQ(idle.DrawCalls, first.DrawCalls);

    // Item 0 goes from x 200 to 203. Its old and new places together span x 125 to 278, where the
    // background and item 1 also lie, so about three elements are due, well below the limit of 8.
    scene.Items[0]->SetLocalPosition(scene.Items[0]->LocalPosition() + Engine::Vector3{3.0f, 0.0f, 0.0f});
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(drawn.Render(world));
    const Frontend::Statistics moved = drawn.GetStatistics();
    EXPECT_EQ(moved.FramesDrawn, 2u);
    EXPECT_EQ(moved.FullRedraws, 1u);
    EXPECT_GT(moved.ElementsDrawn, first.ElementsDrawn) << "the item and what lies beneath and over it";
    EXPECT_LT(moved.ElementsDrawn - first.ElementsDrawn, 8u) << "not the whole frame";

    // With the world unchanged, the request alone must make the next Render draw and count a
    // second full redraw.
    drawn.RedrawAll();
    EXPECT_TRUE(drawn.Render(world)) << "unchanged, but every pixel asked for";
    EXPECT_EQ(drawn.GetStatistics().FullRedraws, 2u);
}

// The cases run in order on one scene, each starting from what the one before left, so moving or
// removing a case changes what the later ones test. Cases with an empty change rely on the step
// inside Frame to move the particles.
TEST_F(FrontendDamage, EachKindOfChangeDrawsTheSamePixelsAsAWholeRedraw) {
    struct Case {
        const char* What;
        std::function<void()> Change;
    };
    Engine::TextLabel* label = scene.Label->GetComponent<Engine::TextLabel>();
    const Case cases[] = {
        {"a stretched picture moves over others",
         [&] {
             scene.Items[2]->SetLocalPosition({330.0f, 1230.0f, 0.0f});
         }},
        {"by a fraction of a pixel",
         [&] {
             // The shift is less than a pixel, from (330, 1230) to (330.4, 1230.7), so a
             // comparison of rounded positions could miss it although the blended edges change.
             scene.Items[2]->SetLocalPosition({330.4f, 1230.7f, 0.0f});
         }},
        {"it is raised above the others", [&] { scene.Items[2]->SetAsLastSibling(); }},
        {"raised and moved at once",
         [&] {
             // Order and place change within one frame, so both the spot left at (640, 1240) and
             // the new one at (420, 1260) need painting, the latter with the new order.
             scene.Items[4]->SetAsLastSibling();
             scene.Items[4]->SetLocalPosition({420.0f, 1260.0f, 0.0f});
         }},
        {"lowered under everything and moved",
         [&] {
             // As a child of the background the item draws over it but beneath the later root
             // objects. The position set next is relative to the parent: (540 - 300, 960 + 250)
             // gives (240, 1210) on the canvas.
             scene.Items[2]->SetParent(scene.Background);
             scene.Items[2]->SetLocalPosition({-300.0f, 250.0f, 0.0f});
         }},
        {"a picture tinted",
         [&] {
             scene.Items[4]->GetComponent<Engine::Image>()->SetTint({1.0f, 0.5f, 0.5f, 0.8f});
         }},
        {"another picture",
         [&] { scene.Items[4]->GetComponent<Engine::Image>()->SetSprite(Picture("items/shell_0.svg")); }},
        {"a rectangle grows",
         [&] {
             // The rectangle grows about its centre from 240 by 120 to 400 by 180, so the area to
             // paint reaches beyond the old one on all sides.
             scene.RectObject->SetSize({400.0f, 180.0f});
         }},
        {"a turned rectangle turns", [&] { scene.TurnedRect->SetLocalRotation(75.0f); }},
        {"a turned picture turns", [&] { scene.Turned->SetLocalRotation(40.0f); }},
        {"a mirrored picture moves",
         [&] {
             scene.Mirrored->SetLocalPosition({300.0f, 950.0f, 0.0f});
         }},
        {"a group's alpha", [&] { scene.Dimmer->SetAlpha(0.25f); }},
        {"a label grows", [&] { label->SetText("Gold 1234567"); }},
        {"and shrinks", [&] { label->SetText("G"); }},
        {"its colour",
         [&] {
             label->SetColor({1.0f, 0.8f, 0.1f, 1.0f});
         }},
        {"a burst starts", [&] { scene.Particles->Emit(); }},
        {"its particles move", [] {}},
        {"and move on", [] {}},
        {"an object hidden", [&] { scene.Items[5]->SetShown(false); }},
        {"and shown again", [&] { scene.Items[5]->SetShown(true); }},
        {"partly off the canvas",
         [&] {
             // At this centre a 150 wide picture spans x -115 to 35 and y 1815 to 1965, crossing
             // the left and the top edge of the 1080 by 1920 canvas, so the area to paint has to
             // be clipped.
             scene.Items[1]->SetLocalPosition({-40.0f, 1890.0f, 0.0f});
         }},
        {"wholly off it",
         [&] {
             // The new place lies entirely outside, x -475 to -325, so what remains to paint is
             // the corner the picture has left.
             scene.Items[1]->SetLocalPosition({-400.0f, 2300.0f, 0.0f});
         }},
        {"an object destroyed", [&] { scene.Items[3]->Destroy(); }},
        {"one made", [&] { scene.Sprite("New", "items/flower_4.svg", 640.0f, 1250.0f, 170.0f, 170.0f); }},
        {"two moves at once far apart",
         [&] {
             // Both moves fall into one frame, and neither changed area may be lost to the other.
             scene.RectObject->SetLocalPosition({320.0f, 620.0f, 0.0f});
             scene.Wrapped->SetLocalPosition({560.0f, 320.0f, 0.0f});
         }},
        {"the background moves",
         [&] {
             // One pixel to the right uncovers the leftmost column of the canvas, which must not
             // keep its old colours. Item 2, by now a child of the background, moves along with
             // it.
             scene.Background->SetLocalPosition({541.0f, 960.0f, 0.0f});
         }},
    };
    for (const Case& c : cases) {
        // A mismatch is recorded without stopping the loop, so the following cases still run and
        // report under their own names.
        c.Change();
        EXPECT_EQ(Frame(), "") << c.What;
    }
    // The total includes the redraw from SetUp, which leaves room for at most two more over all
    // the cases. Without this limit a front end that redrew everything each time would pass the
    // pixel checks.
    EXPECT_LT(drawn.GetStatistics().FullRedraws, 4u) << "most changes drew only their rectangles";
}

// ---- drawing events ---------------------------------------------------------------------------

class NoInput : public Engine::InputTarget {
public:
    // PumpEvents needs a target for input; these tests look at drawing alone, so the handlers do
    // nothing.
    void PointerDown(int, Engine::Vector2) override {}
    void PointerMove(int, Engine::Vector2) override {}
    void PointerUp(int, Engine::Vector2) override {}
    void PointerCancel(int) override {}
    void Back() override {}
    void Pause(bool) override {}
    void Quit() override {}
    void RunCommand(const Engine::ScriptLine&) override {}
};

// Puts an event in SDL's queue, where it has no effect until PumpEvents reads it. SDL_PushEvent
// returns 1 when the event was queued, 0 when a filter dropped it and a negative number on error.
// The assertion ends this helper but not the test that called it.
void Push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_WINDOWEVENT) {
        event.window.event = windowEvent;
        event.window.windowID = 1;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A window (SDL's dummy driver) over the scene, and an offscreen front end drawing it whole.
class WindowDrawingEvents : public ::testing::Test {
protected:
    void SetUp() override {
        Frontend::Options options;
        options.Mode = Frontend::Mode::Window;
        // Half the reference canvas each way, so the scale is 0.5 and no bars appear beside it.
        options.WindowWidth = 540;
        options.WindowHeight = 960;
        window = std::make_unique<Frontend>(options);
        const auto opened = window->Open();
        ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
        // Opening a window may queue events of its own. They are drained before the first frame
        // and again after it, and the last Render takes up any redraw they asked for, its result
        // unchecked because either answer is fine. The tests can then expect that nothing is due.
        window->PumpEvents(input);
        world.StepFrames(240);
        ASSERT_TRUE(window->Render(world));
        window->PumpEvents(input);
        window->Render(world);
    }

    Engine::World world;
    Scene scene{world};
    NoInput input;
    // Created in SetUp because its options are filled in there. As the last member it is destroyed
    // first, while the world it drew still exists.
    std::unique_ptr<Frontend> window;
};

TEST_F(WindowDrawingEvents, ExposesResizesAndResetsRedrawEveryPixelAndADeviceResetMakesTexturesAgain) {
    struct Case {
        const char* What;
        Uint32 Type;
        Uint8 windowEvent;
        bool TexturesMadeAgain;
    };
    const Case cases[] = {
        {"an exposed window", SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, false},
        {"a changed size", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, false},
        {"lost render targets", SDL_RENDER_TARGETS_RESET, 0, false},
        {"a lost device", SDL_RENDER_DEVICE_RESET, 0, true},
    };
    // One reference picture serves all the cases, since the world is not stepped or changed
    // between them.
    const PixelImage before = window->Capture(world);
    for (const Case& c : cases) {
        const Frontend::Statistics was = window->GetStatistics();
        // This also checks that the previous case, its capture included, left no redraw behind;
        // otherwise the redraw below could not be put down to the event.
        EXPECT_FALSE(window->Render(world)) << c.What << ": nothing is due before the event";
        Push(c.Type, c.windowEvent);
        window->PumpEvents(input);
        EXPECT_TRUE(window->Render(world)) << c.What;
        const Frontend::Statistics now = window->GetStatistics();
        // Exactly one more, so neither a partial repaint nor a double redraw passes.
        EXPECT_EQ(now.FullRedraws, was.FullRedraws + 1) << c.What;
        if (c.TexturesMadeAgain) {
            // One picture per file (background, two items, pinwheel, star, star_3) and the two labels.
            EXPECT_EQ(now.TextureLoads, was.TextureLoads + 6) << c.What;
            EXPECT_EQ(now.TextRenders, was.TextRenders + 2) << c.What;
        } else {
            // A full redraw alone must reuse the textures already loaded.
            EXPECT_EQ(now.TextureLoads, was.TextureLoads) << c.What;
        }
        EXPECT_EQ(Difference(before, window->Capture(world)), "") << c.What;
    }
}

TEST_F(WindowDrawingEvents, AResizedWindowIsDrawnWholeAtItsNewSize) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
    // Windows opened earlier in the same process may have used up the low ids, so the search goes
    // up to 63 and stops at the first id that names a window.
    for (Uint32 id = 1; id < 64 && !sdlWindow; ++id) {
        sdlWindow = SDL_GetWindowFromID(id);
    }
    ASSERT_NE(sdlWindow, nullptr);
    // The canvas now fits by height: 700 / 1920 is about 0.365, against 800 / 1080, about 0.74. It
    // becomes about 394 pixels wide with a bar of about 203 on either side, so x 5 is in a bar and
    // x 400 is on the canvas.
    SDL_SetWindowSize(sdlWindow, 800, 700);
    window->PumpEvents(input);
    const Frontend::Statistics was = window->GetStatistics();
    EXPECT_TRUE(window->Render(world));
    EXPECT_EQ(window->GetStatistics().FullRedraws, was.FullRedraws + 1);
    EXPECT_EQ(window->OutputWidth(), 800);
    const PixelImage image = window->Capture(world);
    ASSERT_EQ(image.Width, 800);
    ASSERT_EQ(image.Height, 700);
    // The letterbox bars are black; the canvas between them shows the background.
    const Color bar = image.At(5, 350);
    EXPECT_LT(bar.R + bar.G + bar.B, 0.02f);
    // Ten rows above the bottom edge is about y 27 on the canvas, below the other elements, so
    // this pixel shows the background alone.
    const Color middle = image.At(400, 690);
    EXPECT_GT(middle.R + middle.G + middle.B, 0.1f);
}

TEST_F(WindowDrawingEvents, LowMemoryFreesPicturesAndTextsThatComeBackWhenDrawn) {
    const PixelImage before = window->Capture(world);
    const Frontend::Statistics was = window->GetStatistics();
    Push(SDL_APP_LOWMEMORY);
    window->PumpEvents(input);
    EXPECT_FALSE(window->Render(world)) << "the canvas still shows the frame";
    EXPECT_EQ(window->GetStatistics().TextureLoads, was.TextureLoads) << "nothing is made again until drawn";

    // Without a change no frame would be drawn and nothing would be loaded again, so one item is
    // moved.
    scene.Items[0]->SetLocalPosition({260.0f, 1250.0f, 0.0f});
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(window->Render(world));
    const Frontend::Statistics now = window->GetStatistics();
    // Although one item moved, the counts expected are those of the whole scene: six picture files
    // and two labels.
    EXPECT_EQ(now.TextureLoads, was.TextureLoads + 6);
    EXPECT_EQ(now.TextRenders, was.TextRenders + 2);

    // The same picture as a front end that never dropped anything.
    Frontend::Options options;
    options.Mode = Frontend::Mode::Window;
    options.WindowWidth = 540;
    options.WindowHeight = 960;
    options.Title = "fresh";
    // It has the same mode and size as the tested window, which a comparison to the byte requires.
    // Capture draws its first frame, so no Render is needed before it.
    Frontend fresh(options);
    ASSERT_TRUE(fresh.Open());
    EXPECT_EQ(Difference(fresh.Capture(world), window->Capture(world)), "");
    // Shows that the comparison above was made on a changed picture and not on the old frame left
    // standing.
    EXPECT_NE(Difference(before, window->Capture(world)), "") << "the item moved";
}

}  // namespace
