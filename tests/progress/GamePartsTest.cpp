// The game's parts (GameParts), as the keeper, the runner's dump and the validator walk them: each
// save member captures, checks and puts back its own state, a save without one is refused naming
// it, every dump section is registered, and time away is paid the same way by a restart and a
// return from the background.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "Zelk/Serialization/ReflectionJson.h"
#include "chests/ChestsPart.h"
#include "common/TestSupport.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Platform.h"
#include "engine/core/PreferenceStore.h"
#include "game/GameSceneFixture.h"
#include "progress/GameParts.h"
#include "progress/GameProgress.h"
#include "progress/ProgressKeeper.h"
#include "progress/SavePart.h"

namespace {

using GameSceneTests::GameScene;
using Json = nlohmann::json;

// The save's members in the save's order, and the dump's sections: a new part adds its rows here.
const std::vector<std::string> SaveMembers = {"board", "resources", "energy", "chests", "missions", "level"};
const std::vector<std::string> DumpSections = {
    "board", "registry", "resources", "hud", "info", "energy", "chests", "missions", "orderStrip", "missionBoard",
    "level", "view", "shopPos", "boardPos", "shop", "outOfEnergy", "sell", "adverts", "attribution", "audio",
    "settings", "progress"};

ProgressKeeper& KeeperOf(GameScene& game) {
    ProgressKeeper* keeper = GameParts::FindInScene<ProgressKeeper>(game.World->ActiveScene(), true);
    if (!keeper) {
        throw std::runtime_error("the game scene has no ProgressKeeper");
    }
    return *keeper;
}

const SavePart& Member(const std::string& key) {
    for (const SavePart* member : GameParts::SaveParts()) {
        if (member->Key == key) {
            return *member;
        }
    }
    throw std::runtime_error("no save member '" + key + "' is registered");
}

/// A record as the save writes it.
std::string TextOf(const SavePart& member, const std::any& record) {
    Zelk::Serialization::JsonWriter out;
    Zelk::Serialization::JsonContext context;
    member.Write(record, out, context);
    EXPECT_TRUE(context.Errors.empty());
    return out.Text;
}

/// Something done in every part: items made and merged, energy and a chest's stock spent, an order
/// collected (which pays resources), XP enough for the next level (which pays its reward).
void Play(GameScene& game) {
    const auto free = game.FreeTiles(3);
    game.Spawn("shell", 2, free[0]);
    game.Spawn("leaf", 1, free[1]);
    game.Tap(game.ChestAt(0).Owner());  // opens
    game.Tap(game.ChestAt(0).Owner());  // one item, one unit of energy and of stock
    game.Settle();
    game.Missions->RequestCompleteMission(0);  // the first order asks for one leaf of level 1
    game.Resources->IncrementResource(PlayerResourceType::XP, 50);
    game.Settle();
}

class GamePartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Platform::SetDataDirectory(dir.Path());
        Engine::PreferenceStore::Reload();
    }
    void TearDown() override {
        GameProgress::Reset();
        Engine::Platform::SetDataDirectory({});
        Engine::PreferenceStore::Reload();
    }

    TestSupport::TempDir dir;
};

TEST_F(GamePartsTest, EachSubsystemIsRegisteredOnceAndTheSaveKeepsItsOrder) {
    GameScene game;  // registers the game's classes and parts
    std::vector<std::string> names;
    for (const GamePart& part : GameParts::All()) {
        names.push_back(part.Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"board", "resources", "energy and chests", "missions", "player level",
                                               "shop view", "selling", "adverts", "attribution", "sound",
                                               "progress"}));
    std::vector<std::string> members;
    for (const SavePart* member : GameParts::SaveParts()) {
        members.push_back(member->Key);
    }
    EXPECT_EQ(members, SaveMembers);
    std::vector<std::string> sections;
    for (const GamePart& part : GameParts::All()) {
        for (const DumpSection& section : part.Dump) {
            sections.push_back(section.Key);
        }
    }
    EXPECT_EQ(sections, DumpSections);
    // The dump has each of them, through the runner's hooks.
    const std::vector<std::string> registered = Engine::StateDump::SectionKeys();
    for (const std::string& key : DumpSections) {
        EXPECT_NE(std::find(registered.begin(), registered.end(), key), registered.end()) << key;
    }
}

class SaveMemberTest : public GamePartsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SaveMemberTest, CapturesChecksAndPutsBackItsOwnState) {
    const std::string& key = GetParam();
    std::any played;
    {
        GameScene game;
        Play(game);
        played = Member(key).Capture(game.World->ActiveScene());
    }
    GameScene fresh(99);
    Engine::Scene& scene = fresh.World->ActiveScene();
    const SavePart& member = Member(key);
    ASSERT_NE(TextOf(member, member.Capture(scene)), TextOf(member, played)) << "the play changed nothing of " << key;
    EXPECT_EQ(member.Check(played, scene), "");
    member.Apply(played, scene);
    EXPECT_EQ(TextOf(member, member.Capture(scene)), TextOf(member, played));
    EXPECT_EQ(fresh.BoardMismatch(), "");
}

