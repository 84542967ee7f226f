// The game's sound as a player meets it: effects for what the player does, the settings panel's
// switches, and the switches kept across a restart. A fake backend stands in for the mixer and
// counts what starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "GameSceneFixture.h"
#include "common/FakeAudio.h"
#include "common/TestSupport.h"
#include "engine/core/Audio.h"
#include "engine/core/Platform.h"
#include "engine/core/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "progress/GameParts.h"
#include "resources/ItemSeller.h"
#include "shop/SceneSwitcher.h"
#include "shop/ShopManager.h"
#include "sound/GameSounds.h"
#include "sound/SettingsPanel.h"

namespace {

using Engine::Audio;
using GameSceneTests::GameScene;

// Searches the scene's roots in order and returns the first panel found, or null, which callers
// assert on before use.
SettingsPanel* PanelOf(const GameScene& game) {
    const Engine::Scene& scene = game.World->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (auto* panel = scene.Root(i).GetComponentInChildren<SettingsPanel>(true)) {
            return panel;
        }
    }
    return nullptr;
}

// Copies the counts into a map sorted by name, so comparing with an expected map does not depend
// on the order of playing.
std::map<std::string, std::int64_t> Played() {
    std::map<std::string, std::int64_t> played;
    for (const auto& [name, count] : Audio::Played()) {
        played[name] = count;
    }
    return played;
}

/// A fresh data directory (the preference store lives there) and a sound device that counts.
class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is set before the reload, so the store is read from this test's own folder
        // and starts without saved switches.
        Engine::Platform::SetDataDirectory(data.Path());
        Engine::PreferenceStore::Reload();
        Audio::Reset();
    }
    void TearDown() override {
        Audio::Reset();
        // Reloading after the directory is put back keeps switches saved by this test out of the
        // next one.
        Engine::Platform::SetDataDirectory({});
        Engine::PreferenceStore::Reload();
    }

    /// The game scene (a new start of the game), with the fake device open as a window run opens one.
    std::unique_ptr<GameScene> Start() {
        // Clears the counts of an earlier start, so each start is measured from zero.
        Audio::Reset();
        auto game = std::make_unique<GameScene>();
        // The backend writes to the record held at this moment. A test that wants fresh counts
        // must replace `record` before calling Start.
        Audio::Open(TestSupport::FakeAudio::Backend(record), MB_CONTENT_DIR);
        return game;
    }

    TestSupport::TempDir data;
    std::shared_ptr<TestSupport::AudioRecord> record = std::make_shared<TestSupport::AudioRecord>();
};

// What a player does, and what it sounds like.
struct Action {
    const char* Name;
    std::function<void(GameScene&)> Act;
    // The complete set of effects: whole maps are compared, so an extra effect fails the test just
    // as a missing one does.
    std::map<std::string, std::int64_t> Plays;
};

