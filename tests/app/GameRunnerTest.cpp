// The player's game through the runner: the dump sections of resources, energy, chests, missions,
// the mission board, the info panel and the HUD, and pointer lines that play the game.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerDump.h"
#include "RunnerProcess.h"
#include "common/TestSupport.h"
#include "engine/frontend/PixelImage.h"

namespace {

using Json = nlohmann::json;
using AppTests::Describe;
using AppTests::Point;

// Each Run starts a new process with the same seed, so the layout is the same each time. A test
// therefore runs an empty script first, reads positions from its dump, and aims the taps and drags
// of later runs with them.
class GameRunner : public ::testing::Test {
protected:
    /// A run of the game scene with a fixed seed; returns the dump.
    Json Run(const std::string& script, const std::vector<std::string>& extra = {"--headless"}) {
        const auto run = AppTests::RunForDump(
            dir, script, AppTests::Joined({"--seed", "7", "--data-dir", (dir.Path() / "data").string()}, extra));
        // A failed exit is reported without stopping the test, as ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(run.Result.ExitCode, 0) << Describe(run.Result);
        return run.Dump;
    }
    std::filesystem::path Dump() const { return dir.Path() / "dump.json"; }
    /// Two free tiles of the seeded start, as "X Y" board words and canvas points.
    std::vector<Json> FreeTiles(const Json& start, std::size_t count) {
        // Tiles come in the order of the dump. Fewer than count are returned when the board has
        // fewer free, and the callers index the result directly, so they rely on the seeded start
        // having room.
        std::vector<Json> free;
        for (const Json& tile : start["board"]["tiles"]) {
            if (!tile["occupied"] && free.size() < count) {
                free.push_back(tile);
            }
        }
        return free;
    }

