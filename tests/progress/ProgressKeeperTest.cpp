// The player's progress in the real game scene: a save restores whole, time away refills as play
// time does (and a clock set back pays nothing), and a save that cannot be used is set aside with
// a message while a new game starts.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "Zelk/Save/CloudAccessorGoogle.h"
#include "common/TestSupport.h"
#include "engine/core/Files.h"
#include "engine/core/Platform.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "game/GameRegistration.h"
#include "game/GameSceneFixture.h"
#include "merge/BoardPart.h"
#include "progress/GameProgress.h"
#include "progress/ProgressKeeper.h"
#include "resources/PlayerLevel.h"

namespace {

using GameSceneTests::GameScene;
using Json = nlohmann::json;
using Zelk::Helper::DateTime;
using Zelk::Helper::TimeSpan;

// Runs a real game scene over a temporary data directory and a clock held in the fixture. Most
// tests play and save one game, change the file, the clock or the settings, then build a second
// scene and look at what its keeper restored. GameProgress is configured before a scene is built,
// because the keeper decides at its start whether to read the save. Many tests switch keeping off
// again while the scene still lives, so that its end writes nothing more. Tests reach the keeper
// by a search through the scene's roots that throws when there is none, since a reference cannot
// be null.
ProgressKeeper& KeeperOf(GameScene& game) {
    const Engine::Scene& scene = game.World->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (ProgressKeeper* found = scene.Root(i).GetComponentInChildren<ProgressKeeper>(true)) {
            return *found;
        }
    }
    throw std::runtime_error("the game scene has no ProgressKeeper");
}

/// The capture as text, without what changes with every save (the seed and the time).
std::string Key(PlayerProgress progress) {
    // The parameter is a copy, so the caller's capture keeps its own seed and time.
    progress.RandomSeed = 0;
    progress.SavedAt = Zelk::Save::SerializableDateTime();
    return GameProgress::ToText(progress);
}

// GoogleTest builds a new fixture for each test, so the directory, the clock and nextDraw start
// afresh. The settings of GameProgress, Platform and PreferenceStore are static and outlive a
// test, which is why SetUp and TearDown set and undo them.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Platform::SetDataDirectory(dir.Path());
        // The reload has to follow the change of directory, so that the preferences, the count of
        // saves among them, belong to this test and not to the one before.
        Engine::PreferenceStore::Reload();
        GameProgress::Configure(true);
        // The lambda reads the member at each call, so a test moves time simply by assigning to
        // now. It holds a pointer to the fixture and must not be called once the fixture is gone.
        GameProgress::SetClockForTests([this] { return now; });
    }
    void TearDown() override {
        // The temporary directory still exists here, because the fixture's members are destroyed
        // only after TearDown.
        GameProgress::Reset();
        Engine::Platform::SetDataDirectory({});
        Engine::PreferenceStore::Reload();
    }
    std::filesystem::path SaveFile() const { return dir.Path() / "progress.json"; }
    // Json::parse throws on text that is not whole JSON, so a half-written file fails the test at
    // this point.
    Json SavedJson() const { return Json::parse(TestSupport::ReadFile(SaveFile())); }

    /// A game with something done in it (items made and moved, energy and a chest's stock spent, a
    /// mission completed), saved; returns the saved capture's key.
    std::string PlayAndSave(const std::function<void(GameScene&)>& more = {}) {
        // An earlier call left keeping switched off, so a test that plays twice needs it switched
        // on again before the scene is built.
        GameProgress::Configure(true);
        GameScene game;
        const auto free = game.FreeTiles(3);
        game.Spawn("shell", 2, free[0]);
        // Spawned by hand so that the mission completed below has its leaf, whatever the chest
        // gives.
        game.Spawn("leaf", 1, free[1]);
        game.Tap(game.ChestAt(0).Owner());  // opens
        game.Tap(game.ChestAt(0).Owner());  // one item, one unit of energy and stock
        game.Tap(game.ChestAt(0).Owner());
        game.Settle();
        game.Missions->RequestCompleteMission(0);  // the first order asks for one leaf of level 1
        // Runs after the mission and before the save, so whatever the callback does is part of the
        // saved game. The default is an empty function, which tests as false.
        if (more) {
            more(game);
        }
        ProgressKeeper& keeper = KeeperOf(game);
        // With true the file is finished when the call returns: the tests read it straight
        // afterwards, without the FlushWrites that the timed saves need.
        EXPECT_TRUE(keeper.SaveNow(true));
        const std::string key = Key(keeper.Capture());
        // The draw has to come after the save. Taken earlier, it would already be behind the saved
        // generator, and the restored game's first draw would be the one after it.
        nextDraw = Engine::Random::Range(0, 1 << 30);
        // The scene ends without another save over this one.
        GameProgress::Configure(false);
        return key;
    }

    TestSupport::TempDir dir;
    // The moment at which games are saved unless a test moves it: noon, which leaves room to go an
    // hour back within the same day.
    DateTime now{2026, 6, 1, 12, 0, 0};
    // Set by PlayAndSave and compared with the first draw the restored game's test makes.
    int nextDraw = 0;
};