const Action Actions[] = {
    {"the first tap opens a chest", [](GameScene& g) { g.Tap(g.ChestAt(0).Owner()); }, {{"chest_open", 1}}},
    {"the next tap makes an item",
     [](GameScene& g) {
         // The chest must be open before a tap makes an item, so the first tap and the wait are
         // part of this action, and the opening's own effect is counted too.
         g.Tap(g.ChestAt(0).Owner());
         g.Settle();
         g.Tap(g.ChestAt(0).Owner());
     },
     {{"chest_open", 1}, {"spawn", 1}}},
    {"a drag to a free tile picks the item up and drops it",
     [](GameScene& g) {
         // The second tile stays empty, so the drag ends in a plain drop.
         const auto tiles = g.FreeTiles(2);
         g.Spawn("leaf", 0, tiles[0]);
         g.Drag(tiles[0], tiles[1]);
     },
     {{"pickup", 1}, {"drop", 1}}},
    {"a merge plays the merge, not the drop",
     [](GameScene& g) {
         // Two leaves of the same level, so the drop becomes a merge.
         const auto tiles = g.FreeTiles(2);
         g.Spawn("leaf", 0, tiles[0]);
         g.Spawn("leaf", 0, tiles[1]);
         g.Drag(tiles[0], tiles[1]);
     },
     {{"pickup", 1}, {"merge", 1}}},
    {"collecting a mission, through the board's buttons",
     [](GameScene& g) {
         // Two button effects are expected: one for opening the board, one for the first mission's
         // own button. The mission effect comes on top of them.
         const auto tiles = g.FreeTiles(2);
         g.Spawn("leaf", 1, tiles[0]);
         g.Tap(*g.ButtonFor(*g.MissionBoard, "Open"));
         g.Tap(*g.ButtonFor(*g.MissionBoard->Elements()[0].Get(), "OnCompleteOptionPressed"));
     },
     {{"button", 2}, {"mission", 1}}},
    {"a purchase in the shop",
     [](GameScene& g) {
         // The gems are set beforehand, because 30 cover the price of 10.
         g.Resources->SetResource(PlayerResourceType::Gems, 30);
         const ShopManager* shop = GameParts::FindInScene<ShopManager>(g.World->ActiveScene(), true);
         g.Tap(*g.ButtonFor(*GameParts::FindInScene<SceneSwitcher>(g.World->ActiveScene(), true), "SwitchToShop"));
         // The shop slides in over many frames; the wait lets it arrive before its price button is
         // tapped.
         g.Seconds(0.7f);
         g.Tap(shop->OfferRows().at(1).Get()->PriceButton()->Owner());  // the gold pouch, 10 gems
     },
     {{"button", 2}, {"purchase", 1}}},
    {"selling an item, through the info panel's button",
     [](GameScene& g) {
         // The item is tapped, not dragged: the tap selects it for the seller, and no pickup
         // effect is expected.
         const auto tiles = g.FreeTiles(1);
         g.Spawn("shell", 1, tiles[0]);
         g.Tap(g.PointOf(tiles[0]));
         const ItemSeller* seller = GameParts::FindInScene<ItemSeller>(g.World->ActiveScene(), true);
         g.Tap(*g.ButtonFor(*seller, "Sell"));
     },
     {{"button", 1}, {"sale", 1}}},
    {"reaching a level", [](GameScene& g) { g.Resources->IncrementResource(PlayerResourceType::XP, 60); },
     {{"level_up", 1}}},
};

TEST_F(Sound, EachActionOfThePlayerPlaysItsEffect) {
    for (const Action& action : Actions) {
        SCOPED_TRACE(action.Name);
        // A new record and a new scene for each action, so neither counts nor board items carry
        // over from the row before.
        record = std::make_shared<TestSupport::AudioRecord>();
        auto game = Start();
        action.Act(*game);
        EXPECT_EQ(Played(), action.Plays);
        // The effects are checked at two ends: by name as the game asked for them, and as starts
        // on the device. Opening a chest and making an item gives 1 + 1 = 2 starts.
        std::int64_t expected = 0;
        for (const auto& entry : action.Plays) {
            expected += entry.second;
        }
        EXPECT_EQ(record->TotalStarts, expected);
    }
}

