// The player's progress through the runner: --continue with the same data directory restores the
// game of the run before, time away refills, broken saves are set aside with a message, a runner
// killed at any moment leaves a save that restores whole, and test runs touch no save unasked.

#include <gtest/gtest.h>

#include <signal.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RunnerDump.h"
#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;
using AppTests::Describe;
using AppTests::Point;
using namespace std::chrono_literals;

class ProgressRunner : public ::testing::Test {
protected:
    std::filesystem::path Data() const { return dir.Path() / "data"; }
    std::filesystem::path SaveFile() const { return Data() / "progress.json"; }

    /// A run with the shared data directory; `script` empty runs two frames. Returns the dump.
    Json Run(const std::string& script, const std::vector<std::string>& extra, AppTests::ProcessResult* out = nullptr) {
        const auto run = AppTests::RunForDump(
            dir, script, AppTests::Joined({"--headless", "--seed", "7", "--data-dir", Data().string()}, extra));
        EXPECT_EQ(run.Result.ExitCode, 0) << Describe(run.Result);
        if (out) {
            *out = run.Result;
        }
        return run.Dump;
    }

    /// A game played a little: two items made by a chest, two placed and merged, an order filled.
    std::string PlayScript(const Json& start) {
        std::vector<Json> free;
        for (const Json& tile : start["board"]["tiles"]) {
            if (!tile["occupied"] && free.size() < 3) {
                free.push_back(tile);
            }
        }
        auto words = [](const Json& tile) {
            return std::to_string(tile["x"].get<int>()) + " " + std::to_string(tile["y"].get<int>());
        };
        const std::string chest = Point(start["chests"][0]["pos"]);
        return "spawn leaf 0 " + words(free[0]) + "\nspawn leaf 0 " + words(free[1]) + "\nspawn gem 2 " +
               words(free[2]) + " locked\nwait 1\ndrag " + Point(free[0]["pos"]) + " " + Point(free[1]["pos"]) +
               " 10\nwait 30\ntap " + Point(start["missionBoard"]["openPos"]) + "\nwait 2\ntap " +
               Point(start["missionBoard"]["slots"][0]["collectPos"]) + "\nwait 30\ntap " +
               Point(start["missionBoard"]["closePos"]) + "\nwait 2\ntap " + chest + "\nwait 5\ntap " + chest +
               "\nwait 5\ntap " + chest + "\nwait 300\n";
    }

    /// What a restore must bring back of a dump.
    static Json Kept(const Json& dump) {
        Json chests = Json::array();
        for (const Json& chest : dump["chests"]) {
            chests.push_back(chest["stock"]);
        }
        Json tiles = Json::array();
        for (const Json& tile : dump["board"]["tiles"]) {
            tiles.push_back(Json{{"occupied", tile["occupied"]}, {"locked", tile["locked"]}, {"item", tile["item"]}});
        }
        return Json{{"tiles", tiles},           {"registry", dump["registry"]}, {"resources", dump["resources"]},
                    {"energy", dump["energy"]["count"]}, {"chests", chests},     {"missions", dump["missions"]}};
    }

    TestSupport::TempDir dir;
};

TEST_F(ProgressRunner, ContinueWithTheSameDataDirectoryRestoresTheGameOfTheRunBefore) {
    const Json start = Run("", {});
    const Json first = Run(PlayScript(start), {"--continue"});
    ASSERT_EQ(first["missions"]["completed"], Json::parse("[0]"));
    ASSERT_LT(first["chests"][0]["stock"].get<int>(), start["chests"][0]["stock"].get<int>());
    ASSERT_TRUE(std::filesystem::exists(SaveFile()));
    EXPECT_EQ(first["progress"]["kept"], true);
    EXPECT_EQ(first["progress"]["restored"], false);

    AppTests::ProcessResult result;
    const Json second = Run("", {"--continue"}, &result);
    EXPECT_EQ(second["progress"]["restored"], true);
    EXPECT_EQ(Kept(second), Kept(first));
    // The numbers; the wait for the next unit of energy ran on while the game was closed.
    auto numbers = [](Json hud) {
        hud.erase("energyNext");
        return hud;
    };
    EXPECT_EQ(numbers(second["hud"]), numbers(first["hud"]));
    EXPECT_EQ(second["errors"], 0) << Describe(result);
    // The count of saves goes through CloudAccessorGoogle into the preference store and is read
    // back by the next run: the second run, too short for a save of its own before its dump, saves
    // once as it quits.
    EXPECT_GE(second["progress"]["saves"].get<int>(), 1);

    // And on again, from the second run's own save.
    const Json third = Run("", {"--continue"});
    EXPECT_EQ(Kept(third), Kept(first));
    EXPECT_EQ(third["progress"]["saves"], second["progress"]["saves"].get<int>() + 1);
}