TEST_F(ProgressTest, ASaveRestoresTheWholeGame) {
    const std::string saved = PlayAndSave();
    const Json file = SavedJson();
    EXPECT_EQ(file["version"], PlayerProgress::CurrentVersion);
    EXPECT_EQ(file["missions"]["completed"], Json::array({0}));
    // The fixture's starting time, not the machine's. Objects of nlohmann::json compare by
    // content, so the order of the keys plays no part here.
    EXPECT_EQ(file["savedAt"], Json::parse(R"({"year": 2026, "month": 6, "day": 1, "hour": 12, "minute": 0, "second": 0})"));

    GameProgress::Configure(true);
    GameScene game(99);  // another seed: the saved generator wins
    ProgressKeeper& keeper = KeeperOf(game);
    EXPECT_TRUE(keeper.Restored());
    // The counters have run one frame since the restore.
    Json restored = Json::parse(Key(keeper.Capture()));
    Json expected = Json::parse(saved);
    // Accepts a counter that stood still (0) or ran one frame (1/60, about 0.0167 seconds, within
    // 0.0001), then overwrites it with the saved value. Without the overwrite the exact comparison
    // of the two documents below would fail on that single frame.
    auto frameOff = [](Json& counter, const Json& was) {
        const float ran = was["timeToFull"].get<float>() - counter["timeToFull"].get<float>();
        EXPECT_TRUE(ran == 0.0f || std::fabs(ran - 1.0f / 60.0f) < 1e-4f) << ran;
        counter["timeToFull"] = was["timeToFull"];
    };
    frameOff(restored["energy"], expected["energy"]);
    for (std::size_t i = 0; i < expected["chests"].size(); ++i) {
        frameOff(restored["chests"][i], expected["chests"][i]);
    }
    EXPECT_EQ(restored, expected);
    EXPECT_EQ(game.BoardMismatch(), "");
    // The bounds must equal those in PlayAndSave, or the same generator state would still give
    // another number.
    EXPECT_EQ(Engine::Random::Range(0, 1 << 30), nextDraw) << "the generator goes on as the saved game's would";
    EXPECT_EQ(game.HudText(PlayerResourceType::Energy),
              std::to_string(game.Resources->GetResourceValue(PlayerResourceType::Energy)));
}