TEST_F(Sound, AMergeRisesInPitchWithTheNewLevelUpToTheTopStep) {
    auto game = Start();
    // From is the level of the two items merged. The file number is one below the new level: two
    // flowers of level 3 make one of level 4 and play merge_3.wav.
    const struct {
        int From;
        const char* File;
    } cases[] = {{0, "merge_0.wav"}, {1, "merge_1.wav"}, {3, "merge_3.wav"}, {4, "merge_4.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // Asked for again each round, because the merged flowers of earlier rounds still occupy
        // tiles.
        const auto tiles = game->FreeTiles(2);
        game->Spawn("flower", c.From, tiles[0]);
        game->Spawn("flower", c.From, tiles[1]);
        game->Drag(tiles[0], tiles[1]);
        EXPECT_EQ(record->StartsOf(c.File), 1);
    }
    // A type with more levels than steps shares the top one.
    Audio::Play(GameSounds::Merge, 19);
    // A count of exactly 1 also means that no merge above reached the top step, so it must lie
    // beyond step 4.
    EXPECT_EQ(record->StartsOf("merge_" + std::to_string(GameSounds::MergeSteps - 1) + ".wav"), 1);
}

TEST_F(Sound, AMutedGamePlaysNothing) {
    auto game = Start();
    SettingsPanel* panel = PanelOf(*game);
    ASSERT_NE(panel, nullptr);
    // Switched off by a direct call: tapping the switch while sound is still on would itself play
    // the button effect.
    panel->SetSoundOn(false);
    for (const Action& action : Actions) {
        SCOPED_TRACE(action.Name);
        // Here the actions share one scene, so each starts from the board the last one left, and
        // only silence is checked, not what the action achieved.
        action.Act(*game);
        game->Settle();
    }
    EXPECT_EQ(record->TotalStarts, 0);
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(record->MusicPlaying);  // the music has a switch of its own
}

TEST_F(Sound, TheSettingsPanelsSwitchesAreKeptAcrossARestart) {
    {
        // The scene lives only inside this block, so it is gone before the restart below.
        auto game = Start();
        SettingsPanel* panel = PanelOf(*game);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->IsShown());
        EXPECT_TRUE(Audio::SoundOn());
        EXPECT_TRUE(Audio::MusicOn());
        EXPECT_TRUE(record->MusicPlaying);

        game->Tap(*game->ButtonFor(*panel, "Open"));
        ASSERT_TRUE(panel->IsShown());
        game->Tap(*game->ButtonFor(*panel, "ToggleSound"));
        game->Tap(*game->ButtonFor(*panel, "ToggleMusic"));
        EXPECT_FALSE(Audio::SoundOn());
        EXPECT_FALSE(Audio::MusicOn());
        EXPECT_FALSE(record->MusicPlaying);
        // The gear and the switch clicked while sound was on; the music switch did not.
        EXPECT_EQ(Played(), (std::map<std::string, std::int64_t>{{"button", 2}}));
        game->Tap(*game->ButtonFor(*panel, "Close"));
        EXPECT_FALSE(panel->IsShown());
    }
    // The store keeps the off state: 1 means switched off and 0 switched on, and a store without
    // these keys leaves both on, as the checks at the start show.
    EXPECT_EQ(Engine::PreferenceStore::GetInt(SettingsPanel::SoundOffKey), 1);
    EXPECT_EQ(Engine::PreferenceStore::GetInt(SettingsPanel::MusicOffKey), 1);

    // A new start: the store is read from its file again.
    Engine::PreferenceStore::Reload();
    // A new record, so the zero music starts expected below speak of the second start alone.
    record = std::make_shared<TestSupport::AudioRecord>();
    auto game = Start();
    SettingsPanel* panel = PanelOf(*game);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(Audio::SoundOn());
    EXPECT_FALSE(Audio::MusicOn());
    EXPECT_EQ(record->MusicStarts, 0);
    game->Tap(*game->ButtonFor(*panel, "Open"));
    auto* soundSwitch = game->ButtonFor(*panel, "ToggleSound");
    ASSERT_NE(soundSwitch, nullptr);
    // The switch's picture must agree with the restored setting too; the assertions stop the test
    // before a null is followed.
    const auto* picture = soundSwitch->GetComponent<Engine::Image>();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->Sprite(), nullptr);
    EXPECT_NE(picture->Sprite()->File().find("switch_off"), std::string::npos) << picture->Sprite()->File();

    // Back on: the music starts at once.
    game->Tap(*game->ButtonFor(*panel, "ToggleMusic"));
    EXPECT_TRUE(record->MusicPlaying);
    EXPECT_EQ(Engine::PreferenceStore::GetInt(SettingsPanel::MusicOffKey), 0);
}

TEST(GameSounds, EveryEffectAndTheMusicHasItsFileInTheResourcesFolder) {
    const std::filesystem::path root = MB_CONTENT_DIR;
    // Steps is the number of files an effect has. With 1 the file is the name plus ".wav"; with
    // more, each step has a numbered file, as merge_0.wav, merge_1.wav and so on.
    const struct {
        std::string_view Name;
        int Steps;
    } effects[] = {{GameSounds::Pickup, 1},   {GameSounds::Drop, 1},      {GameSounds::Merge, GameSounds::MergeSteps},
                   {GameSounds::Spawn, 1},    {GameSounds::ChestOpen, 1}, {GameSounds::MissionCollected, 1},
                   {GameSounds::Purchase, 1}, {GameSounds::Sale, 1},      {GameSounds::LevelUp, 1},
                   {GameSounds::Button, 1}};
    for (const auto& effect : effects) {
        for (int step = 0; step < effect.Steps; ++step) {
            const std::string name =
                std::string(effect.Name) + (effect.Steps > 1 ? "_" + std::to_string(step) : std::string()) + ".wav";
            EXPECT_TRUE(std::filesystem::is_regular_file(root / "sounds" / name)) << name;
        }
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(root / GameSounds::MusicFile));

    // And the game declares each, so Engine::Audio plays it.
    Audio::Reset();
    // There is no game scene in this test, so the effects are declared by hand before they are
    // played.
    GameSounds::Declare();
    TestSupport::LogCapture log;
    for (const auto& effect : effects) {
        Audio::Play(effect.Name);
    }
    // One entry per effect: the sizes agree only if each play was counted and no two effects share
    // a name. No device is opened here, so this checks the declarations, not the starts.
    EXPECT_EQ(Audio::Played().size(), std::size(effects));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0u) << log.All();
    Audio::Reset();
}

}  // namespace
