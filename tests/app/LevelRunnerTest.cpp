// The player's level and the energy's wait through the real runner: the dump's "level" and
// "hud.energyNext", a level reached by orders paid once and shown again by a --continue run, an
// order paying negative XP that counts the level down and back without paying twice, saves of the
// first and second version restoring, and a broken level table named at load while the game goes on.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunnerDump.h"
#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using AppTests::Describe;
using AppTests::Point;

Json Fixture(const char* name) {
    return Json::parse(TestSupport::ReadFile(fs::path(MB_TEST_SOURCE_DIR) / "progress/saves" / name));
}

class LevelRunner : public ::testing::Test {
protected:
    fs::path Data() const { return dir.Path() / "data"; }
    fs::path SaveFile() const { return Data() / "progress.json"; }
    void WriteSave(const Json& save) {
        fs::create_directories(Data());
        std::ofstream(SaveFile(), std::ios::binary | std::ios::trunc) << save.dump();
    }

    /// A run with the shared data directory; `script` empty runs two frames. Returns the dump.
    Json Run(const std::string& script, const std::vector<std::string>& extra = {}, AppTests::ProcessResult* out = nullptr) {
        const auto run = AppTests::RunForDump(
            dir, script, AppTests::Joined({"--headless", "--seed", "7", "--data-dir", Data().string()}, extra));
        EXPECT_EQ(run.Result.ExitCode, 0) << Describe(run.Result);
        if (out) {
            *out = run.Result;
        }
        return run.Dump;
    }

    const Json& Start() {
        if (start.is_null()) {
            start = Run("");
        }
        return start;
    }
    std::string Tap(const char* pointer) { return "tap " + Point(Start()[Json::json_pointer(pointer)]) + "\n"; }

    /// The items of the first four authored orders, and each collected from the first slot with a
    /// tap: 10 + 10 + 20 + 20 XP, level 2 (50 XP) at the fourth.
    std::string FirstFourOrders() {
        std::string script =
            "spawn leaf 1 0 7\nspawn shell 1 1 7\nspawn flower 1 2 7\nspawn flower 1 3 7\nspawn gem 1 4 7\n"
            "spawn star 1 5 7\nwait 1\n" +
            Tap("/missionBoard/openPos") + "wait 30\n";
        for (int order = 0; order < 4; ++order) {
            script += Tap("/missionBoard/slots/0/collectPos") + "wait 20\n";
        }
        return script;
    }

    TestSupport::TempDir dir;
    Json start;
};

TEST_F(LevelRunner, TheDumpHasTheLevelAndTheEnergysWait) {
    const Json& begin = Start();
    EXPECT_EQ(begin["level"], Json::parse(R"({"level": 1, "xp": 0, "xpForNext": 50, "bannerShown": false})"));
    EXPECT_EQ(begin["hud"]["energyNext"], "Full");

    // One unit spent on the chest; 20 seconds a unit.
    const std::string chest = Tap("/chests/0/pos");
    const Json spent = Run(chest + "wait 5\n" + chest + "wait 440\n");
    EXPECT_EQ(spent["energy"]["count"], 49);
    EXPECT_EQ(spent["energy"]["secondsToNext"], 13);
    EXPECT_EQ(spent["hud"]["energyNext"], "+1 in 0:13");
    const Json refilled = Run(chest + "wait 5\n" + chest + "wait 1240\n");
    EXPECT_EQ(refilled["energy"]["count"], 50);
    EXPECT_EQ(refilled["hud"]["energyNext"], "Full");
}

TEST_F(LevelRunner, ALevelReachedByOrdersPaysOnceAndAContinuedGameShowsTheSameLevel) {
    const Json reached = Run(FirstFourOrders(), {"--continue"});
    EXPECT_EQ(reached["missions"]["completed"], Json::parse("[0, 1, 2, 3]"));
    EXPECT_EQ(reached["level"], Json::parse(R"({"level": 2, "xp": 60, "xpForNext": 120, "bannerShown": true})"));
    // The orders paid 1 + 1 + 2 + 2 gems, level 2 another 5.
    EXPECT_EQ(reached["resources"]["Gems"], 11);
    EXPECT_EQ(reached["errors"], 0);

    const Json gone = Run(FirstFourOrders() + "wait 120\n");
    EXPECT_EQ(gone["level"]["bannerShown"], false) << "the banner goes after about two seconds";
    EXPECT_EQ(gone["hud"]["Gems"], "11") << "the HUD counted up to the reward";

    const Json saved = Json::parse(TestSupport::ReadFile(SaveFile()));
    EXPECT_EQ(saved["version"], 2);
    EXPECT_EQ(saved["level"], Json::parse(R"({"highestPaid": 2})"));

    AppTests::ProcessResult result;
    const Json again = Run("", {"--continue"}, &result);
    EXPECT_EQ(again["progress"]["restored"], true) << Describe(result);
    EXPECT_EQ(again["level"], Json::parse(R"({"level": 2, "xp": 60, "xpForNext": 120, "bannerShown": false})"));
    EXPECT_EQ(again["resources"]["Gems"], 11) << "a restore pays no level again";
    EXPECT_EQ(again["errors"], 0);
}