// Takes the old save along two routes: by hand through ReadText, Check and Apply, where the text
// can be compared exactly, and then as a file that the keeper finds at its own start.
TEST_F(ProgressTest, ASaveOfTheFirstVersionRestoresAndSavesAgainByteForByte) {
    // Written by the runner of its time (saves/progress-v1.script.txt says how): the text and its
    // order of keys are the save's format.
    const std::string text = TestSupport::ReadFile(std::filesystem::path(MB_TEST_SOURCE_DIR) / "progress/saves/progress-v1.json");
    // Called directly because no scene has been built yet in this test.
    RegisterGameClasses();  // the save's members are the game's parts
    const GameProgress::ReadOutcome read = GameProgress::ReadText(text);
    ASSERT_TRUE(read.Progress) << read.Problem;
    EXPECT_EQ(GameProgress::ToText(*read.Progress), text);

    // With keeping off the scene starts as a new game and reads no file, so what Capture returns
    // below comes from Apply alone.
    GameProgress::Configure(false);
    {
        GameScene game;
        ProgressKeeper& keeper = KeeperOf(game);
        ASSERT_EQ(keeper.Check(*read.Progress), "");
        // No time away is given and no frame runs before the capture, so the counters must match
        // to the last digit, without the one-frame allowance of the test above.
        keeper.Apply(*read.Progress, 0.0);
        PlayerProgress again = keeper.Capture();
        // ToText writes the time and the seed too, and both are new in each capture. They are
        // taken from the file so that the remaining members decide the comparison.
        again.SavedAt = read.Progress->SavedAt;
        again.RandomSeed = read.Progress->RandomSeed;
        // Saved again as the current version: the same members, and the level its XP gives (10 XP:
        // level 1) as the highest paid.
        std::string current = text;
        // Both prefixes are 13 characters long, so only the digit changes and the rest of the text
        // stays where it was.
        current.replace(0, std::string(R"({"version":1,)").size(), R"({"version":2,)");
        // Inserts before the last character, the closing brace of the whole object: an ending of
        // }} becomes },"level":{"highestPaid":1}}. The stored file must therefore end in that
        // brace, with no line break after it.
        current.insert(current.size() - 1, R"(,"level":{"highestPaid":1})");
        EXPECT_EQ(GameProgress::ToText(again), current);
        EXPECT_EQ(game.BoardMismatch(), "");
    }
    // And through the keeper's own start, from the file.
    dir.Write("progress.json", text);
    now = DateTime(2026, 12, 25, 5, 27, 15);
    GameProgress::Configure(true);
    GameScene game;
    EXPECT_TRUE(KeeperOf(game).Restored());
    // Only the board is compared, because the energy and chest counters depend on the clock and
    // have already run a frame.
    EXPECT_EQ(Json::parse(Key(KeeperOf(game).Capture()))["board"], Json::parse(text)["board"]);
    GameProgress::Configure(false);
}

TEST_F(ProgressTest, ASaveOfTheSecondVersionRestoresTheLevelAndSavesAgainByteForByte) {
    // Written by the runner that brought the level in (saves/progress-v2.script.txt says how).
    const std::string text = TestSupport::ReadFile(std::filesystem::path(MB_TEST_SOURCE_DIR) / "progress/saves/progress-v2.json");
    RegisterGameClasses();
    const GameProgress::ReadOutcome read = GameProgress::ReadText(text);
    ASSERT_TRUE(read.Progress) << read.Problem;
    EXPECT_EQ(read.Progress->Version, 2);
    // The text has to come back unchanged from reading alone, before a scene is involved.
    EXPECT_EQ(GameProgress::ToText(*read.Progress), text);

    GameProgress::Configure(false);
    GameScene game;
    ProgressKeeper& keeper = KeeperOf(game);
    ASSERT_EQ(keeper.Check(*read.Progress), "");
    keeper.Apply(*read.Progress, 0.0);
    PlayerProgress again = keeper.Capture();
    again.SavedAt = read.Progress->SavedAt;
    again.RandomSeed = read.Progress->RandomSeed;
    // Version 2 is the one the game writes, so the text needs no edit here, unlike that of the
    // first version.
    EXPECT_EQ(GameProgress::ToText(again), text);
    const PlayerLevel* level = GameParts::FindInScene<PlayerLevel>(game.World->ActiveScene(), true);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Level(), 2);
    // The highest level paid must come back together with the XP. Equal to the level, it leaves no
    // reward owing, and the gems stay at the saved 11.
    EXPECT_EQ(level->HighestLevelPaid(), 2);
    EXPECT_EQ(game.Resources->GetResourceValue(PlayerResourceType::Gems), 11) << "the restore paid no level again";
}

