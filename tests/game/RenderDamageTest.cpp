// The game scene drawn frame by frame as the runner draws it (only what changed since the last
// frame) gives, after every frame, the very picture a whole redraw of that frame gives: a drag over
// other items ending in a merge, a chest opening, the mission board, the shop switch, a HUD number
// growing, and a resized window.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "GameSceneFixture.h"
#include "common/TestSupport.h"
#include "engine/frontend/Frontend.h"
#include "engine/frontend/PixelImage.h"
#include "shop/SceneSwitcher.h"

namespace {

using Engine::Frontend;
using Engine::PixelImage;
using GameSceneTests::GameScene;

/// Empty when the pictures are the same to the byte; else how many pixels differ, and where.
std::string Difference(const PixelImage& expected, const PixelImage& actual) {
    // Sizes are compared first because the loop below indexes both buffers by the expected
    // picture's width and height.
    if (expected.Width != actual.Width || expected.Height != actual.Height) {
        return "sizes " + std::to_string(expected.Width) + "x" + std::to_string(expected.Height) + " and " +
               std::to_string(actual.Width) + "x" + std::to_string(actual.Height);
    }
    // Two empty pictures have equal sizes and would pass the loop with nothing compared, so an
    // empty capture is reported as a difference.
    if (expected.Empty()) {
        return "no picture";
    }
    std::size_t differing = 0;
    // The box starts inside out, so the first differing pixel sets all four edges. Pixels (3, 5)
    // and (7, 2) give x 3..7, y 2..5.
    int left = expected.Width, top = expected.Height, right = -1, bottom = -1;
    for (int y = 0; y < expected.Height; ++y) {
        for (int x = 0; x < expected.Width; ++x) {
            // Four bytes a pixel, rows packed without padding: at width 540, pixel (2, 1) starts
            // at byte (540 + 2) * 4 = 2168.
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(expected.Width) +
                                    static_cast<std::size_t>(x)) * 4;
            if (!std::equal(&expected.Rgba[at], &expected.Rgba[at] + 4, &actual.Rgba[at])) {
                ++differing;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (differing == 0) {
        return "";
    }
    return std::to_string(differing) + " pixels differ, within x " + std::to_string(left) + ".." +
           std::to_string(right) + ", y " + std::to_string(top) + ".." + std::to_string(bottom);
}

// Two front ends over one game: `drawn` renders every frame as the runner does, `whole` draws
// every pixel of the frame each time it is asked.
class RenderDamage : public ::testing::Test {
protected:
    // Opens both front ends with the same options except the title, which tells their windows
    // apart. A failed assertion returns from here only, but as SetUp makes the call, gtest then
    // skips the test body.
    void Open(Frontend::Options options) {
        drawn = std::make_unique<Frontend>(options);
        options.Title += " (whole)";
        whole = std::make_unique<Frontend>(options);
        for (Frontend* frontend : {drawn.get(), whole.get()}) {
            const auto opened = frontend->Open();
            ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
        }
        // The first picture is drawn here, so a test's first Frame already has a previous frame to
        // build on.
        drawn->Render(*game.World);
    }
    void SetUp() override { Open(Frontend::Options{Frontend::Mode::Offscreen}); }

    /// One frame as the runner makes it, then its picture against the whole redraw.
    void Frame(const std::string& what) {
        // The game advances once, then both front ends show that same state. Advancing it again
        // between the two captures would compare different moments.
        game.Frame();
        drawn->Render(*game.World);
        ++frames;
        // RedrawAll is repeated for each picture, so the expected one owes nothing to what was
        // drawn before it.
        const PixelImage expected = [&] {
            whole->RedrawAll();
            return whole->Capture(*game.World);
        }();
        const std::string difference = Difference(expected, drawn->Capture(*game.World));
        // A mismatch does not stop the test, and the number counts frames since the test began,
        // not since the named step: after Frames("a", 3), the next Frame reports 4.
        EXPECT_EQ(difference, "") << what << ", frame " << frames;
    }
    void Frames(const std::string& what, int count) {
        for (int i = 0; i < count; ++i) {
            Frame(what);
        }
    }
    // Press and release fall in separate frames, so a tap compares two pictures.
    void Tap(Engine::Vector2 at, const std::string& what) {
        game.Events->PointerDown(0, at);
        Frame(what);
        game.Events->PointerUp(0, at);
        Frame(what);
    }
    // Compares steps + 2 pictures: the press, each move and the release. With 6 steps from X 100
    // to X 400 the pointer visits 150, 200 and so on to 400; the last t is 1, so the release
    // happens where the last move ended.
    void Drag(Engine::Vector2 from, Engine::Vector2 to, int steps, const std::string& what) {
        game.Events->PointerDown(0, from);
        Frame(what);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            game.Events->PointerMove(0, {from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t});
            Frame(what);
        }
        game.Events->PointerUp(0, to);
        Frame(what);
    }

    // Declared before the front ends, so it is destroyed after them.
    GameScene game;
    std::unique_ptr<Frontend> drawn;
    std::unique_ptr<Frontend> whole;
    int frames = 0;
};

TEST_F(RenderDamage, ADragOverOtherItemsEndingInAMergeDrawsOnlyAroundWhatMoves) {
    const auto tiles = game.FreeTiles(12);
    const char* types[] = {"leaf", "gem", "flower", "star"};
    // Fills the tiles between the first and the last. With 12 tiles, i runs from 1 to 10 and no
    // type and level pair repeats (i = 5 gives a gem of level 2), so no two of these items are
    // alike.
    for (std::size_t i = 1; i + 1 < tiles.size(); ++i) {
        game.Spawn(types[i % 4], static_cast<int>(i % 3), tiles[i]);
    }
    game.Spawn("shell", 1, tiles.front());
    game.Spawn("shell", 1, tiles.back());
    Frames("the board filled", 3);

    game.Events->PointerDown(0, game.PointOf(tiles.front()));
    Frame("the press");
    // Read after the press has been drawn, so the differences below cover the moves alone.
    const auto before = drawn->GetStatistics();
    const Engine::Vector2 from = game.PointOf(tiles.front());
    const Engine::Vector2 to = game.PointOf(tiles.back());
    // The steps are written out because the statistics must be read between the last move and the
    // release, which Drag runs straight through.
    for (int i = 1; i <= 24; ++i) {
        const float t = static_cast<float>(i) / 24.0f;
        game.Events->PointerMove(0, {from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t});
        Frame("the drag");
    }
    const auto dragged = drawn->GetStatistics();
    EXPECT_EQ(dragged.FullRedraws, before.FullRedraws) << "no drag frame is drawn whole";
    // One drawn frame for each of the 24 moves, although Frame both renders and captures from this
    // front end.
    EXPECT_EQ(dragged.FramesDrawn - before.FramesDrawn, 24u) << "every step moves the item";

    game.Events->PointerUp(0, to);
    Frame("the drop");
    Frames("the merge and its particles", 40);
    MergeItem* merged = game.ItemAt(tiles.back());
    // Stops the test before a missing item is dereferenced. Two shells of level 1 must have become
    // one of level 2.
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->Level(), 2);
}

TEST_F(RenderDamage, AChestOpeningAndItsSpawnsDrawTheSameAsWholeFrames) {
    Tap(GameScene::PointOf(game.ChestAt(0).Owner()), "the chest opening");
    Frames("the chest open", 30);
    // The same chest is tapped again: the first tap opened it, this one makes an item.
    Tap(GameScene::PointOf(game.ChestAt(0).Owner()), "a spawn from the chest");
    Frames("the spawned item flying", 30);
}

TEST_F(RenderDamage, TheMissionBoardAndTheShopDrawTheSameAsWholeFrames) {
    Tap(GameScene::PointOf(*game.ButtonFor(*game.MissionBoard, "Open")), "the mission board opening");
    Frames("the mission board", 20);
    Tap(GameScene::PointOf(*game.ButtonFor(*game.MissionBoard, "Close")), "the mission board closing");
    Frames("the mission board closed", 10);

    const SceneSwitcher* switcher = game.World->ActiveScene().Root(0).GetComponentInChildren<SceneSwitcher>(true);
    ASSERT_NE(switcher, nullptr);
    Tap(GameScene::PointOf(*game.ButtonFor(*switcher, "SwitchToShop")), "the switch to the shop");
    Frames("the shop sliding in", 40);
    Tap(GameScene::PointOf(*game.ButtonFor(*switcher, "SwitchToBoard")), "the switch back to the board");
    Frames("the board sliding in", 40);
}

TEST_F(RenderDamage, AHudNumberThatGrowsWiderDrawsTheSameAsWholeFrames) {
    const auto before = drawn->GetStatistics();
    game.Resources->IncrementResource(PlayerResourceType::Gold, 987654);
    Frames("the gold counting up", 40);
    // More than 30 text renders in 40 frames show that the number climbs step by step; a jump
    // straight to the total would not need them.
    EXPECT_GT(drawn->GetStatistics().TextRenders, before.TextRenders + 30);
    EXPECT_EQ(game.HudText(PlayerResourceType::Gold).size(), 6u) << "from one digit to six";
    // Then back down: the label narrows again.
    game.Resources->SetResource(PlayerResourceType::Gold, 3);
    // As the number shrinks, the pixels it no longer covers must be repainted with what lies
    // behind them.
    Frames("the gold counting down", 40);
}

// A window (SDL's dummy driver) resized between frames: each size starts from a whole frame,
// letterbox included, and damaged frames after it still match.
class RenderDamageWindow : public RenderDamage {
protected:
    // Replaces the offscreen SetUp and does not call it, so the front ends are opened once, as
    // windows.
    void SetUp() override {
        Frontend::Options options;
        options.Mode = Frontend::Mode::Window;
        options.WindowWidth = 540;
        options.WindowHeight = 960;
        options.Title = "damage";
        Open(options);
    }
    // Looks the window up among SDL's ids, which count from 1; an unused id gives null. The whole
    // title must match, so "damage" does not find "damage (whole)".
    static void Resize(const char* title, int width, int height) {
        for (Uint32 id = 1; id < 64; ++id) {
            SDL_Window* window = SDL_GetWindowFromID(id);
            if (window && std::string(SDL_GetWindowTitle(window)) == title) {
                SDL_SetWindowSize(window, width, height);
                return;
            }
        }
        ADD_FAILURE() << "no window titled " << title;
    }
};

TEST_F(RenderDamageWindow, AResizedWindowDrawsTheSameAsWholeFrames) {
    struct Size {
        int Width, Height;
    };
    auto tiles = game.FreeTiles(2);
    game.Spawn("gem", 0, tiles[0]);
    // Against the opening 540 x 960 (ratio 0.5625), these are wider (0.78), narrower (0.4) and
    // just one pixel larger each way.
    const Size sizes[] = {{700, 900}, {400, 1000}, {541, 961}};
    for (const Size size : sizes) {
        const std::string what = std::to_string(size.Width) + " x " + std::to_string(size.Height);
        // Both windows must change before the next Frame, or Difference would report unequal
        // sizes.
        Resize("damage", size.Width, size.Height);
        Resize("damage (whole)", size.Width, size.Height);
        const auto before = drawn->GetStatistics();
        Frame(what);
        EXPECT_EQ(drawn->OutputWidth(), size.Width);
        EXPECT_EQ(drawn->GetStatistics().FullRedraws, before.FullRedraws + 1) << what;
        Drag(game.PointOf(tiles[0]), game.PointOf(tiles[1]), 6, what + ", a drag");
        // The gem now lies on the other tile. Swapping keeps tiles[0] as the tile that holds it,
        // so the next size drags it back.
        std::swap(tiles[0], tiles[1]);
        Frames(what + ", the glide", 10);
    }
}

}  // namespace
