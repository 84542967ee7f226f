// What the game's hot paths ask of the heap: idle frames of a full board, the steps of a drag,
// and a rendered frame against plain SDL2 drawing the same sprites. These count allocations;
// they do not time anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "GameSceneFixture.h"
#include "PlainRenderBaseline.h"
#include "RunInput.h"
#include "common/TestSupport.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/automation/InputRecorder.h"
#include "engine/automation/InputScript.h"
#include "engine/automation/ScriptPlayer.h"
#include "engine/core/Scene.h"
#include "engine/frontend/Frontend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace {

using GameSceneTests::GameScene;
using TestSupport::AllocationCounter;

// Every free tile gets an item, of every type and several levels, and everything comes to rest.
void FillBoard(GameScene& game) {
    const auto& types = MergeItemDataAccessor::MergeItemTypes();
    ASSERT_FALSE(types.empty());
    std::size_t i = 0;
    for (const auto& tile : game.Grid->Tiles()) {
        if (tile->CanHoldItem()) {
            game.Spawn(types[i % types.size()].ItemId(), static_cast<int>(i % 4), tile->BoardPosition());
            ++i;
        }
    }
    ASSERT_TRUE(game.Grid->IsBoardFull());
    game.World->StepFrames(120);
}

TEST(GameAllocations, IdleFramesOfAFullBoardAllocateNothingAfterTheFirst) {
    ASSERT_TRUE(AllocationCounter::Available());
    GameScene game;
    FillBoard(game);
    game.Frame();
    AllocationCounter counter;
    game.World->StepFrames(100);
    EXPECT_EQ(counter.Count(), 0u);
}

TEST(GameAllocations, DragStepsAfterTheFirstAllocateNothing) {
    GameScene game;
    const auto tiles = game.FreeTiles(2);
    MergeItem& item = game.Spawn("shell", 0, tiles[0]);
    const Engine::SceneObject* restingParent = item.Owner().Parent();
    const Engine::Vector2 from = game.PointOf(tiles[0]);
    const Engine::Vector2 to = game.PointOf(tiles[1]);
    game.Down(from);
    // Each step goes past the drag threshold, so the first one already drags.
    constexpr int Steps = 5;
    const auto at = [&](int step) {
        const float t = static_cast<float>(step) / Steps;
        return Engine::Vector2{from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t};
    };
    game.Move(at(1));
    ASSERT_NE(item.Owner().Parent(), restingParent) << "the first step picks the item up";
    for (int step = 2; step <= Steps; ++step) {
        AllocationCounter counter;
        game.Move(at(step));
        EXPECT_EQ(counter.Count(), 0u) << "drag step " << step;
    }
    game.Up(to);
    game.Settle();
    EXPECT_EQ(game.BoardMismatch(), "");
    EXPECT_NE(game.ItemAt(tiles[1]), nullptr) << "the drag still moves the item";
}

TEST(GameAllocations, ALongDragOverOtherItemsAllocatesNothingAfterItsFirstStep) {
    GameScene game;
    // From one corner of the board to the other, over the starting items and a few more.
    const auto tiles = game.FreeTiles(6);
    MergeItem& item = game.Spawn("gem", 0, tiles.front());
    for (std::size_t i = 1; i + 1 < tiles.size(); ++i) {
        game.Spawn("leaf", 1, tiles[i]);
    }
    const Engine::Vector2 from = game.PointOf(tiles.front());
    const Engine::Vector2 to = game.PointOf({6, 8});
    constexpr int Steps = 40;
    game.Down(from);
    game.Move({from.X + (to.X - from.X) / Steps, from.Y + (to.Y - from.Y) / Steps});
    ASSERT_TRUE(game.Events->IsPressed(0));
    std::uint64_t total = 0;
    for (int step = 2; step <= Steps; ++step) {
        const float t = static_cast<float>(step) / Steps;
        AllocationCounter counter;
        game.Move({from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t});
        total += counter.Count();
    }
    EXPECT_EQ(total, 0u) << "over " << Steps - 1 << " steps";
    game.Up(to);
    game.Settle();
    EXPECT_EQ(game.BoardMismatch(), "");
    EXPECT_FALSE(item.IsDestroyed());
}