TEST_F(ProgressTest, TheRestoredBoardPlaysOn) {
    // Two equal stars are added so that the restored game has a pair that can merge.
    PlayAndSave([](GameScene& game) {
        const auto free = game.FreeTiles(2);
        game.Spawn("star", 0, free[0]);
        game.Spawn("star", 0, free[1]);
    });
    const Json file = SavedJson();
    GameProgress::Configure(true);
    GameScene game;
    std::vector<BoardPosition> stars;
    // The positions are read from the file, so the drag below relies on the restore having put the
    // items exactly where the save says.
    for (const Json& item : file["board"]["items"]) {
        if (item["type"] == "star" && item["level"] == 0) {
            stars.emplace_back(item["x"].get<int>(), item["y"].get<int>());
        }
    }
    // Stops the test before the two indexed reads below, and also if another star of level 0 made
    // the pair ambiguous.
    ASSERT_EQ(stars.size(), 2u);
    game.Drag(stars[0], stars[1]);
    const MergeItem* merged = game.ItemAt(stars[1]);
    ASSERT_NE(merged, nullptr);
    // Two items of level 0 give one of level 1, on the tile the drag ended on.
    EXPECT_EQ(merged->Level(), 1);
    EXPECT_EQ(game.BoardMismatch(), "");
}

// While an item is dragged its tile is free, so its old position may belong to another item by the
// time of the capture. The save has to find it a place of its own.
TEST_F(ProgressTest, AnItemInTheAirWhenTheSaveIsTakenLandsOnAFreeTileNeverOnAnother) {
    GameScene game;
    const auto free = game.FreeTiles(1);
    MergeItem& lifted = game.Spawn("star", 3, free[0]);
    // Lifted off its tile by a drag, and the tile taken by a new item meanwhile.
    game.Down(game.PointOf(free[0]));
    game.Move(game.PointOf(free[0]) + Engine::Vector2{60.0f, 60.0f});
    game.Move(game.PointOf(free[0]) + Engine::Vector2{120.0f, 120.0f});
    // Needed before the gem is spawned: if the star still held its tile, the case under test would
    // not arise.
    ASSERT_FALSE(game.Tile(free[0]).IsOccupied());
    game.Spawn("gem", 0, free[0]);

    ProgressKeeper& keeper = KeeperOf(game);
    const PlayerProgress progress = keeper.Capture();
    // The keeper's own check, which refuses two items on one tile, must accept what the keeper
    // captured.
    EXPECT_EQ(keeper.Check(progress), "");
    const SavedBoard& board = progress.Get<SavedBoard>("board");
    // Both the lifted star and the gem that took its tile have to be in the save, so the counts
    // must agree.
    ASSERT_EQ(board.items.size(), game.Registry->ActiveMergeItems().size());
    bool found = false;
    for (const SavedItem& item : board.items) {
        if (item.type == "star" && item.level == 3) {
            found = true;
            EXPECT_FALSE(item.x == free[0].XCoord() && item.y == free[0].YCoord());
            const GridTile& tile = game.Tile(BoardPosition(item.x, item.y));
            // The chosen tile may already be held by the lifted item itself, which is no clash.
            EXPECT_TRUE(!tile.IsOccupied() || tile.OccupyingBoardItem() == &lifted)
                << "(" << item.x << ", " << item.y << ") holds another item";
        }
    }
    EXPECT_TRUE(found) << "the lifted " << lifted.TypeId().ItemId() << " is kept";
    // Ends the drag before the scene is destroyed.
    game.Up(game.PointOf(free[0]) + Engine::Vector2{120.0f, 120.0f});
    GameProgress::Configure(false);
}

TEST_F(ProgressTest, ASaveWithASmallerOfferGetsItFilledUp) {
    PlayAndSave();
    Json save = SavedJson();
    // Leaves the offer one mission short. The copy made next holds the missions that must survive
    // the restore.
    save["missions"]["offered"].erase(save["missions"]["offered"].size() - 1);
    const Json offeredThen = save["missions"]["offered"];
    dir.Write("progress.json", save.dump());
    GameProgress::Configure(true);
    GameScene game;
    ASSERT_TRUE(KeeperOf(game).Restored());
    std::vector<int> offered;
    for (const SellMission* mission : game.Missions->ActiveMissions()) {
        offered.push_back(mission->MissionId());
    }
    // Also guards the loop below, which reads offered at the indexes of the shorter saved list.
    ASSERT_EQ(static_cast<int>(offered.size()), game.Missions->ActiveMissionsAtOneTime());
    for (std::size_t i = 0; i < offeredThen.size(); ++i) {
        // The saved missions keep their places at the front, and the one that fills the gap comes
        // after them.
        EXPECT_EQ(offered[i], offeredThen[i].get<int>());
    }
    GameProgress::Configure(false);
}

