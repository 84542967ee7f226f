/*
 * Builds small scenes, draws them through a front end and checks the pixels or the counters that
 * come out. In the offscreen tests the path mostly runs from the world through a step and a PNG
 * file back into a PixelImage, so saving and loading are exercised along with drawing. Expected
 * colours are worked out by hand from position, drawing order, alpha and transform, while the
 * tests of reuse read the front end's running totals instead. The last test opens a window of
 * another shape and checks how the canvas is fitted into it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/TestSupport.h"
#include "engine/content/Sprite.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/frontend/Frontend.h"
#include "engine/frontend/PixelImage.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/TextLabel.h"

namespace {

using Engine::Color;
using Engine::PixelImage;

// Pure channels make a blend easy to read: the share of red and of blue in a pixel is the share of
// each layer.
constexpr Color Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color Blue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color Green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color Black{0.0f, 0.0f, 0.0f, 1.0f};

// An offscreen front end over a fresh world; frames are saved as screenshots and read back, as
// a tester would look at them.
class OffscreenRender : public ::testing::Test {
protected:
    void SetUp() override {
        const auto opened = frontend.Open();
        ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
    }

    // The point (x, y) is the centre of the rectangle in canvas coordinates, also under a parent,
    // because the world position is set after the object is attached. Without a sprite the Image
    // is a flat area of the tint.
    Engine::SceneObject& Rect(const std::string& name, float x, float y, float w, float h, Color tint,
                              Engine::SceneObject* parent = nullptr) {
        Engine::SceneObject& object = world.CreateObject(name, parent);
        object.SetWorldPosition({x, y, 0.0f});
        object.SetSize({w, h});
        object.AddComponent<Engine::Image>()->SetTint(tint);
        return object;
    }

    // Covers the canvas exactly, from 540 - 540 to 540 + 540 across and 960 - 960 to 960 + 960 up.
    // It has to be created before the other objects, since later siblings draw over it.
    Engine::SceneObject& Background(Color tint) { return Rect("Background", 540.0f, 960.0f, 1080.0f, 1920.0f, tint); }

    // Steps the world once, then saves and reloads the frame; a second call writes to the same
    // file name. A failure is recorded and an empty picture returned, because GoogleTest's ASSERT
    // macros cannot be used in a function that returns a value.
    PixelImage Screenshot() {
        world.Step(1.0f / 60.0f);
        const auto file = dir.Path() / "shot.png";
        const auto saved = frontend.SaveScreenshot(world, file);
        EXPECT_TRUE(saved) << TestSupport::ErrorText(saved);
        auto loaded = PixelImage::Load(file);
        EXPECT_TRUE(loaded) << TestSupport::ErrorText(loaded);
        return loaded ? std::move(loaded).Value() : PixelImage{};
    }

    // The screenshot pixel under a canvas point (canvas y goes up, picture rows go down).
    static Color At(const PixelImage& image, float canvasX, float canvasY) {
        // Canvas (100, 100) is column 100, row 1820. Fractions are cut off, and canvasY must be
        // above 0, as 0 would give row 1920, one past the last.
        return image.At(static_cast<int>(canvasX), static_cast<int>(1920.0f - canvasY));
    }

    static void ExpectColor(Color actual, Color expected, const std::string& where) {
        // Three steps of an 8-bit channel, about 0.012. Half intensity is 127.5 of 255 and cannot
        // be stored exactly, so blended colours need some room. Alpha is not compared.
        const float tolerance = 3.0f / 255.0f;
        EXPECT_NEAR(actual.R, expected.R, tolerance) << where;
        EXPECT_NEAR(actual.G, expected.G, tolerance) << where;
        EXPECT_NEAR(actual.B, expected.B, tolerance) << where;
    }

    TestSupport::TempDir dir;
    Engine::World world;
    Engine::Frontend frontend{Engine::Frontend::Options{Engine::Frontend::Mode::Offscreen}};
};

TEST_F(OffscreenRender, TheScreenshotIsTheWholeReferenceCanvas) {
    Background(Red);
    const PixelImage image = Screenshot();
    EXPECT_EQ(image.Width, 1080);
    EXPECT_EQ(image.Height, 1920);
    // Opposite corners together show that the picture is filled to both its edges and not shifted
    // or cut.
    ExpectColor(image.At(0, 0), Red, "top-left corner");
    ExpectColor(image.At(1079, 1919), Red, "bottom-right corner");
}

TEST_F(OffscreenRender, CanvasPositionsHaveTheirOriginBottomLeftAndYUp) {
    Background(Black);
    Rect("NearBottomLeft", 100.0f, 100.0f, 40.0f, 40.0f, Green);
    const PixelImage image = Screenshot();
    // The pixel is addressed directly and not through At, so that the flip of y is itself under
    // test: 1920 - 100 = 1820. The mirrored point below must stay black.
    ExpectColor(image.At(100, 1820), Green, "canvas (100, 100)");
    ExpectColor(image.At(100, 100), Black, "canvas (100, 1820)");
}

// Blue lies over red, so with a total alpha a the pixel is 1 - a red and a blue. Group alphas and
// the tint's alpha multiply: 0.5 * 0.5 = 0.25 gives red 0.75 and blue 0.25, whichever two of them
// are combined.
TEST_F(OffscreenRender, HalfAlphaBlendsWithWhatLiesBeneath) {
    struct Case {
        const char* Name;
        float GroupAlpha;
        float ParentGroupAlpha;  // 1: no parent group
        float TintAlpha;
        Color Expected;
    };
    const Case cases[] = {
        {"canvas group at 0.5", 0.5f, 1.0f, 1.0f, {0.5f, 0.0f, 0.5f, 1.0f}},
        {"tint alpha 0.5", 1.0f, 1.0f, 0.5f, {0.5f, 0.0f, 0.5f, 1.0f}},
        {"nested groups multiply", 0.5f, 0.5f, 1.0f, {0.75f, 0.0f, 0.25f, 1.0f}},
        {"group and tint multiply", 0.5f, 1.0f, 0.5f, {0.75f, 0.0f, 0.25f, 1.0f}},
    };
    Background(Red);
    float x = 150.0f;
    for (const Case& c : cases) {
        // Each case gets a holder, even without a parent group, so that the cases differ in their
        // alphas and not in the shape of the tree.
        Engine::SceneObject& holder = world.CreateObject(std::string(c.Name) + " holder");
        if (c.ParentGroupAlpha < 1.0f) {
            holder.AddComponent<Engine::CanvasGroup>()->SetAlpha(c.ParentGroupAlpha);
        }
        Engine::SceneObject& over =
            Rect(c.Name, x, 500.0f, 200.0f, 200.0f, Color{0.0f, 0.0f, 1.0f, c.TintAlpha}, &holder);
        if (c.GroupAlpha < 1.0f) {
            over.AddComponent<Engine::CanvasGroup>()->SetAlpha(c.GroupAlpha);
        }
        // Centres fall at 150, 400, 650 and 900. With a width of 200 that leaves gaps of 50, so no
        // case blends with its neighbour, and the last ends at 1000, still on the canvas.
        x += 250.0f;
    }
    const PixelImage image = Screenshot();
    // The second walk must start at the same place and take the same steps as the first to meet
    // the same squares.
    x = 150.0f;
    for (const Case& c : cases) {
        ExpectColor(At(image, x, 500.0f), c.Expected, c.Name);
        x += 250.0f;
    }
}

TEST_F(OffscreenRender, HiddenObjectsAndEverythingBelowThemAreNotDrawn) {
    Background(Red);
    Engine::SceneObject& hidden = Rect("Hidden", 300.0f, 1000.0f, 200.0f, 200.0f, Green);
    hidden.SetShown(false);
    // The parent draws nothing itself, so the red expected at its child's place can come only from
    // the hiding being passed down.
    Engine::SceneObject& parent = world.CreateObject("HiddenParent");
    Rect("ChildOfHidden", 800.0f, 1000.0f, 200.0f, 200.0f, Blue, &parent);
    parent.SetShown(false);
    // A shown object in the same frame proves that objects are drawn over the background at all;
    // without it, a front end that skipped them all would pass.
    Rect("Shown", 540.0f, 1500.0f, 100.0f, 100.0f, Green);

    const PixelImage image = Screenshot();
    ExpectColor(At(image, 300.0f, 1000.0f), Red, "hidden object");
    ExpectColor(At(image, 800.0f, 1000.0f), Red, "child of a hidden object");
    ExpectColor(At(image, 540.0f, 1500.0f), Green, "shown object");
}

TEST_F(OffscreenRender, LaterSiblingsAndChildrenDrawOverEarlierOnes) {
    Background(Black);
    Engine::SceneObject& first = Rect("First", 540.0f, 960.0f, 300.0f, 300.0f, Red);
    Rect("Second", 540.0f, 960.0f, 200.0f, 200.0f, Green);
    // Created last, yet expected beneath Second: drawing goes through the tree, an object followed
    // by its children and then by its next sibling, not by time of creation.
    Rect("ChildOfFirst", 540.0f, 960.0f, 100.0f, 100.0f, Blue, &first);
    const PixelImage image = Screenshot();
    ExpectColor(At(image, 540.0f, 960.0f), Green, "the later root is over the earlier root's child");
    // First reaches 150 from the centre and Second 100, so at 120 only First is there.
    ExpectColor(At(image, 540.0f + 120.0f, 960.0f), Red, "the earlier root where nothing covers it");
    // The order is now Second, First, ChildOfFirst. At 75 from the centre the child, which reaches
    // 50, is out of the way, and First must cover Second.
    first.SetAsLastSibling();
    const PixelImage reordered = Screenshot();
    ExpectColor(At(reordered, 540.0f, 960.0f), Blue, "a child is over its parent");
    ExpectColor(At(reordered, 540.0f + 75.0f, 960.0f), Red, "the parent, now last, is over the other root");
}

TEST_F(OffscreenRender, RotationTurnsCounterClockwise) {
    Background(Black);
    Engine::SceneObject& bar = Rect("Bar", 540.0f, 960.0f, 400.0f, 40.0f, Green);
    // The point (+100, +100) is about 141 along the turned bar, within its half length of 200. The
    // point (+100, -100) is as far away across it, beyond its half width of 20. A clockwise turn
    // would swap the two colours.
    bar.SetLocalRotation(45.0f);
    const PixelImage image = Screenshot();
    ExpectColor(At(image, 540.0f + 100.0f, 960.0f + 100.0f), Green, "upper right: on the turned bar");
    ExpectColor(At(image, 540.0f + 100.0f, 960.0f - 100.0f), Black, "lower right: off the bar");
}

TEST_F(OffscreenRender, ChildrenOfTurnedAndScaledParentsDrawWhereTheirWorldTransformPutsThem) {
    Background(Black);
    // Plain objects carry the turns and scales; only the innermost draws.
    Engine::SceneObject& outer = world.CreateObject("Outer");
    outer.SetLocalPosition({400.0f, 900.0f, 0.0f});
    // Quarter turns keep the uneven scales from skewing the child, so it stays an upright
    // rectangle and its centre is easy to work out by hand.
    outer.SetLocalRotation(90.0f);
    outer.SetLocalScale({2.0f, 1.0f, 1.0f});
    Engine::SceneObject& middle = world.CreateObject("Middle", &outer);
    middle.SetLocalPosition({100.0f, 0.0f, 0.0f});
    middle.SetLocalRotation(-90.0f);
    middle.SetLocalScale({1.0f, 3.0f, 1.0f});
    Engine::SceneObject& inner = world.CreateObject("Inner", &middle);
    inner.SetLocalPosition({0.0f, 50.0f, 0.0f});
    inner.SetSize({20.0f, 20.0f});
    inner.AddComponent<Engine::Image>()->SetTint(Red);
    // The position is checked before any pixel, so a wrong transform in the world is told apart
    // from wrong drawing of a right one.
    const Engine::Vector3 at = inner.WorldPosition();
    // Middle scales (0, 50) to (0, 150) and turns it to (150, 0), lands at (250, 0) in outer's
    // space; outer scales that to (500, 0) and turns it up to (0, 500) from (400, 900).
    ASSERT_NEAR(at.X, 400.0f, 0.01f);
    ASSERT_NEAR(at.Y, 1400.0f, 0.01f);
    const PixelImage image = Screenshot();
    ExpectColor(At(image, at.X, at.Y), Red, "the child's world position");
    // The point (500, 950) is the plain sum of the three local positions, 400 + 100 + 0 and 900 +
    // 0 + 50, where the child would land if turns and scales were ignored.
    ExpectColor(At(image, 400.0f + 100.0f, 900.0f + 50.0f), Black, "where it would be without the turns");
}

TEST_F(OffscreenRender, ATextLabelDrawsItsTextInsideItsRect) {
    Background(Black);
    Engine::SceneObject& object = world.CreateObject("Label");
    object.SetWorldPosition({540.0f, 1500.0f, 0.0f});
    object.SetSize({800.0f, 200.0f});
    auto* label = object.AddComponent<Engine::TextLabel>();
    label->SetText("Hello, merge");
    label->SetFontSize(80.0f);
    label->SetColor(Color{1.0f, 1.0f, 1.0f, 1.0f});

    const PixelImage image = Screenshot();
    int inside = 0;
    int outside = 0;
    // Every second pixel each way is looked at, a quarter of the picture, which is enough to find
    // text and keeps the loop short.
    for (int y = 0; y < image.Height; y += 2) {
        for (int x = 0; x < image.Width; x += 2) {
            const Color c = image.At(x, y);
            // More than half of the full sum of 3 counts as text, so faint edge pixels are left
            // out on both sides of the rect.
            if (c.R + c.G + c.B > 1.5f) {
                // The rect spans x 540 - 400 to 540 + 400 and canvas y 1400 to 1600, which the
                // flip turns into rows 320 to 520.
                const bool inRect = x >= 140 && x < 940 && y >= 320 && y < 520;
                (inRect ? inside : outside)++;
            }
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(OffscreenRender, SpritesDrawTheirPictureTintedAndAMissingPictureDrawsNothingWithOneError) {
    Background(Black);
    TestSupport::LogCapture log;
    // A white star, tinted green.
    auto star = Engine::Sprite::FromFile(std::string(MB_CONTENT_DIR) + "/demo/spark.svg");
    // The tint multiplies the picture, so a white star under a green tint comes out green.
    Engine::SceneObject& object = Rect("Star", 300.0f, 960.0f, 200.0f, 200.0f, Green);
    object.GetComponent<Engine::Image>()->SetSprite(star);

    const auto copy = dir.Path() / "gone.svg";
    // The sprite is made while its file still exists, and the file is removed before a frame is
    // drawn. The failure thus meets the front end while drawing.
    std::filesystem::copy_file(std::string(MB_CONTENT_DIR) + "/demo/spark.svg", copy);
    auto gone = Engine::Sprite::FromFile(copy.string());
    std::filesystem::remove(copy);
    Engine::SceneObject& missing = Rect("Missing", 800.0f, 960.0f, 200.0f, 200.0f, Green);
    missing.GetComponent<Engine::Image>()->SetSprite(gone);

    const PixelImage image = Screenshot();
    ExpectColor(At(image, 300.0f, 960.0f), Green, "the middle of the tinted star");
    ExpectColor(At(image, 800.0f, 960.0f), Black, "the sprite whose file is gone");
    // A second frame gives the error another chance to be logged; the count below must still be
    // one.
    Screenshot();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "gone.svg"), 1u) << log.All();
}

TEST_F(OffscreenRender, AMissingFontIsReportedOnceAndLabelsDrawNothing) {
    TestSupport::LogCapture log;
    // The font file is a static setting, not one of a single front end. The fixture's front end
    // was opened in SetUp, before this, so the test makes another one after the setting.
    Engine::Frontend::SetFontFile((dir.Path() / "no-such-font.ttf").string());
    Engine::Frontend other{Engine::Frontend::Options{Engine::Frontend::Mode::Offscreen}};
    const auto opened = other.Open();
    // A missing font must not keep the front end from opening; it costs the labels and nothing
    // else.
    ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
    Background(Black);
    Engine::SceneObject& object = world.CreateObject("Label");
    object.SetWorldPosition({540.0f, 960.0f, 0.0f});
    object.SetSize({800.0f, 200.0f});
    auto* label = object.AddComponent<Engine::TextLabel>();
    label->SetText("Invisible");
    label->SetColor(Color{1.0f, 1.0f, 1.0f, 1.0f});
    world.Step(1.0f / 60.0f);
    const PixelImage first = other.Capture(world);
    // New text makes the label due for rendering again, so the missing font is met a second time.
    // It must be neither logged again nor drawn.
    label->SetText("Still invisible");
    const PixelImage second = other.Capture(world);
    Engine::Frontend::SetFontFile("");

    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no-such-font.ttf"), 1u) << log.All();
    for (const PixelImage* image : {&first, &second}) {
        ExpectColor(image->At(540, 960), Black, "where the text would be");
    }
}

TEST_F(OffscreenRender, ParticlesOfABurstAreDrawn) {
    Background(Black);
    Engine::SceneObject& object = world.CreateObject("Burst");
    object.SetWorldPosition({540.0f, 960.0f, 0.0f});
    auto* emitter = object.AddComponent<Engine::ParticleEmitter>();
    emitter->SetTint(Green);
    emitter->SetSize(40.0f);
    // Without fading the particles keep their full green, which the threshold of 0.9 below depends
    // on.
    emitter->SetFade(false);
    emitter->Emit();
    ASSERT_TRUE(emitter->IsPlaying());

    const PixelImage image = Screenshot();
    int green = 0;
    // A square of 200 by 200 around the emitter. Its centre needs no flip, as 1920 - 960 is 960
    // again.
    for (int y = 860; y < 1060; ++y) {
        for (int x = 440; x < 640; ++x) {
            if (image.At(x, y).G > 0.9f) {
                ++green;
            }
        }
    }
    EXPECT_GT(green, 100);
}

TEST_F(OffscreenRender, ATextLabelIsRenderedAgainOnlyWhenItsTextOrStyleChanges) {
    Engine::SceneObject& object = world.CreateObject("Label");
    object.SetSize({600.0f, 100.0f});
    auto* label = object.AddComponent<Engine::TextLabel>();
    label->SetText("Gold 10");
    // Returns the total since the front end was opened, not the renders of this call. An expected
    // number equal to the one before therefore means that the label's texture was reused.
    auto renders = [&] {
        world.Step(1.0f / 60.0f);
        frontend.Render(world);
        return frontend.GetStatistics().TextRenders;
    };
    EXPECT_EQ(renders(), 1u);
    EXPECT_EQ(renders(), 1u);
    label->SetText("Gold 10");
    EXPECT_EQ(renders(), 1u) << "the same text again";
    object.SetLocalPosition({300.0f, 300.0f, 0.0f});
    EXPECT_EQ(renders(), 1u) << "moving is not a change of the text";
    label->SetText("Gold 11");
    EXPECT_EQ(renders(), 2u);
    label->SetFontSize(48.0f);
    EXPECT_EQ(renders(), 3u);
    // The text and font size are as before, but the width goes from 600 to 300. The lines depend
    // on it, so the rect's size must be part of what decides on a new render.
    object.SetSize({300.0f, 100.0f});
    EXPECT_EQ(renders(), 4u) << "a narrower rect wraps differently";
}

TEST_F(OffscreenRender, SpritesOfOneFileShareOneTexture) {
    const std::string file = std::string(MB_CONTENT_DIR) + "/demo/star.svg";
    for (int i = 0; i < 3; ++i) {
        Engine::SceneObject& object = Rect("Star", 200.0f + 300.0f * static_cast<float>(i), 960.0f, 100.0f, 100.0f, Green);
        // Each object gets its sprite from its own FromFile call, so the sharing has to go by file
        // and not by the object that asked for it.
        object.GetComponent<Engine::Image>()->SetSprite(Engine::Sprite::FromFile(file));
    }
    world.Step(1.0f / 60.0f);
    frontend.Render(world);
    frontend.Render(world);
    EXPECT_EQ(frontend.GetStatistics().TextureLoads, 1u);
}

TEST(WindowRender, TheCanvasIsScaledToFitTheWindowWithBlackBarsBeside) {
    // SDL's dummy video driver, asked for by name, gives a window without a display.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine::World world;
    Engine::SceneObject& background = world.CreateObject("Background");
    background.SetWorldPosition({540.0f, 960.0f, 0.0f});
    background.SetSize({1080.0f, 1920.0f});
    background.AddComponent<Engine::Image>()->SetTint(Red);
    Engine::SceneObject& corner = world.CreateObject("Corner");
    corner.SetWorldPosition({20.0f, 20.0f, 0.0f});
    corner.SetSize({40.0f, 40.0f});
    corner.AddComponent<Engine::Image>()->SetTint(Green);
    world.Step(1.0f / 60.0f);

    Engine::Frontend::Options options;
    options.Mode = Engine::Frontend::Mode::Window;
    options.WindowWidth = 800;
    options.WindowHeight = 700;
    Engine::Frontend frontend(options);
    const auto opened = frontend.Open();
    ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
    const PixelImage image = frontend.Capture(world);
    ASSERT_EQ(image.Width, 800);
    ASSERT_EQ(image.Height, 700);
    const Engine::Canvas::Viewport viewport = frontend.Viewport();
    // The smaller ratio wins: 700 / 1920 is about 0.365 and 800 / 1080 about 0.74. With the larger
    // one the canvas would overrun the window's height.
    EXPECT_NEAR(viewport.Scale, 700.0f / 1920.0f, 1e-4f);
    const float left = viewport.OffsetX;
    // The space left over is shared equally: 1080 * 0.3646 is 393.75, so each bar is (800 -
    // 393.75) / 2, about 203 wide. The samples below are taken in the middle of the bars, at x 101
    // and 698.
    EXPECT_NEAR(left, (800.0f - 1080.0f * viewport.Scale) * 0.5f, 0.01f);
    auto color = [&](float x, float y) { return image.At(static_cast<int>(x), static_cast<int>(y)); };
    const Color bar = color(left * 0.5f, 350.0f);
    EXPECT_LT(bar.R + bar.G + bar.B, 0.02f) << "left bar";
    const Color rightBar = color(800.0f - left * 0.5f, 350.0f);
    EXPECT_LT(rightBar.R + rightBar.G + rightBar.B, 0.02f) << "right bar";
    EXPECT_GT(color(400.0f, 350.0f).R, 0.95f) << "the canvas";
    // Scaled by 0.3646, the point (20, 20) lies about 7 pixels in from the canvas's left and
    // bottom edges, near (210, 692) in the window. The green square is about 15 pixels wide there,
    // so a small rounding still hits it.
    const Engine::Vector2 cornerOnWindow = viewport.CanvasToWindow({20.0f, 20.0f});
    EXPECT_GT(color(cornerOnWindow.X, cornerOnWindow.Y).G, 0.95f) << "the canvas's bottom-left corner";
}

}  // namespace
