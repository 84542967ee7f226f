// The app in the background through the runner's `pause` and `resume` lines: while paused no game
// time passes (energy and chest stocks stand still), the frames waited still count, and the resume
// pays the time away once, as frames waited times the frame time, headless and offscreen alike.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;

std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) +
           "\nstderr:\n" + result.Err;
}

class PauseRunner : public ::testing::Test {
protected:
    /// A seeded run of the script; returns the dump.
    Json Run(const std::string& script, std::vector<std::string> extra = {"--headless"}) {
        const auto dump = dir.Path() / "dump.json";
        std::filesystem::remove(dump);
        std::vector<std::string> arguments = {"--seed", "7", "--data-dir", (dir.Path() / "data").string(),
                                              "--dump-state", dump.string(), "--replay",
                                              dir.Write("script.txt", script).string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const auto result = AppTests::RunRunner(arguments);
        EXPECT_EQ(result.ExitCode, 0) << Describe(result);
        const std::string text = TestSupport::ReadFile(dump);
        return text.empty() ? Json() : Json::parse(text);
    }

    /// Two items from the first chest: two units of energy and of its stock spent, the items landed.
    std::string Spend() {
        if (chest.empty()) {
            const Json start = Run("wait 1\n");
            chest = std::to_string(start["chests"][0]["pos"][0].get<int>()) + " " +
                    std::to_string(start["chests"][0]["pos"][1].get<int>());
        }
        return "tap " + chest + "\nwait 2\ntap " + chest + "\nwait 2\ntap " + chest + "\nwait 60\n";
    }

    /// What refills with time, as the dump shows it.
    static Json Refill(const Json& dump) {
        Json stocks = Json::array();
        for (const Json& chest : dump["chests"]) {
            stocks.push_back(chest["stock"]);
        }
        return Json{{"energy", dump["energy"]}, {"stocks", stocks}, {"hud", dump["hud"]["Energy"]}};
    }

    TestSupport::TempDir dir;
    std::string chest;
};

TEST_F(PauseRunner, NothingRefillsBetweenPauseAndResumeButTheFramesWaitedCount) {
    const std::string spend = Spend();
    const Json atPause = Run(spend + "pause\n");
    ASSERT_LT(atPause["energy"]["count"].get<int>(), atPause["energy"]["max"].get<int>());
    ASSERT_GT(atPause["energy"]["secondsToNext"].get<int>(), 5);

    const Json later = Run(spend + "pause\nwait 600\n");
    EXPECT_EQ(Refill(later), Refill(atPause)) << "ten minutes of frames in the background";
    // The pause takes effect in the first of the waited frames, as a line alone does in the last frame.
    EXPECT_EQ(later["frame"].get<int>(), atPause["frame"].get<int>() + 599) << "the waited frames are counted";

    // A frame limit ends a run that stays paused.
    const Json limited = Run(spend + "pause\nwait 100000\n", {"--headless", "--frames", "300"});
    EXPECT_EQ(limited["frame"], 300);
}

TEST_F(PauseRunner, TheResumePaysTheFramesWaitedOnceAsPlayTimeWould) {
    const std::string spend = Spend();
    const Json played = Run(spend + "wait 300\nwait 1\n");
    const Json away = Run(spend + "pause\nwait 300\nresume\nwait 1\n");
    EXPECT_EQ(Refill(away), Refill(played)) << "five seconds away refill as five seconds of play";
    EXPECT_EQ(away["frame"], played["frame"]);

    // Once: a pause and resume with no frame between pays nothing more.
    const Json again = Run(spend + "pause\nwait 300\nresume\npause\nresume\nwait 1\n");
    EXPECT_EQ(Refill(again), Refill(away));

    // Offscreen the time away is counted in frames too, so it pays the same.
    const Json offscreen = Run(spend + "pause\nwait 300\nresume\nwait 1\n", {"--offscreen"});
    EXPECT_EQ(Refill(offscreen), Refill(away));
}

TEST_F(PauseRunner, ARecordedPauseReplaysToTheSameGame) {
    const std::string spend = Spend();
    const auto recording = dir.Path() / "recorded.txt";
    const Json recorded =
        Run(spend + "pause\nwait 120\nresume\nwait 30\n", {"--headless", "--record", recording.string()});
    const std::string lines = TestSupport::ReadFile(recording);
    EXPECT_NE(lines.find("pause\nwait 120\nresume\n"), std::string::npos) << lines;
    const auto dump = dir.Path() / "replayed.json";
    const auto replay = AppTests::RunRunner({"--headless", "--seed", "7", "--data-dir", (dir.Path() / "data").string(),
                                             "--replay", recording.string(), "--dump-state", dump.string()});
    ASSERT_EQ(replay.ExitCode, 0) << Describe(replay);
    const Json replayed = Json::parse(TestSupport::ReadFile(dump));
    EXPECT_EQ(Refill(replayed), Refill(recorded));
    EXPECT_EQ(replayed["frame"], recorded["frame"]);
}

}  // namespace