TEST_F(ProgressTest, TimeAwayRefillsEnergyAndChestsAsPlayTimeWould) {
    PlayAndSave();
    const Json file = SavedJson();
    // Both counters must have something left to refill, or the checks after the day away would
    // pass without any refill.
    ASSERT_GT(file["energy"]["timeToFull"].get<float>(), 0.0f);
    ASSERT_GT(file["chests"][0]["timeToFull"].get<float>(), 0.0f);
    // The index relies on the order of the saved resources, with Energy as the fourth entry.
    const int energyTotal = file["resources"][3]["value"].get<int>();

    // 24 * 3600 is 86,400 seconds, enough to fill the energy and the chest completely.
    now = now + TimeSpan::FromSeconds(24 * 3600);
    GameProgress::Configure(true);
    GameScene game;
    const EnergyComponent& energy = *game.Energy->Energy();
    EXPECT_EQ(energy.GetCurrentEnergyTotal(), energy.MaxEnergy());
    // Exactly zero: a refill longer than needed stops at full and does not run below it.
    EXPECT_EQ(game.ChestAt(0).EnergyComponent()->CurrentTimeToMaxEnergy(), 0.0f);
    // The Energy total follows the refill as it does in play.
    EXPECT_GT(game.Resources->GetResourceValue(PlayerResourceType::Energy), energyTotal);
}

TEST_F(ProgressTest, AClockSetBackPaysNothingAndTheMomentPaidStays) {
    PlayAndSave();
    const Json file = SavedJson();
    const float savedEnergy = file["energy"]["timeToFull"].get<float>();

    // The save was made at 12:00 and the clock now reads 11:00, so the time away would be minus
    // one hour.
    now = now - TimeSpan::FromSeconds(3600);
    GameProgress::Configure(true);
    {
        GameScene game;
        // One frame of play since the restore, nothing for the hour the clock went back.
        EXPECT_NEAR(game.Energy->Energy()->CurrentTimeToMaxEnergy(), savedEnergy - 1.0f / 60.0f, 1e-4f);
        ASSERT_TRUE(KeeperOf(game).SaveNow(true));
        GameProgress::Configure(false);
    }
    // Saved at the moment already paid for, not at the clock's earlier time: putting the clock
    // right again pays only the time after it.
    EXPECT_EQ(SavedJson()["savedAt"]["hour"], 12);
}

// Follows the count of saves through four stages: a new game, a still one, a changed one and a
// paused one.
TEST_F(ProgressTest, SavesOnPauseAndEveryFewSecondsWhileSomethingChanged) {
    GameScene game;
    ProgressKeeper& keeper = KeeperOf(game);
    Zelk::Save::CloudAccessorGoogle cloud;
    // Half a second beyond the interval, so that the save falls due within the frames run here.
    game.Seconds(keeper.SaveInterval() + 0.5f);
    // Timed saves are written in the background, so the test waits for them before it looks at the
    // file or the count.
    GameProgress::FlushWrites();
    EXPECT_TRUE(std::filesystem::exists(SaveFile())) << "a new game is saved once it has run a little";
    const int saves = cloud.GetInt(ProgressKeeper::SavesKey);
    EXPECT_EQ(saves, 1);

    game.Seconds(keeper.SaveInterval() * 2.0f);
    GameProgress::FlushWrites();
    EXPECT_EQ(cloud.GetInt(ProgressKeeper::SavesKey), saves) << "nothing changed, nothing written";

    game.Spawn("gem", 1, game.FreeTiles(1)[0]);
    game.Seconds(keeper.SaveInterval() + 0.5f);
    GameProgress::FlushWrites();
    EXPECT_EQ(cloud.GetInt(ProgressKeeper::SavesKey), saves + 1);
    EXPECT_EQ(SavedJson()["board"]["items"].size(), game.Registry->ActiveMergeItems().size());

    game.World->SetPaused(true);
    // The count is read with no FlushWrites in between. The gem was already saved, so this save
    // comes from the pause itself.
    EXPECT_EQ(cloud.GetInt(ProgressKeeper::SavesKey), saves + 2) << "a pause waits until its save is written";
    GameProgress::Configure(false);
}

