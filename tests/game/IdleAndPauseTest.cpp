// The real game scene left alone, sent to the background and brought back: a still board marks
// nothing and needs no frame until something is due; while paused nothing refills and nothing
// changes; the resume pays the time away once, and a clock set back pays nothing. The phone's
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
#include "progress/GameProgress.h"
#include "progress/ProgressKeeper.h"

namespace {

using GameSceneTests::GameScene;
constexpr double Never = Engine::Component::NeverDue;

/// Whether a frame of the game changed what it shows.
bool FrameMarks(GameScene& game) {
    const std::uint64_t before = game.world->CanvasVersion();
    game.Frame();
    return game.world->CanvasVersion() != before;
}

/// What the time refills, as the state dump shows it.
struct Refill {
    int energy;
    int secondsToNext;
    int stock;
    bool operator==(const Refill&) const = default;
};
Refill RefillOf(const GameScene& game) {
    const EnergyComponent& energy = *game.energy->Energy();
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
    EXPECT_EQ(game.world->NextFrameDue(), Never) << "full energy and chests, nothing moving: only input";

    // A chest's item flies to its tile: every frame marks and the next one is due at once.
    game.Tap(game.ChestAt(0).Owner());
    game.Tap(game.ChestAt(0).Owner());
    EXPECT_TRUE(FrameMarks(game));
    EXPECT_EQ(game.world->NextFrameDue(), 0.0);
    // The HUD's energy counts down to the count spent: it marks while it counts.
    EXPECT_TRUE(FrameMarks(game));
    game.Seconds(3.0f);
    EXPECT_FALSE(FrameMarks(game)) << "landed and counted";

    // Now the energy and the chest refill: a frame is due when the first of them gains a unit, and
    // before that each time the energy's countdown shows the next second down.
    const EnergyComponent& energy = *game.energy->Energy();
    const EnergyComponent& stock = *game.ChestAt(0).EnergyComponent();
    const double due = game.world->NextFrameDue();
    const double unit = std::min(energy.NextFrameDue(), stock.NextFrameDue());
    EXPECT_GT(due, 0.0);
    EXPECT_LE(due, std::min(unit, 1.0) + 1e-9);
    EXPECT_LE(unit, energy.SingleEnergyRegenTime());
    // Till the unit the counts stay; once it is reached the count rises on screen.
    const int count = energy.GetCurrentEnergyTotal() + stock.GetCurrentEnergyTotal();
    game.world->Step(static_cast<float>(unit) - 0.1f);
    EXPECT_EQ(energy.GetCurrentEnergyTotal() + stock.GetCurrentEnergyTotal(), count);
    game.world->Step(0.2f);
    EXPECT_EQ(energy.GetCurrentEnergyTotal() + stock.GetCurrentEnergyTotal(), count + 1);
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
    ASSERT_LT(before.energy, game.energy->Energy()->MaxEnergy());
    game.world->SetPaused(true);
    const std::uint64_t version = game.world->CanvasVersion();
    game.Seconds(15.0f);
    EXPECT_EQ(RefillOf(game), before) << "energy and chest stock stand still";
    EXPECT_EQ(game.world->CanvasVersion(), version) << "nothing changes on screen";

    game.world->SetPaused(false);
    EXPECT_NEAR(game.world->TimeAway(), 15.0, 1e-3);
    game.Frame();
    const Refill after = RefillOf(game);
    EXPECT_EQ(after.energy, played.energy);
    EXPECT_EQ(after.stock, played.stock);
    EXPECT_NEAR(after.secondsToNext, played.secondsToNext, 1);
    EXPECT_GT(after.energy + after.stock, before.energy + before.stock);

    // Paid once: a pause and a resume at once pay nothing more.
    game.world->SetPaused(true);
    game.world->SetPaused(false);
    EXPECT_EQ(RefillOf(game), after);
}

TEST(GameScenePause, WithTheWindowsClockASetBackClockPaysNothing) {
    GameScene game;
    double wall = 50000.0;
    game.world->SetAwayClock([&] { return wall; });
    SpendTwo(game);
    const Refill before = RefillOf(game);
    const float energyTime = game.energy->Energy()->CurrentTimeToMaxEnergy();

    game.world->SetPaused(true);
    wall -= 3600.0;  // an hour back
    game.world->SetPaused(false);
    EXPECT_EQ(game.world->TimeAway(), 0.0);
    EXPECT_EQ(RefillOf(game), before);

    // Away again, from before the moment already paid up to (50000) until 30 s past it.
    wall = 49990.0;
    game.world->SetPaused(true);
    wall = 50030.0;
    game.world->SetPaused(false);
    EXPECT_EQ(game.world->TimeAway(), 30.0);
    EXPECT_NEAR(game.energy->Energy()->CurrentTimeToMaxEnergy(), std::max(energyTime - 30.0f, 0.0f), 1e-3f);
}

/// What the runner does with the front end's calls: the world pauses and resumes; a quit ends
/// the run, which quits the world (its quit calls save the game).
class GameTarget : public Engine::InputTarget {
public:
    explicit GameTarget(Engine::World& world) : world_(world) {}
    void PointerDown(int, Engine::Vector2) override {}
    void PointerMove(int, Engine::Vector2) override {}
    void PointerUp(int, Engine::Vector2) override {}
    void PointerCancel(int) override {}
    void Pause(bool paused) override { world_.SetPaused(paused); }
    void Quit() override { world_.RequestQuit(); }
    void RunCommand(const Engine::ScriptLine&) override {}

private:
    Engine::World& world_;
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
    GameTarget target(*game.world);
    frontend.PumpEvents(target);
    ASSERT_FALSE(game.world->IsPaused()) << "opening the window is no trip to the background";
    SpendTwo(game);
    GameProgress::FlushWrites();
    const int saves = Saves();

    Push(SDL_APP_WILLENTERBACKGROUND);
    frontend.PumpEvents(target);
    EXPECT_TRUE(game.world->IsPaused());
    EXPECT_EQ(Saves(), saves + 1) << "the pause waits until its save is written";
    Push(SDL_APP_DIDENTERBACKGROUND);
    frontend.PumpEvents(target);
    EXPECT_TRUE(game.world->IsPaused());
    EXPECT_EQ(Saves(), saves + 1) << "already saved, and nothing changed since";

    Push(SDL_APP_DIDENTERFOREGROUND);
    frontend.PumpEvents(target);
    EXPECT_FALSE(game.world->IsPaused());

    // The system may end the app straight from the background.
    Push(SDL_APP_DIDENTERBACKGROUND);
    frontend.PumpEvents(target);
    EXPECT_EQ(Saves(), saves + 2);
    Push(SDL_APP_TERMINATING);
    frontend.PumpEvents(target);
    EXPECT_TRUE(game.world->QuitRequested());
    game.world->Quit();
    EXPECT_EQ(Saves(), saves + 3) << "the quit waits until its save is written";
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / GameProgress::FileName));
}

}  // namespace