TEST(GameAllocations, TheRunnersScriptedDragStepsAllocateNothingRecordedOrNot) {
    // The runner's own path: the script player plays a drag line into the runner's input target,
    // which hands each step to the UI event system and to the recording when there is one.
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recorded" : "not recorded");
        GameScene game;
        const auto tiles = game.FreeTiles(3);
        MergeItem& item = game.Spawn("shell", 0, tiles[0]);
        TestSupport::TempDir folder;
        Engine::InputRecorder recorder;
        if (recording) {
            const auto opened = recorder.Open(folder.Path() / "recording.txt");
            ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
        }
        RunInput input(*game.World, *game.Events, recorder);
        // Steps longer than the drag threshold, and positions with fractions, as a finger gives
        // them: the recorded lines are longer than a short text's own room.
        const Engine::Vector2 from = game.PointOf(tiles[0]);
        const Engine::Vector2 to = game.PointOf(tiles[2]) + Engine::Vector2{0.37f, 0.61f};
        constexpr int Steps = 23;
        using Engine::InputScript;
        const InputScript script = InputScript::Parse(
            "drag " + InputScript::FormatNumber(from.X) + " " + InputScript::FormatNumber(from.Y) + " " +
                InputScript::FormatNumber(to.X) + " " + InputScript::FormatNumber(to.Y) + " " +
                std::to_string(Steps) + "\n",
            "drag.txt");
        Engine::ScriptPlayer player(script, input);
        // One frame each: the down, the steps, the up.
        std::vector<std::uint64_t> frames;
        while (!player.Finished()) {
            AllocationCounter counter;
            player.BeforeFrame();
            game.Frame();
            player.AfterFrame();
            frames.push_back(counter.Count());
        }
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(Steps + 2));
        // The first step picks the item up; every one after it only moves it.
        for (int step = 2; step <= Steps; ++step) {
            EXPECT_EQ(frames[step], 0u) << "drag step " << step;
        }
        recorder.Finish(game.World->Time().FrameCount);
        game.Settle();
        EXPECT_EQ(game.BoardMismatch(), "");
        EXPECT_EQ(game.ItemAt(tiles[2]), &item) << "the drag still moves the item";
        if (recording) {
            const std::string written = TestSupport::ReadFile(folder.Path() / "recording.txt");
            EXPECT_NE(written.find("move " + InputScript::FormatNumber(to.X) + " " + InputScript::FormatNumber(to.Y) +
                                   "\nwait 1\nup "),
                      std::string::npos)
                << written;
        }
    }
}

// The sprites and texts the front end draws for the scene, turned and dimmed as it draws them,
// for the baseline to draw the same.
void CollectDrawn(const Engine::SceneObject& object, float alpha,
                  std::vector<Engine::PlainRenderBaseline::Sprite>& sprites,
                  std::vector<Engine::PlainRenderBaseline::Text>& texts) {
    if (!object.IsShownSelf()) {
        return;
    }
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Engine::Component& component = object.ComponentAt(i);
        if (const auto* group = dynamic_cast<const Engine::CanvasGroup*>(&component); group && group->Enabled()) {
            alpha *= std::clamp(group->Alpha(), 0.0f, 1.0f);
        }
    }
    const Engine::Vector3 position = object.WorldPosition();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Engine::Component& component = object.ComponentAt(i);
        if (!component.Enabled()) {
            continue;
        }
        if (const auto* image = dynamic_cast<const Engine::Image*>(&component); image && image->Sprite()) {
            sprites.push_back({image->Sprite()->File(), position.X, position.Y, object.Width(), object.Height(),
                               object.WorldRotation(), alpha * image->Tint().A});
        } else if (const auto* label = dynamic_cast<const Engine::TextLabel*>(&component);
                   label && !label->Text().empty()) {
            texts.push_back({label->Text(), label->FontSize(), position.X, position.Y});
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        CollectDrawn(object.Child(i), alpha, sprites, texts);
    }
}