TEST_F(ProgressRunner, ASaveOfTheFirstVersionStillRestores) {
    const std::string text =
        TestSupport::ReadFile(std::filesystem::path(MB_TEST_SOURCE_DIR) / "progress/saves/progress-v1.json");
    const Json saved = Json::parse(text);
    std::filesystem::create_directories(Data());
    {
        std::ofstream out(SaveFile(), std::ios::binary);
        out << text;
    }
    AppTests::ProcessResult result;
    const Json dump = Run("", {"--continue"}, &result);
    EXPECT_EQ(dump["progress"]["restored"], true) << Describe(result);
    EXPECT_EQ(dump["errors"], 0) << Describe(result);
    Json items = Json::array();
    for (const Json& item : saved["board"]["items"]) {
        items.push_back(item);
    }
    EXPECT_EQ(dump["registry"], items);
    EXPECT_EQ(dump["missions"]["completed"], saved["missions"]["completed"]);
    for (const Json& resource : saved["resources"]) {
        if (resource["resource"] != "Energy") {  // the energy refilled while away
            EXPECT_EQ(dump["resources"][resource["resource"].get<std::string>()], resource["value"]);
        }
    }
}

TEST_F(ProgressRunner, TimeAwayRefillsEnergyAndChests) {
    const Json start = Run("", {});
    const Json first = Run(PlayScript(start), {"--continue"});
    ASSERT_LT(first["energy"]["count"].get<int>(), first["energy"]["max"].get<int>());
    Json save = Json::parse(TestSupport::ReadFile(SaveFile()));
    save["savedAt"]["year"] = save["savedAt"]["year"].get<int>() - 1;  // a year away
    dir.Write("data/progress.json", save.dump());

    const Json back = Run("", {"--continue"});
    EXPECT_EQ(back["energy"]["count"], back["energy"]["max"]);
    EXPECT_EQ(back["chests"][0]["stock"], start["chests"][0]["stock"]);
    EXPECT_EQ(back["resources"]["Energy"],
              first["resources"]["Energy"].get<int>() + back["energy"]["max"].get<int>() -
                  first["energy"]["count"].get<int>());
    EXPECT_EQ(back["registry"], first["registry"]);
}

TEST_F(ProgressRunner, RunsWithoutContinueNeitherReadNorWriteTheSave) {
    const Json start = Run("", {});
    Run(PlayScript(start), {});
    EXPECT_FALSE(std::filesystem::exists(SaveFile())) << "a headless run wrote a save";
    Run(PlayScript(start), {"--continue"});
    const std::string saved = TestSupport::ReadFile(SaveFile());

    const Json plain = Run("", {});
    EXPECT_EQ(plain["progress"]["kept"], false);
    EXPECT_EQ(plain["progress"]["restored"], false);
    EXPECT_EQ(Kept(plain), Kept(start)) << "a replay starts from the authored game";
    const auto offscreen = AppTests::RunRunner({"--offscreen", "--seed", "7", "--data-dir", Data().string(), "--replay",
                                                dir.Write("pause.txt", "wait 400\npause\nwait 2\nresume\n").string()});
    EXPECT_EQ(offscreen.ExitCode, 0) << Describe(offscreen);
    EXPECT_EQ(TestSupport::ReadFile(SaveFile()), saved);
}

TEST_F(ProgressRunner, NewGameSetsTheSaveAsideAndStartsOver) {
    const Json start = Run("", {});
    Run(PlayScript(start), {"--continue"});
    const std::string saved = TestSupport::ReadFile(SaveFile());

    const Json fresh = Run("", {"--continue", "--new-game"});
    EXPECT_EQ(fresh["progress"]["restored"], false);
    EXPECT_EQ(Kept(fresh), Kept(start));
    EXPECT_EQ(TestSupport::ReadFile(Data() / "progress.json.old-1"), saved);
    ASSERT_TRUE(std::filesystem::exists(SaveFile())) << "the new game is saved";

    // Without --continue it still sets the save aside, and saves nothing in its place.
    Run("", {"--new-game"});
    EXPECT_TRUE(std::filesystem::exists(Data() / "progress.json.old-2"));
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
}

