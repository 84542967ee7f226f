// The real game scene left alone, sent to the background and brought back: a still board marks
// nothing and needs no frame until something is due, also with the order strip lit and the
// Orders badge shown and once a collect's reward has landed; while paused nothing refills and
// nothing changes; the resume pays the time away once, and a clock set back pays nothing. The phone's
// lifecycle events, pushed through the front end, pause, save and resume the game.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameSceneFixture.h"
#include "Zelk/Save/CloudAccessorGoogle.h"
#include "chests/EnergyComponent.h"
#include "common/TestSupport.h"
#include "engine/core/InputTarget.h"
#include "engine/core/Platform.h"
#include "engine/core/PreferenceStore.h"
#include "engine/frontend/Frontend.h"
#include "missions/OrderStrip.h"
#include "progress/GameParts.h"
#include "progress/GameProgress.h"
#include "progress/ProgressKeeper.h"

namespace {

using GameSceneTests::GameScene;
constexpr double Never = Engine::Component::NeverDue;

/// Whether a frame of the game changed what it shows.
bool FrameMarks(GameScene& game) {
    const std::uint64_t before = game.World->CanvasVersion();
    game.Frame();
    return game.World->CanvasVersion() != before;
}

/// What the time refills, as the state dump shows it.
struct Refill {
    int Energy;
    int SecondsToNext;
    int Stock;
    bool operator==(const Refill&) const = default;
};
Refill RefillOf(const GameScene& game) {
    const EnergyComponent& energy = *game.Energy->Energy();
    return {energy.GetCurrentEnergyTotal(), energy.GetTimeToNextEnergyGain(),
            game.ChestAt(0).EnergyComponent()->GetCurrentEnergyTotal()};
}

/// Opens the first chest and takes two items from it: two units of energy and of its stock.
void SpendTwo(GameScene& game) {
    game.Tap(game.ChestAt(0).Owner());
    game.Tap(game.ChestAt(0).Owner());
    game.Tap(game.ChestAt(0).Owner());
    game.Seconds(3.0f);
}

TEST(GameSceneIdle, AStillBoardMarksNothingAndNeedsNoFrameUntilSomethingIsDue) {
    GameScene game;
    game.Seconds(3.0f);
    EXPECT_FALSE(FrameMarks(game)) << "a still frame of the game scene";
    EXPECT_EQ(game.World->NextFrameDue(), Never) << "full energy and chests, nothing moving: only input";

    // A chest's item flies to its tile: every frame marks and the next one is due at once.
    game.Tap(game.ChestAt(0).Owner());
    game.Tap(game.ChestAt(0).Owner());
    EXPECT_TRUE(FrameMarks(game));
    EXPECT_EQ(game.World->NextFrameDue(), 0.0);
    // The HUD's energy counts down to the count spent: it marks while it counts.
    EXPECT_TRUE(FrameMarks(game));
    game.Seconds(3.0f);
    EXPECT_FALSE(FrameMarks(game)) << "landed and counted";

    // Now the energy and the chest refill: a frame is due when the first of them gains a unit, and
    // before that each time the energy's countdown shows the next second down.
    const EnergyComponent& energy = *game.Energy->Energy();
    const EnergyComponent& stock = *game.ChestAt(0).EnergyComponent();
    const double due = game.World->NextFrameDue();
    const double unit = std::min(energy.NextFrameDue(), stock.NextFrameDue());
    EXPECT_GT(due, 0.0);
    EXPECT_LE(due, std::min(unit, 1.0) + 1e-9);
    EXPECT_LE(unit, energy.SingleEnergyRegenTime());
    // Till the unit the counts stay; once it is reached the count rises on screen.
    const int count = energy.GetCurrentEnergyTotal() + stock.GetCurrentEnergyTotal();
    game.World->Step(static_cast<float>(unit) - 0.1f);
    EXPECT_EQ(energy.GetCurrentEnergyTotal() + stock.GetCurrentEnergyTotal(), count);
    game.World->Step(0.2f);
    EXPECT_EQ(energy.GetCurrentEnergyTotal() + stock.GetCurrentEnergyTotal(), count + 1);
}

TEST(GameSceneIdle, AfterACollectTheStripBadgeAndHudComeToRestAndAStillScreenDrawsNothing) {
    GameScene game;
    game.Spawn("leaf", 1, game.FreeTiles(1)[0]);
    game.Spawn("shell", 1, game.FreeTiles(1)[0]);
    game.Seconds(1.0f);
    const OrderStrip* strip = GameParts::FindInScene<OrderStrip>(game.World->ActiveScene(), true);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->BadgeCount(), 2);
    EXPECT_FALSE(FrameMarks(game)) << "the strip lit and the badge shown, nothing moving";
    EXPECT_EQ(game.World->NextFrameDue(), Never);

    // A collect: the row's completion, the icons' flights, the pills' pulses and count-ups, the
    // board's closing transition: each asks for frames while it plays, none after.
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Open"));
    game.Seconds(0.5f);
    game.Tap(*game.ButtonFor(*game.MissionBoard->Elements()[0], "OnCompleteOptionPressed"));
    EXPECT_TRUE(FrameMarks(game));
    EXPECT_EQ(game.World->NextFrameDue(), 0.0);
    game.Seconds(3.0f);
    game.Tap(*game.ButtonFor(*game.MissionBoard, "Close"));
    EXPECT_EQ(game.World->NextFrameDue(), 0.0) << "the board fades out";
    game.Seconds(1.0f);
    ASSERT_EQ(strip->BadgeCount(), 1);
    EXPECT_FALSE(FrameMarks(game)) << "landed, counted and closed";
    EXPECT_EQ(game.World->NextFrameDue(), Never);
}