TEST_F(ProgressTest, ASaveIsDueOnlyWhileSomethingChangedSinceTheLast) {
    GameScene game;
    ProgressKeeper& keeper = KeeperOf(game);
    constexpr double Never = Engine::Component::NeverDue;
    // Building the scene has already run one frame, which is taken off the interval.
    EXPECT_NEAR(keeper.NextFrameDue(), keeper.SaveInterval() - 1.0 / 60.0, 1e-4) << "a new game, not saved yet";
    game.Seconds(keeper.SaveInterval() + 0.5f);
    GameProgress::FlushWrites();
    EXPECT_EQ(keeper.NextFrameDue(), Never) << "saved, and still since";
    game.Spawn("gem", 1, game.FreeTiles(1)[0]);
    game.Seconds(1.0f);
    // Only a range is checked, because the wait counts from the moment the keeper notices the
    // change.
    EXPECT_GT(keeper.NextFrameDue(), 0.0);
    EXPECT_LT(keeper.NextFrameDue(), keeper.SaveInterval());
    GameProgress::Configure(false);
    // The gem has not been saved yet, and still no save is due once keeping is off.
    EXPECT_EQ(keeper.NextFrameDue(), Never) << "a run that keeps nothing";
}

TEST_F(ProgressTest, ARunThatDoesNotKeepTheProgressNeitherReadsNorWrites) {
    PlayAndSave();
    const std::string before = TestSupport::ReadFile(SaveFile());
    GameProgress::Configure(false);
    GameScene game;
    EXPECT_FALSE(KeeperOf(game).Restored());
    EXPECT_FALSE(KeeperOf(game).SaveNow());
    // Play time and then a pause: the two occasions on which a game that keeps its progress would
    // save by itself.
    game.Seconds(10.0f);
    game.World->SetPaused(true);
    EXPECT_EQ(TestSupport::ReadFile(SaveFile()), before);
}

TEST_F(ProgressTest, ANewGameSetsTheSaveAsideAndDeletesNothing) {
    PlayAndSave();
    const std::string first = TestSupport::ReadFile(SaveFile());
    EXPECT_TRUE(GameProgress::StartNewGame());
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    EXPECT_EQ(TestSupport::ReadFile(dir.Path() / "progress.json.old-1"), first);
    // The first save has been moved away, so this plays a new game and leaves a new file to set
    // aside.
    PlayAndSave();
    EXPECT_TRUE(GameProgress::StartNewGame());
    // The number goes up because old-1 is taken, so the earlier save is not overwritten.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "progress.json.old-2"));
    EXPECT_TRUE(GameProgress::StartNewGame()) << "nothing to set aside";
}