TEST_F(ProgressRunner, ABrokenSaveIsSetAsideWithAMessageNamingItAndANewGameStarts) {
    const Json start = Run("", {});
    const struct {
        std::string Text;
        std::string Message;
    } cases[] = {
        {R"({"version": 1, "savedAt": {"year": 2026)", "it is not whole JSON (cut short or corrupt)"},
        {R"({"version": 9})", "it was saved by a newer version of the game (save version 9"},
        {"", "it is empty (cut short)"},
    };
    int n = 0;
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.Message);
        dir.Write("data/progress.json", broken.Text);
        AppTests::ProcessResult result;
        const Json dump = Run("", {"--continue"}, &result);
        ++n;
        const std::string aside = (Data() / ("progress.json.bad-" + std::to_string(n))).string();
        EXPECT_EQ(TestSupport::ReadFile(aside), broken.Text);
        // The game goes on with a new one, so this is for the log, not the player's terminal.
        const std::string log = TestSupport::ReadFile(Data() / "merge-board.log");
        EXPECT_NE(log.find("The saved game '" + SaveFile().string() + "' cannot be restored: " + broken.Message),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("set aside as '" + aside + "'"), std::string::npos) << log;
        EXPECT_EQ(result.Err, "");
        EXPECT_EQ(Kept(dump), Kept(start));
    }
    // An item type the content no longer has.
    Run(PlayScript(start), {"--continue"});
    Json save = Json::parse(TestSupport::ReadFile(SaveFile()));
    save["board"]["items"][0]["type"] = "moon";
    dir.Write("data/progress.json", save.dump());
    AppTests::ProcessResult result;
    const Json dump = Run("", {"--continue"}, &result);
    const std::string log = TestSupport::ReadFile(Data() / "merge-board.log");
    EXPECT_NE(log.find("board.items[0] is of the item type 'moon', which the content no longer has"),
              std::string::npos)
        << log;
    EXPECT_EQ(Kept(dump), Kept(start));
}

TEST_F(ProgressRunner, ARunnerKilledAtRandomMomentsLeavesASaveThatRestoresWhole) {
    const Json start = Run("", {});
    // A long game: the chests tapped over and over, the orders opened and closed; with long frames
    // a save falls every few frames.
    std::string script;
    const std::string chest = Point(start["chests"][1]["pos"]);
    for (int i = 0; i < 400; ++i) {
        script += "tap " + chest + "\nwait 3\n";
        if (i % 25 == 0) {
            script += "tap " + Point(start["missionBoard"]["openPos"]) + "\nwait 1\ntap " +
                      Point(start["missionBoard"]["closePos"]) + "\n";
        }
    }
    const auto file = dir.Write("long.txt", script);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> when(20, 400);
    int restored = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            AppTests::Process runner(MB_RUNNER_PATH, {"--headless", "--frame-time", "0.5", "--continue", "--data-dir",
                                                      Data().string(), "--replay", file.string()});
            std::this_thread::sleep_for(std::chrono::milliseconds(when(random)));
            runner.Signal(SIGKILL);
            runner.Wait(10s);
        }
        AppTests::ProcessResult result;
        const Json dump = Run("", {"--continue"}, &result);
        EXPECT_EQ(result.Err.find("cannot be restored"), std::string::npos) << result.Err;
        for (const auto& entry : std::filesystem::directory_iterator(Data())) {
            EXPECT_EQ(entry.path().filename().string().find(".bad-"), std::string::npos) << entry.path();
        }
        if (!std::filesystem::exists(SaveFile())) {
            continue;
        }
        // The restore is the save, whole: every item of it on the board, nothing else.
        const Json save = Json::parse(TestSupport::ReadFile(SaveFile()));
        if (dump["progress"]["restored"] == true) {
            ++restored;
            EXPECT_EQ(dump["registry"].size(), save["board"]["items"].size());
        }
        EXPECT_EQ(dump["errors"], 0);
    }
    EXPECT_GT(restored, 6) << "too few rounds got as far as a save";
}

TEST(ProgressOptions, HelpNamesContinueAndNewGameAndEachMayBeGivenOnce) {
    const auto help = AppTests::RunRunner({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("--continue"), std::string::npos) << help.Out;
    EXPECT_NE(help.Out.find("--new-game"), std::string::npos) << help.Out;
    for (const char* option : {"--continue", "--new-game"}) {
        const auto twice = AppTests::RunRunner({"--headless", "--frames", "1", option, option});
        EXPECT_EQ(twice.ExitCode, 2) << option;
        EXPECT_NE(twice.Err.find(option), std::string::npos) << twice.Err;
    }
}

}  // namespace