    // Made anew for each test and shared by the runs within it.
    TestSupport::TempDir dir;
};

TEST_F(GameRunner, TheDumpOfTheStartHasEveryPartOfTheGame) {
    const Json start = Run("");
    EXPECT_EQ(start["errors"], 0);
    // Every registered part's sections (tests/progress/GamePartsTest.cpp lists them too).
    for (const char* key : {"board", "registry", "resources", "hud", "info", "energy", "chests", "missions",
                            "missionBoard", "level", "view", "shopPos", "boardPos", "adverts", "attribution",
                            "progress"}) {
        EXPECT_TRUE(start.contains(key)) << key;
    }
    // Whole sections are compared, so an added or missing key fails as well as a wrong value.
    EXPECT_EQ(start["resources"], Json::parse(R"({"XP": 0, "Gold": 0, "Gems": 0, "Energy": 50})"));
    EXPECT_EQ(start["energy"], Json::parse(R"({"count": 50, "max": 50, "secondsToNext": 0})"));
    EXPECT_EQ(start["hud"],
              Json::parse(R"({"XP": "0", "Gold": "0", "Gems": "0", "Energy": "50", "energyNext": "Full"})"));
    EXPECT_EQ(start["level"], Json::parse(R"({"level": 1, "xp": 0, "xpForNext": 50, "bannerShown": false})"));
    EXPECT_TRUE(start["info"].is_null());
    // This must stop the test on a mismatch, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(start["chests"].size(), 3u);
    EXPECT_EQ(start["chests"][0], Json::parse(R"({"types": ["leaf", "flower"], "open": false, "stock": 20, "pos": [150, 170],
                                           "stockText": "20", "refillText": null})"));
    ASSERT_EQ(start["missions"]["offered"].size(), 4u);
    EXPECT_EQ(start["missions"]["offered"][0],
              Json::parse(R"({"id": 0, "requirements": [{"type": "leaf", "level": 1, "quantity": 1}],
                              "rewards": {"XP": 10, "Gold": 4, "Gems": 1}, "canComplete": false})"));
    EXPECT_EQ(start["missions"]["completed"], Json::array());
    const Json& board = start["missionBoard"];
    EXPECT_EQ(board["shown"], false);
    EXPECT_EQ(board["openPos"].size(), 2u);
    // A position is an [x, y] pair that later tests pass to Point.
    EXPECT_EQ(board["closePos"].size(), 2u);
    ASSERT_EQ(board["slots"].size(), 4u);
    for (const Json& slot : board["slots"]) {
        EXPECT_EQ(slot["collectPos"].size(), 2u);
    }
}

TEST_F(GameRunner, TappingAChestOpensItAndTappingAgainSpendsForAnItem) {
    const Json start = Run("");
    const std::string chest = Point(start["chests"][0]["pos"]);
    const Json opened = Run("tap " + chest + "\nwait 30\n");
    EXPECT_EQ(opened["chests"][0]["open"], true);
    EXPECT_EQ(opened["info"], "Chest Spawns:\nleaf, flower");
    // Still the six items of the start: the first tap opens the chest and spends nothing.
    EXPECT_EQ(opened["registry"].size(), 6u);

    const Json spent = Run("tap " + chest + "\nwait 5\ntap " + chest + "\nwait 60\n");
    // One item costs one energy, 50 - 1 = 49, and one of the chest's stock, 20 - 1 = 19. The
    // resources, the energy section and the HUD must agree on it.
    EXPECT_EQ(spent["energy"]["count"], 49);
    EXPECT_EQ(spent["resources"]["Energy"], 49);
    EXPECT_EQ(spent["hud"]["Energy"], "49");
    EXPECT_EQ(spent["chests"][0]["stock"], 19);
    ASSERT_EQ(spent["registry"].size(), 7u);
    // The start's items take indexes 0 to 5, so the new one is at 6.
    const Json& item = spent["registry"][6];
    EXPECT_EQ(item["level"], 0);
    EXPECT_TRUE(item["type"] == "leaf" || item["type"] == "flower");
    // Tiles are listed row by row, seven to a row: x = 3, y = 2 is tile 2 * 7 + 3 = 17.
    EXPECT_EQ(spent["board"]["tiles"][item["y"].get<int>() * 7 + item["x"].get<int>()]["highlighted"], true);

    // A tap on the board closes it again.
    const Json free = FreeTiles(start, 1)[0];
    const Json closed = Run("tap " + chest + "\nwait 5\ntap " + Point(free["pos"]) + "\nwait 5\n");
    EXPECT_EQ(closed["chests"][0]["open"], false);
}

TEST_F(GameRunner, AMergedLeafFillsTheFirstOrderWhichPaysAndTheHudCountsUpToIt) {
    const Json start = Run("");
    const auto free = FreeTiles(start, 2);
    // Spawn takes board coordinates, while drag and tap take canvas points, so both forms of the
    // same two tiles are needed.
    const std::string a = std::to_string(free[0]["x"].get<int>()) + " " + std::to_string(free[0]["y"].get<int>());
    const std::string b = std::to_string(free[1]["x"].get<int>()) + " " + std::to_string(free[1]["y"].get<int>());
    // Two leaves of level 0 merge into one of level 1, which is what the first order asks for. The
    // waits let the spawns, the merge and the opening of the board take effect before the next
    // step.
    const std::string setUp = "spawn leaf 0 " + a + "\nspawn leaf 0 " + b + "\nwait 1\ndrag " + Point(free[0]["pos"]) +
                              " " + Point(free[1]["pos"]) + " 10\nwait 30\ntap " +
                              Point(start["missionBoard"]["openPos"]) + "\nwait 2\n";
    const Json ready = Run(setUp);
    // Levels count from 0 in the data and from 1 on the panel, so the merged leaf of level 1 reads
    // "Level 2".
    EXPECT_EQ(ready["info"], "Leaf\nLevel 2");
    EXPECT_EQ(ready["missionBoard"]["shown"], true);
    EXPECT_EQ(ready["missionBoard"]["slots"][0]["blocked"], false);
    EXPECT_EQ(ready["missionBoard"]["slots"][1]["blocked"], true);
    EXPECT_EQ(ready["missions"]["offered"][0]["canComplete"], true);

    // The whole setup is played again, since a run cannot carry on from an earlier one's board.
    // The long wait gives the HUD time to count up to the new amounts.
    const Json done = Run(setUp + "tap " + Point(start["missionBoard"]["slots"][0]["collectPos"]) + "\nwait 60\n");
    EXPECT_EQ(done["missions"]["completed"], Json::parse("[0]"));
    std::vector<int> offered;
    for (const Json& mission : done["missions"]["offered"]) {
        offered.push_back(mission["id"]);
    }
    // Order 0 leaves and 4 joins at the end, so four stay on offer and slot 0 moves on to order 1.
    EXPECT_EQ(offered, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(done["resources"], Json::parse(R"({"XP": 10, "Gold": 4, "Gems": 1, "Energy": 50})"));
    EXPECT_EQ(done["hud"],
              Json::parse(R"({"XP": "10", "Gold": "4", "Gems": "1", "Energy": "50", "energyNext": "Full"})"));
    EXPECT_EQ(done["missionBoard"]["slots"][0]["missionId"], 1);
    // Six at the start plus two spawned make 8, the merge leaves 7, and handing in the leaf leaves
    // 6.
    EXPECT_EQ(done["registry"].size(), 6u);
    EXPECT_EQ(done["errors"], 0);

    // Closing is tried from the setup without collecting, so it does not depend on the payment.
    const Json closed = Run(setUp + "tap " + Point(start["missionBoard"]["closePos"]) + "\nwait 2\n");
    EXPECT_EQ(closed["missionBoard"]["shown"], false);
}

TEST_F(GameRunner, OffscreenScreenshotsShowTheHudTheChestsAndTheOpenMissionBoard) {
    const Json start = Run("");
    const auto shot = dir.Path() / "start.png";
    Run("wait 5\n", {"--offscreen", "--screenshot", shot.string()});
    auto loaded = Engine::PixelImage::Load(shot);
    ASSERT_TRUE(loaded) << TestSupport::ErrorText(loaded);
    const Engine::PixelImage image = std::move(loaded).Value();
    // The HUD bar along the top is dark blue; the wooden chest is brown.
    const Engine::Color bar = image.At(540, 30);
    // Channels are compared with each other or with wide limits, which leaves room for shading
    // that exact colours would not.
    EXPECT_LT(bar.R, 0.35f);
    EXPECT_GT(bar.B, bar.R);
    // Picture rows count down from the top and canvas heights up from the bottom, so height 130 is
    // row 1920 - 130 = 1790. That is 40 below the chest's dumped position of [150, 170].
    const Engine::Color chest = image.At(150, 1920 - 130);
    EXPECT_GT(chest.R, chest.B + 0.2f);

    const auto open = dir.Path() / "open.png";
    // Once its opening transition has played.
    Run("tap " + Point(start["missionBoard"]["openPos"]) + "\nwait 20\n",
        {"--offscreen", "--screenshot", open.string()});
    auto loadedBoard = Engine::PixelImage::Load(open);
    ASSERT_TRUE(loadedBoard) << TestSupport::ErrorText(loadedBoard);
    const Engine::PixelImage board = std::move(loadedBoard).Value();
    // The cream panel covers the board, below its last order.
    const Engine::Color panel = board.At(540, 1920 - 420);
    // Red and green must both be high, which neither the dark blue bar nor the brown wood would
    // give.
    EXPECT_GT(panel.R, 0.85f);
    EXPECT_GT(panel.G, 0.75f);
}

}  // namespace