// A full disk: the save fails with a warning naming the file and why, the previous save stays
// whole, and the next save that can be written is.
TEST_F(ProgressTest, ASaveOnAFullDiskKeepsThePreviousSaveWhole) {
    PlayAndSave();
    const std::string before = TestSupport::ReadFile(SaveFile());
    GameProgress::Configure(true);
    GameScene game;
    ASSERT_TRUE(KeeperOf(game).Restored());
    // Gives the game something the previous save lacks, so that the later save can be told from it
    // by its text.
    game.Spawn("leaf", 0, game.FreeTiles(1)[0]);

    TestSupport::LogCapture log;
    // The failure is set for the whole process and holds until it is cleared, so it is switched
    // off directly after the one save that should meet it.
    Engine::Files::FailWritesForTests(Engine::Files::WriteStep::Write, ENOSPC);
    EXPECT_FALSE(KeeperOf(game).SaveNow(true));
    Engine::Files::FailWritesForTests(Engine::Files::WriteStep::None, 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "The game cannot be saved: Cannot write '" + SaveFile().string() +
                                                       "': No space left on device"),
              1u)
        << log.All();
    EXPECT_EQ(TestSupport::ReadFile(SaveFile()), before);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        // A search backwards from position 0 returns 0 only if the name starts with the prefix.
        // The failed save must leave no partly written file of that kind in the directory.
        EXPECT_NE(entry.path().filename().string().rfind(".progress.json.", 0), 0u) << entry.path();
    }

    EXPECT_TRUE(KeeperOf(game).SaveNow(true));
    EXPECT_NE(TestSupport::ReadFile(SaveFile()), before);
    // Different text alone could be broken text, so the new file is read back as well.
    EXPECT_TRUE(GameProgress::Read(SaveFile()).Progress.has_value());
    GameProgress::Configure(false);
}

// One way to spoil a save. Make receives its own copy of a good save and returns the text to put
// in the file, Message is a part of the expected warning, and Name ends the test's name, so it has
// to be unique and made of letters and digits.
struct BrokenSave {
    const char* Name;
    std::function<std::string(Json)> Make;
    const char* Message;
};

// ProgressTest already derives from ::testing::Test, so only the parameter interface is added.
// Deriving from TestWithParam would bring in a second Test base.
class BrokenSaveTest : public ProgressTest, public ::testing::WithParamInterface<BrokenSave> {};

TEST_P(BrokenSaveTest, IsSetAsideWithAMessageAndANewGameStarts) {
    PlayAndSave();
    // Made from a played game because several rows need its contents: a completed mission, and at
    // least two items on the board.
    const std::string text = GetParam().Make(SavedJson());
    dir.Write("progress.json", text);

    // Starts before the scene is built, since the warnings come while the keeper starts.
    TestSupport::LogCapture log;
    GameProgress::Configure(true);
    GameScene game;
    EXPECT_FALSE(KeeperOf(game).Restored());
    const std::string aside = (dir.Path() / "progress.json.bad-1").string();
    // Compared byte for byte, so that nothing of a damaged save is lost or tidied up on the way.
    EXPECT_EQ(TestSupport::ReadFile(aside), text) << "set aside as it was";
    // The three counts look for parts of the warning: which file, why, and where it went. Each
    // part has to appear exactly once.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "The saved game '" + SaveFile().string() + "' cannot be restored: "), 1u)
        << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, GetParam().Message), 1u) << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "set aside as '" + aside + "'"), 1u) << log.All();
    // The new game's start: only the locked starting items, the first missions.
    EXPECT_EQ(game.BoardMismatch(), "");
    for (const auto& item : game.Registry->ActiveMergeItems()) {
        // PlayAndSave had put unlocked items on the board, so an unlocked one here would mean that
        // part of the broken save got in.
        EXPECT_TRUE(item->IsLocked());
    }
    EXPECT_TRUE(game.Missions->CompletedMissions().empty());
    // The new game is saved over nothing: the broken one stays beside it.
    ASSERT_TRUE(KeeperOf(game).SaveNow(true));
    EXPECT_TRUE(std::filesystem::exists(aside));
    GameProgress::Configure(false);
}

std::string Cut(const Json& save) {
    const std::string text = save.dump();
    // Half of the text leaves the outer object without its closing brace, so it cannot parse as
    // whole JSON.
    return text.substr(0, text.size() / 2);
}