TEST(GameAllocations, ARenderedIdleFrameAllocatesNoMoreThanPlainSdlDrawingTheSameSprites) {
    GameScene game;
    FillBoard(game);
    std::vector<Engine::PlainRenderBaseline::Sprite> sprites;
    std::vector<Engine::PlainRenderBaseline::Text> texts;
    for (Engine::Scene* scene : Engine::Canvas::ScenesInDrawOrder(*game.World)) {
        for (std::size_t i = 0; i < scene->RootCount(); ++i) {
            CollectDrawn(scene->Root(i), 1.0f, sprites, texts);
        }
    }
    ASSERT_GT(sprites.size(), 63u) << "tiles and items are drawn";

    Engine::Frontend frontend({Engine::Frontend::Mode::Offscreen});
    const auto opened = frontend.Open();
    ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
    frontend.Render(*game.World);  // textures and text are made on the first frame
    frontend.Render(*game.World);
    AllocationCounter engineCounter;
    frontend.Render(*game.World);
    const std::uint64_t engineFrame = engineCounter.Count();

    Engine::PlainRenderBaseline baseline(sprites, texts);
    ASSERT_TRUE(baseline.Ready());
    baseline.DrawFrame();
    baseline.DrawFrame();
    AllocationCounter baselineCounter;
    baseline.DrawFrame();
    const std::uint64_t baselineFrame = baselineCounter.Count();

    EXPECT_LE(engineFrame, baselineFrame) << sprites.size() << " sprites, " << texts.size() << " texts";
}

// A drag step drawn offscreen: the pointer moves, the frame runs, and only what the item changed is
// drawn; put beside plain SDL2 drawing every sprite of that frame once.
TEST(GameAllocations, ARenderedDragStepAllocatesNoMoreThanPlainSdlDrawingTheSameSprites) {
    GameScene game;
    FillBoard(game);
    std::optional<Engine::Vector2> from;
    for (const auto& tile : game.Grid->Tiles()) {
        if (MergeItem* item = game.ItemAt(tile->BoardPosition()); item && !item->IsLocked()) {
            from = game.PointOf(tile->BoardPosition());
            break;
        }
    }
    ASSERT_TRUE(from);
    Engine::Frontend frontend({Engine::Frontend::Mode::Offscreen});
    const auto opened = frontend.Open();
    ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
    frontend.Render(*game.World);
    constexpr int Steps = 12;
    const auto at = [&](int step) {
        const float t = static_cast<float>(step % Steps) / Steps;
        return Engine::Vector2{from->X + 300.0f * t, from->Y - 150.0f * t};
    };
    game.Down(*from);
    frontend.Render(*game.World);
    // Over the first steps the item is picked up and every picture, text and layer is made.
    for (int step = 1; step <= Steps; ++step) {
        game.Move(at(step));
        frontend.Render(*game.World);
    }
    std::uint64_t most = 0;
    const auto drawn = frontend.GetStatistics().FramesDrawn;
    for (int step = Steps + 1; step < 3 * Steps; ++step) {
        AllocationCounter counter;
        game.Move(at(step));
        frontend.Render(*game.World);
        most = std::max(most, counter.Count());
    }
    ASSERT_EQ(frontend.GetStatistics().FramesDrawn - drawn, static_cast<std::uint64_t>(2 * Steps - 1))
        << "every step drew";

    std::vector<Engine::PlainRenderBaseline::Sprite> sprites;
    std::vector<Engine::PlainRenderBaseline::Text> texts;
    for (Engine::Scene* scene : Engine::Canvas::ScenesInDrawOrder(*game.World)) {
        for (std::size_t i = 0; i < scene->RootCount(); ++i) {
            CollectDrawn(scene->Root(i), 1.0f, sprites, texts);
        }
    }
    Engine::PlainRenderBaseline baseline(sprites, texts);
    ASSERT_TRUE(baseline.Ready());
    baseline.DrawFrame();
    baseline.DrawFrame();
    AllocationCounter baselineCounter;
    baseline.DrawFrame();
    EXPECT_LE(most, baselineCounter.Count()) << sprites.size() << " sprites, " << texts.size() << " texts";
}

}  // namespace
