// The phone's back button in the real game scene: each press closes the innermost thing open, in
// the game's order (the out-of-energy panel, the settings, the mission board, the shop), and
// nothing with nothing open; a tap on a panel's dim closes the panel; the window's keys reach it
// through the front end and the runner's input, and Ctrl+Q quits.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "RunInput.h"
#include "common/TestSupport.h"
#include "engine/automation/InputRecorder.h"
#include "engine/frontend/Frontend.h"
#include "progress/GameParts.h"
#include "shop/OutOfEnergyPanel.h"
#include "shop/SceneSwitcher.h"
#include "sound/SettingsPanel.h"

namespace {

using GameSceneTests::GameScene;

class BackButtonGame : public ::testing::Test {
protected:
    void SetUp() override {
        settings = GameParts::FindInScene<SettingsPanel>(game.World->ActiveScene(), true);
        switcher = GameParts::FindInScene<SceneSwitcher>(game.World->ActiveScene(), true);
        outOfEnergy = GameParts::FindInScene<OutOfEnergyPanel>(game.World->ActiveScene(), true);
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(outOfEnergy, nullptr);
        ASSERT_NE(switcher, nullptr);
    }
    /// One press of the back button, delivered at the start of the next frame.
    void Back() {
        game.Events->Back();
        game.Frame();
    }
    void TapButton(const Engine::Component& target, const std::string& operation) {
        Engine::SceneObject* button = game.ButtonFor(target, operation);
        ASSERT_NE(button, nullptr) << operation;
        game.Tap(*button);
    }
    /// What is open, innermost first, as the player sees it.
    std::string Open() const {
        std::string open;
        auto add = [&](bool shown, const char* what) {
            if (shown) {
                open += open.empty() ? what : std::string(", ") + what;
            }
        };
        add(outOfEnergy->IsShown(), "out of energy");
        add(settings->IsShown(), "settings");
        add(game.MissionBoard->IsShown(), "mission board");
        add(switcher->ShowsShop(), "shop");
        return open;
    }