TEST(GameScenePause, NothingRefillsOrChangesWhilePausedAndTheResumePaysTheTimeAwayOnce) {
    // The game played on for 15 seconds, for what the paid game must come to.
    Refill played{};
    {
        GameScene game;
        SpendTwo(game);
        game.Seconds(15.0f);
        game.Frame();
        played = RefillOf(game);
    }

    GameScene game;
    SpendTwo(game);
    const Refill before = RefillOf(game);
    ASSERT_LT(before.Energy, game.Energy->Energy()->MaxEnergy());
    game.World->SetPaused(true);
    const std::uint64_t version = game.World->CanvasVersion();
    game.Seconds(15.0f);
    EXPECT_EQ(RefillOf(game), before) << "energy and chest stock stand still";
    EXPECT_EQ(game.World->CanvasVersion(), version) << "nothing changes on screen";

    game.World->SetPaused(false);
    EXPECT_NEAR(game.World->TimeAway(), 15.0, 1e-3);
    game.Frame();
    const Refill after = RefillOf(game);
    EXPECT_EQ(after.Energy, played.Energy);
    EXPECT_EQ(after.Stock, played.Stock);
    EXPECT_NEAR(after.SecondsToNext, played.SecondsToNext, 1);
    EXPECT_GT(after.Energy + after.Stock, before.Energy + before.Stock);

    // Paid once: a pause and a resume at once pay nothing more.
    game.World->SetPaused(true);
    game.World->SetPaused(false);
    EXPECT_EQ(RefillOf(game), after);
}

TEST(GameScenePause, WithTheWindowsClockASetBackClockPaysNothing) {
    GameScene game;
    double wall = 50000.0;
    game.World->SetAwayClock([&] { return wall; });
    SpendTwo(game);
    const Refill before = RefillOf(game);
    const float energyTime = game.Energy->Energy()->CurrentTimeToMaxEnergy();

    game.World->SetPaused(true);
    wall -= 3600.0;  // an hour back
    game.World->SetPaused(false);
    EXPECT_EQ(game.World->TimeAway(), 0.0);
    EXPECT_EQ(RefillOf(game), before);

    // Away again, from before the moment already paid up to (50000) until 30 s past it.
    wall = 49990.0;
    game.World->SetPaused(true);
    wall = 50030.0;
    game.World->SetPaused(false);
    EXPECT_EQ(game.World->TimeAway(), 30.0);
    EXPECT_NEAR(game.Energy->Energy()->CurrentTimeToMaxEnergy(), std::max(energyTime - 30.0f, 0.0f), 1e-3f);
}

/// What the runner does with the front end's calls: the world pauses and resumes; a quit ends
/// the run, which quits the world (its quit calls save the game).
class GameTarget : public Engine::InputTarget {
public:
    explicit GameTarget(Engine::World& world) : world(world) {}
    void PointerDown(int, Engine::Vector2) override {}
    void PointerMove(int, Engine::Vector2) override {}
    void PointerUp(int, Engine::Vector2) override {}
    void PointerCancel(int) override {}
    void Back() override {}
    void Pause(bool paused) override { world.SetPaused(paused); }
    void Quit() override { world.RequestQuit(); }
    void RunCommand(const Engine::ScriptLine&) override {}

private:
    Engine::World& world;
};

class GameSceneLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        Engine::Platform::SetDataDirectory(dir.Path());
        Engine::PreferenceStore::Reload();
        GameProgress::Configure(true);
    }
    void TearDown() override {
        GameProgress::Reset();
        Engine::Platform::SetDataDirectory({});
        Engine::PreferenceStore::Reload();
    }
    static void Push(Uint32 type) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static int Saves() { return Zelk::Save::CloudAccessorGoogle().GetInt(ProgressKeeper::SavesKey); }

    TestSupport::TempDir dir;
};

TEST_F(GameSceneLifecycle, BackgroundPausesAndSavesForegroundResumesTerminatingQuitsAndSaves) {
    GameScene game;
    Engine::Frontend frontend(Engine::Frontend::Options{});
    const auto opened = frontend.Open();
    ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
    GameTarget target(*game.World);
    frontend.PumpEvents(target);
    ASSERT_FALSE(game.World->IsPaused()) << "opening the window is no trip to the background";
    SpendTwo(game);
    GameProgress::FlushWrites();
    const int saves = Saves();

    Push(SDL_APP_WILLENTERBACKGROUND);
    frontend.PumpEvents(target);
    EXPECT_TRUE(game.World->IsPaused());
    EXPECT_EQ(Saves(), saves + 1) << "the pause waits until its save is written";
    Push(SDL_APP_DIDENTERBACKGROUND);
    frontend.PumpEvents(target);
    EXPECT_TRUE(game.World->IsPaused());
    EXPECT_EQ(Saves(), saves + 1) << "already saved, and nothing changed since";

    Push(SDL_APP_DIDENTERFOREGROUND);
    frontend.PumpEvents(target);
    EXPECT_FALSE(game.World->IsPaused());

    // The system may end the app straight from the background.
    Push(SDL_APP_DIDENTERBACKGROUND);
    frontend.PumpEvents(target);
    EXPECT_EQ(Saves(), saves + 2);
    Push(SDL_APP_TERMINATING);
    frontend.PumpEvents(target);
    EXPECT_TRUE(game.World->QuitRequested());
    game.World->Quit();
    EXPECT_EQ(Saves(), saves + 3) << "the quit waits until its save is written";
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / GameProgress::FileName));
}

}  // namespace