// Each row spoils one thing in a good save. Some values sit just past a limit: x = 7 on a board 7
// wide, whose columns run from 0 to 6, and version 3 where 2 is the current one. The NewerVersion
// row and its message have to move along when PlayerProgress::CurrentVersion is raised.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenSaveTest,
    ::testing::Values(
        BrokenSave{"Empty", [](Json) { return std::string(); }, "it is empty (cut short)"},
        BrokenSave{"CutShort", [](Json s) { return Cut(s); }, "it is not whole JSON (cut short or corrupt)"},
        BrokenSave{"Garbage", [](Json) { return std::string("\x01\x02garbage"); }, "it is not whole JSON"},
        BrokenSave{"NotAnObject", [](Json) { return std::string("[1, 2]"); }, "it holds an array, not a saved game"},
        BrokenSave{"NoVersion", [](Json s) { s.erase("version"); return s.dump(); }, "it has no version number"},
        BrokenSave{"NewerVersion", [](Json s) { s["version"] = 3; return s.dump(); },
                   "it was saved by a newer version of the game (save version 3, this game reads up to 2)"},
        BrokenSave{"MemberMissing", [](Json s) { s.erase("board"); return s.dump(); }, "it has no 'board' (cut short)"},
        BrokenSave{"WrongKind", [](Json s) { s["energy"]["timeToFull"] = "soon"; return s.dump(); }, "timeToFull"},
        BrokenSave{"UnknownMember", [](Json s) { s["board"]["colour"] = "red"; return s.dump(); }, "colour"},
        BrokenSave{"UnknownItemType", [](Json s) { s["board"]["items"][0]["type"] = "moon"; return s.dump(); },
                   "board.items[0] is of the item type 'moon', which the content no longer has"},
        BrokenSave{"LevelTheTypeLacks", [](Json s) { s["board"]["items"][0]["level"] = 40; return s.dump(); },
                   "board.items[0]: "},
        BrokenSave{"OffTheBoard", [](Json s) { s["board"]["items"][0]["x"] = 7; return s.dump(); }, "off the board"},
        BrokenSave{"TwoOnOneTile",
                   [](Json s) {
                       // Both coordinates are copied, so the second item lies on the tile of the
                       // first. The message names items[1], the later of the two.
                       s["board"]["items"][1]["x"] = s["board"]["items"][0]["x"];
                       s["board"]["items"][1]["y"] = s["board"]["items"][0]["y"];
                       return s.dump();
                   },
                   "board.items[1] lies on"},
        BrokenSave{"AnotherBoardSize", [](Json s) { s["board"]["width"] = 6; return s.dump(); },
                   "its board is 6 x 9 but the game's is 7 x 9"},
        BrokenSave{"ImpossibleDate", [](Json s) { s["savedAt"]["month"] = 13; return s.dump(); },
                   "its savedAt is not a date"},
        BrokenSave{"NegativeRefillTime", [](Json s) { s["chests"][1]["timeToFull"] = -5.0; return s.dump(); },
                   "chests[1] has the refill time"},
        BrokenSave{"UnknownResource", [](Json s) { s["resources"][0]["resource"] = "Diamonds"; return s.dump(); },
                   "resources[0] names the unknown resource 'Diamonds'"},
        BrokenSave{"MissionNeverMade", [](Json s) { s["missions"]["offered"][0] = 500; return s.dump(); },
                   "which was never made"},
        BrokenSave{"MissionOfferedAndCompleted",
                   [](Json s) {
                       // Mission 0, which PlayAndSave completed, now stands in the offer too. The
                       // number itself is a real mission, so only the repetition can be refused.
                       s["missions"]["offered"][0] = s["missions"]["completed"][0];
                       return s.dump();
                   },
                   "a second time"},
        BrokenSave{"MissionOfUnknownType",
                   [](Json s) {
                       // Changes the requirement and leaves the board alone, which shows that item
                       // types are checked in missions as well as in items.
                       s["missions"]["all"][2]["requirements"][0]["type"] = "moon";
                       return s.dump();
                   },
                   "missions.all[2].requirements[0] asks for the item type 'moon'"},
        BrokenSave{"LevelMissing", [](Json s) { s.erase("level"); return s.dump(); }, "it has no 'level' (cut short)"},
        BrokenSave{"NoLevel", [](Json s) { s["level"]["highestPaid"] = 0; return s.dump(); },
                   "level.highestPaid is 0, not a level (levels start at 1)"}),
    [](const ::testing::TestParamInfo<BrokenSave>& info) { return std::string(info.param.Name); });

}  // namespace