    GameScene game;
    SettingsPanel* settings = nullptr;
    SceneSwitcher* switcher = nullptr;
    OutOfEnergyPanel* outOfEnergy = nullptr;
};

TEST_F(BackButtonGame, EachThingOpenAloneIsClosedByThePress) {
    struct Case {
        const char* What;
        const Engine::Component* Opener;
        const char* Operation;
    };
    const Case cases[] = {
        {"settings", settings, "Open"},
        {"mission board", game.MissionBoard, "Open"},
        {"shop", switcher, "SwitchToShop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TapButton(*c.Opener, c.Operation);
        game.Settle();
        ASSERT_EQ(Open(), c.What);
        Back();
        game.Settle();
        EXPECT_EQ(Open(), "");
    }
}

TEST_F(BackButtonGame, TheOutOfEnergyPanelATapOnAChestOpenedIsClosedByThePress) {
    Chest& chest = game.ChestAt(0);
    game.Energy->SpendEnergy(game.Energy->CurrentEnergy());
    game.Tap(chest.Owner());
    game.Tap(chest.Owner());  // opened; without energy, the panel
    ASSERT_EQ(Open(), "out of energy");
    const std::int32_t stock = chest.EnergyComponent()->GetCurrentEnergyTotal();

    Back();
    EXPECT_EQ(Open(), "");
    EXPECT_EQ(chest.EnergyComponent()->GetCurrentEnergyTotal(), stock);
    EXPECT_EQ(game.Energy->CurrentEnergy(), 0);
}

TEST_F(BackButtonGame, SeveralOpenCloseInnermostFirstAndThenThePressDoesNothing) {
    // Over the shop the HUD's gear still shows.
    TapButton(*switcher, "SwitchToShop");
    game.Settle();
    TapButton(*settings, "Open");
    ASSERT_EQ(Open(), "settings, shop");
    Back();
    EXPECT_EQ(Open(), "shop");
    Back();
    game.Settle();
    EXPECT_EQ(Open(), "");

    // All four at once, opened in the order they stand (a dim covers the buttons of the others).
    outOfEnergy->Open();
    settings->Open();
    game.MissionBoard->Open();
    switcher->SwitchToShop();
    game.Settle();
    ASSERT_EQ(Open(), "out of energy, settings, mission board, shop");
    for (const char* left : {"settings, mission board, shop", "mission board, shop", "shop", ""}) {
        Back();
        game.Settle();
        EXPECT_EQ(Open(), left);
    }
}

TEST_F(BackButtonGame, WithNothingOpenThePressChangesNothing) {
    const auto tiles = game.FreeTiles(1);
    game.Spawn("shell", 2, tiles[0]);
    game.Tap(game.PointOf(tiles[0]));
    const std::uint64_t drawn = game.World->CanvasVersion();
    const std::string info = game.InfoText();

    Back();
    Back();

    EXPECT_EQ(Open(), "");
    EXPECT_EQ(game.InfoText(), info);
    EXPECT_EQ(game.HighlightedTiles(), std::vector<BoardPosition>{tiles[0]});
    EXPECT_EQ(game.World->CanvasVersion(), drawn) << "nothing on screen changed";
    EXPECT_FALSE(game.World->QuitRequested());
}

TEST_F(BackButtonGame, ATapOnTheDimOutsideAPanelClosesItAndATapOnThePanelDoesNot) {
    struct Case {
        const char* What;
        Engine::Component* Panel;
        Engine::SceneObject* (*PanelObject)(Engine::Component&);
    };
    const Case cases[] = {
        {"settings", settings,
         [](Engine::Component& c) { return static_cast<SettingsPanel&>(c).Panel()->Find("Panel"); }},
        {"mission board", game.MissionBoard,
         [](Engine::Component& c) { return static_cast<SellMissionBoardDisplay&>(c).Panel()->Find("Panel"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TapButton(*c.Panel, "Open");
        game.Settle();  // the mission board's opening transition ends
        ASSERT_EQ(Open(), c.What);
        const Engine::SceneObject* panel = c.PanelObject(*c.Panel);
        ASSERT_NE(panel, nullptr);
        const Engine::Vector2 centre = GameScene::PointOf(*panel);
        const Engine::Vector2 size = panel->Size();

        game.Tap({centre.X - size.X * 0.5f + 20.0f, centre.Y - size.Y * 0.5f + 20.0f});  // inside its corner
        EXPECT_EQ(Open(), c.What);
        game.Tap({centre.X, centre.Y - size.Y * 0.5f - 30.0f});  // on the dim just below it
        EXPECT_EQ(Open(), "");
    }
}

/// The window's keys through the front end into the runner's input, as a window run has them.
class BackButtonKeys : public BackButtonGame {
protected:
    void SetUp() override {
        BackButtonGame::SetUp();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        const auto opened = frontend.Open();
        ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
        frontend.PumpEvents(input);
    }
    void Key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        frontend.PumpEvents(input);
        game.Frame();
    }

    Engine::Frontend frontend{Engine::Frontend::Options{}};
    Engine::InputRecorder recorder;
    RunInput input{*game.World, *game.Events, recorder};
};

TEST_F(BackButtonKeys, EscapeAndThePhonesBackButtonCloseWhatIsOpenAndCtrlQQuits) {
    TapButton(*switcher, "SwitchToShop");
    game.Settle();
    TapButton(*settings, "Open");
    ASSERT_EQ(Open(), "settings, shop");

    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Open(), "shop");
    Key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK);
    game.Settle();
    EXPECT_EQ(Open(), "");
    EXPECT_FALSE(game.World->QuitRequested());

    Key(SDLK_q, SDL_SCANCODE_Q, KMOD_RCTRL);
    EXPECT_TRUE(game.World->QuitRequested());
}

}  // namespace