TEST_P(SaveMemberTest, ASaveWithoutItIsRefusedNamingIt) {
    const std::string& key = GetParam();
    GameScene game;
    Play(game);
    ProgressKeeper& keeper = KeeperOf(game);
    PlayerProgress progress = keeper.Capture();
    Json text = Json::parse(GameProgress::ToText(progress));
    ASSERT_TRUE(text.contains(key));
    text.erase(key);
    const GameProgress::ReadOutcome read = GameProgress::ReadText(text.dump());
    EXPECT_FALSE(read.Progress);
    EXPECT_EQ(read.Problem, "it has no '" + key + "' (cut short)");

    std::erase_if(progress.Parts, [&](const auto& part) { return part.first == key; });
    EXPECT_EQ(keeper.Check(progress), "it has no '" + key + "' (cut short)");
}

INSTANTIATE_TEST_SUITE_P(Table, SaveMemberTest, ::testing::ValuesIn(SaveMembers),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_F(GamePartsTest, EveryDumpSectionOfTheGameSceneIsFilled) {
    GameScene game;
    const Json dump = Engine::StateDump::Build(*game.World);
    for (const GamePart& part : GameParts::All()) {
        for (const DumpSection& section : part.Dump) {
            Json value;
            const bool filled = section.Fill(game.World->ActiveScene(), value);
            // The adverts and attribution start with the runner's start-up hooks, which this scene
            // runs without: the runner's own test sees them.
            if (section.Key == "adverts" || section.Key == "attribution") {
                EXPECT_EQ(filled, dump.contains(section.Key)) << section.Key;
                continue;
            }
            ASSERT_TRUE(filled) << section.Key;
            EXPECT_EQ(dump.at(section.Key), value) << section.Key;
        }
    }
}

TEST_F(GamePartsTest, AReturnFromTheBackgroundPaysTimeAwayAsARestartDoes) {
    PlayerProgress played;
    {
        GameScene game;
        Play(game);
        played = KeeperOf(game).Capture();
    }
    const double away = 45.5;
    std::string restarted;
    {
        GameScene game(3);
        KeeperOf(game).Apply(played, away);
        restarted = GameProgress::ToText(KeeperOf(game).Capture());
    }
    GameScene resumed(3);  // one world at a time
    KeeperOf(resumed).Apply(played, 0.0);
    const int energyBefore = resumed.Resources->GetResourceValue(PlayerResourceType::Energy);
    KeeperOf(resumed).PayTimeAway(away);
    EXPECT_EQ(GameProgress::ToText(KeeperOf(resumed).Capture()), restarted);
    EXPECT_GT(resumed.Resources->GetResourceValue(PlayerResourceType::Energy), energyBefore)
        << "the refill reaches the Energy total as a refill in play does";
}

TEST_F(GamePartsTest, ASaveFromBeforeAMemberExistedRestoresWithThatPartAsNew) {
    GameScene game;
    const std::string text = TestSupport::ReadFile(std::filesystem::path(MB_TEST_SOURCE_DIR) / "progress/saves/progress-v1.json");
    // A part that a later save version brings in, kept in a counter.
    bool applied = false;
    GamePart later{.Name = "later part",
                   .Save = {MakeSavePart<SavedCounter>(
                       "later", [](const Engine::Scene&) { return SavedCounter{2.5f}; },
                       [](const SavedCounter&, const Engine::Scene&) { return std::string(); },
                       [&applied](const SavedCounter&, Engine::Scene&) { applied = true; },
                       PlayerProgress::CurrentVersion + 1)}};
    GameParts::Register(std::move(later));
    struct Unregister {
        ~Unregister() { GameParts::Unregister("later part"); }
    } unregister;

    const GameProgress::ReadOutcome read = GameProgress::ReadText(text);
    ASSERT_TRUE(read.Progress) << read.Problem;
    EXPECT_EQ(read.Progress->Find("later"), nullptr);
    ProgressKeeper& keeper = KeeperOf(game);
    EXPECT_EQ(keeper.Check(*read.Progress), "");
    keeper.Apply(*read.Progress, 0.0);
    EXPECT_FALSE(applied) << "the part's new-game state stands";
    // A save of this version that lacks a member this version has is cut short.
    Json cut = Json::parse(text);
    cut.erase("missions");
    EXPECT_EQ(GameProgress::ReadText(cut.dump()).Problem, "it has no 'missions' (cut short)");
    // And the new member is written after the others, read back, and put in.
    PlayerProgress now = keeper.Capture();
    const std::string written = GameProgress::ToText(now);
    EXPECT_NE(written.find(R"("missions":{)"), std::string::npos);
    EXPECT_TRUE(written.ends_with(R"(,"later":{"timeToFull":2.5}})")) << written;
    const GameProgress::ReadOutcome again = GameProgress::ReadText(written);
    ASSERT_TRUE(again.Progress) << again.Problem;
    keeper.Apply(*again.Progress, 0.0);
    EXPECT_TRUE(applied);
}

}  // namespace