TEST_F(LevelRunner, AnOrderPayingNegativeXPCountsTheLevelDownAndBackWithoutPayingTwice) {
    // The save of the second version (level 2 paid, 60 XP, 11 gems), with the next order paying XP
    // at a negative multiplier's rate: a leaf of level 2 for -30 XP (and 8 gold, 2 gems); the
    // order after it (a shell of level 2 and a flower of level 1) pays 30 XP and 3 gems.
    Json save = Fixture("progress-v2.json");
    ASSERT_EQ(save["missions"]["offered"][0], 4);
    Json& rewards = save["missions"]["all"][4]["rewards"];
    ASSERT_EQ(rewards[0]["resource"], "XP");
    rewards[0]["amount"] = -30;
    WriteSave(save);
    const std::string collect = Tap("/missionBoard/slots/0/collectPos");
    // The items are made once the save is back (the keeper restores on its first frame).
    const std::string down =
        "wait 2\nspawn leaf 2 0 0\nwait 1\n" + Tap("/missionBoard/openPos") + "wait 30\n" + collect + "wait 20\n";
    const Json lower = Run(down + Tap("/missionBoard/closePos") + "wait 5\n", {"--continue"});
    EXPECT_EQ(lower["level"], Json::parse(R"({"level": 1, "xp": 30, "xpForNext": 50, "bannerShown": false})"));
    EXPECT_EQ(lower["resources"]["Gems"], 13);

    const std::string up = "wait 2\nspawn shell 2 1 0\nspawn flower 1 2 0\nwait 1\n" + Tap("/missionBoard/openPos") +
                           "wait 30\n" + collect + "wait 20\n";
    const Json back = Run(up, {"--continue"});
    EXPECT_EQ(back["missions"]["completed"], Json::parse("[0, 1, 2, 3, 4, 5]"));
    EXPECT_EQ(back["level"], Json::parse(R"({"level": 2, "xp": 60, "xpForNext": 120, "bannerShown": false})"));
    EXPECT_EQ(back["resources"]["Gems"], 16) << "only the order's 3 gems: level 2 was paid before";
    EXPECT_EQ(Json::parse(TestSupport::ReadFile(SaveFile()))["level"]["highestPaid"], 2);
}

TEST_F(LevelRunner, SavesOfTheFirstAndSecondVersionRestore) {
    // A save of the first version holds no level: it restores with the level its XP gives, paid.
    Json old = Fixture("progress-v1.json");
    ASSERT_EQ(old["version"], 1);
    ASSERT_EQ(old["resources"][0]["resource"], "XP");
    old["resources"][0]["value"] = 130;  // past levels 2 (50) and 3 (120)
    WriteSave(old);
    AppTests::ProcessResult result;
    const Json restored = Run("", {"--continue"}, &result);
    EXPECT_EQ(restored["progress"]["restored"], true) << Describe(result);
    EXPECT_EQ(restored["errors"], 0) << Describe(result);
    EXPECT_EQ(restored["level"], Json::parse(R"({"level": 3, "xp": 130, "xpForNext": 210, "bannerShown": false})"));
    EXPECT_EQ(restored["resources"]["Gems"], old["resources"][2]["value"]) << "no reward for levels the save had";
    const Json resaved = Json::parse(TestSupport::ReadFile(SaveFile()));
    EXPECT_EQ(resaved["version"], 2);
    EXPECT_EQ(resaved["level"]["highestPaid"], 3);

    const Json current = Fixture("progress-v2.json");
    WriteSave(current);
    const Json second = Run("", {"--continue"}, &result);
    EXPECT_EQ(second["progress"]["restored"], true) << Describe(result);
    EXPECT_EQ(second["level"], Json::parse(R"({"level": 2, "xp": 60, "xpForNext": 120, "bannerShown": false})"));
    EXPECT_EQ(second["missions"]["completed"], current["missions"]["completed"]);
    EXPECT_EQ(second["resources"]["Gems"], 11);
}

TEST_F(LevelRunner, ABrokenLevelTableIsNamedAtLoadAndTheGameGoesOnWithItsGoodLevels) {
    const fs::path content = dir.Path() / "content";
    fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path table = content / "levels" / "PlayerLevels.asset.json";
    Json asset = Json::parse(TestSupport::ReadFile(table));
    Json& levels = asset["fields"]["levels"];
    levels[1]["xp"] = 40;                      // below level 2's 50
    levels[3]["rewardResource"] = "Diamonds";  // no such resource
    std::ofstream(table, std::ios::trunc) << asset.dump(2);

    AppTests::ProcessResult result;
    const Json dump = Run(FirstFourOrders() + "wait 5\n", {"--content", content.string()}, &result);
    EXPECT_EQ(dump["errors"], 2) << Describe(result);
    const std::string log = TestSupport::ReadFile(Data() / "merge-board.log");
    for (const std::string message :
         {"levels/PlayerLevels.asset.json: levels[1].xp: the XP 40 (level 3 as written) is not above 50, the XP of "
          "level 2: the table must increase; the level is left out",
          "levels/PlayerLevels.asset.json: levels[3].rewardResource: the reward names the unknown resource 'Diamonds' "
          "(level 5 as written) (known: XP, Gold, Gems, Energy); the level is left out"}) {
        EXPECT_NE(log.find(message), std::string::npos) << message << "\nlog:\n" << log;
    }
    // Level 2 still pays; level 3 is now the table's third entry (210 XP).
    EXPECT_EQ(dump["level"], Json::parse(R"({"level": 2, "xp": 60, "xpForNext": 210, "bannerShown": true})"));
    EXPECT_EQ(dump["resources"]["Gems"], 11);

    // A table with no level at all: the player stays at level 1 and the game goes on.
    asset["fields"]["levels"] = Json::array();
    std::ofstream(table, std::ios::trunc) << asset.dump(2);
    const Json empty = Run("", {"--content", content.string()}, &result);
    EXPECT_EQ(empty["errors"], 1) << Describe(result);
    EXPECT_EQ(empty["level"], Json::parse(R"({"level": 1, "xp": 0, "xpForNext": null, "bannerShown": false})"));
    EXPECT_NE(
        TestSupport::ReadFile(Data() / "merge-board.log")
            .find("levels/PlayerLevels.asset.json: levels: the table lists no level, so the player stays at level 1"),
        std::string::npos);
}

}  // namespace
