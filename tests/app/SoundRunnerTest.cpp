// Sound through the runner: the dump's "audio" and "settings", the settings panel's switches kept
// across runs, runs without a window that open no device, and a terminal that stays quiet.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerDump.h"
#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;
using AppTests::Describe;
using AppTests::Point;

class SoundRunner : public ::testing::Test {
protected:
    /// A run of the game scene with a script (or two frames without one); its dump.
    Json Run(const std::string& script, const std::vector<std::string>& extra = {"--headless"},
             AppTests::ProcessResult* out = nullptr, const AppTests::EnvironmentChanges& environment = {}) {
        const auto run = AppTests::RunForDump(
            dir, script, AppTests::Joined({"--seed", "7", "--data-dir", Data().string()}, extra), environment);
        EXPECT_EQ(run.Result.ExitCode, 0) << Describe(run.Result);
        if (out) {
            *out = run.Result;
        }
        return run.Dump;
    }
    std::filesystem::path Data() const { return dir.Path() / "data"; }
    std::string Log() const { return TestSupport::ReadFile(Data() / "merge-board.log"); }

    TestSupport::TempDir dir;
};

TEST_F(SoundRunner, TheDumpTellsTheSoundAndWhereTheSettingsButtonsAre) {
    const Json start = Run("");
    EXPECT_EQ(start["audio"], Json::parse(R"({"device": false, "sound": true, "music": true, "played": {}})"));
    const Json& settings = start["settings"];
    EXPECT_EQ(settings["shown"], false);
    for (const char* key : {"openPos", "soundPos", "musicPos", "closePos"}) {
        ASSERT_TRUE(settings[key].is_array()) << key << ": " << settings.dump();
        EXPECT_EQ(settings[key].size(), 2u) << key;
    }
    // The gear sits in the HUD bar, clear of the pills and the video offer.
    EXPECT_GT(settings["openPos"][1].get<double>(), 1780.0);
    EXPECT_GT(settings["openPos"][0].get<double>(), start["adverts"]["offerPos"][0].get<double>() + 100.0);

    const Json opened = Run("tap " + Point(settings["openPos"]) + "\nwait 2\n");
    EXPECT_EQ(opened["settings"]["shown"], true);
    EXPECT_EQ(opened["audio"]["played"], Json::parse(R"({"button": 1})"));
    const Json closed =
        Run("tap " + Point(settings["openPos"]) + "\nwait 2\ntap " + Point(settings["closePos"]) + "\nwait 2\n");
    EXPECT_EQ(closed["settings"]["shown"], false);
}

TEST_F(SoundRunner, ThePlayersEffectsAreCountedWithoutADevice) {
    const Json start = Run("");
    const std::string chest = Point(start["chests"][0]["pos"]);
    const Json played = Run("spawn leaf 0 0 8\nspawn leaf 0 1 8\ndrag " + Point(start["board"]["tiles"][56]["pos"]) +
                            " " + Point(start["board"]["tiles"][57]["pos"]) + " 10\nwait 30\ntap " + chest +
                            "\nwait 2\ntap " + chest + "\nwait 30\n");
    EXPECT_EQ(played["audio"]["device"], false);
    EXPECT_EQ(played["audio"]["played"], Json::parse(R"({"chest_open": 1, "spawn": 1, "pickup": 1, "merge": 1})"))
        << played["audio"].dump();
}

TEST_F(SoundRunner, TheSoundSwitchSurvivesARestartAndAMutedGamePlaysNothing) {
    const Json start = Run("");
    const Json& settings = start["settings"];
    const Json off = Run("tap " + Point(settings["openPos"]) + "\nwait 2\ntap " + Point(settings["soundPos"]) +
                         "\nwait 2\ntap " + Point(settings["musicPos"]) + "\nwait 2\nquit\n");
    EXPECT_EQ(off["audio"]["sound"], false);
    EXPECT_EQ(off["audio"]["music"], false);

    // A second run, as the player's next start.
    const std::string chest = Point(start["chests"][0]["pos"]);
    const Json next =
        Run("tap " + chest + "\nwait 2\ntap " + chest + "\nwait 2\ntap " + Point(settings["openPos"]) + "\nwait 2\n");
    EXPECT_EQ(next["audio"]["sound"], false);
    EXPECT_EQ(next["audio"]["music"], false);
    EXPECT_EQ(next["audio"]["played"], Json::object());
    EXPECT_EQ(next["settings"]["shown"], true);

    // Sound back on: plays again, and the next run keeps that too.
    Run("tap " + Point(settings["openPos"]) + "\nwait 2\ntap " + Point(settings["soundPos"]) + "\nwait 2\n");
    const Json again = Run("tap " + chest + "\nwait 2\n");
    EXPECT_EQ(again["audio"]["sound"], true);
    EXPECT_EQ(again["audio"]["played"], Json::parse(R"({"chest_open": 1})"));
}

TEST_F(SoundRunner, RunsWithoutAWindowOpenNoAudioDeviceEvenWhereOneWouldOpen) {
    for (const char* mode : {"--headless", "--offscreen"}) {
        SCOPED_TRACE(mode);
        const Json dump = Run("", {mode}, nullptr, {{"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_EQ(dump["audio"]["device"], false);
        EXPECT_EQ(Log().find("No sound"), std::string::npos) << Log();
        EXPECT_EQ(Log().find("audio device"), std::string::npos) << Log();
    }
}

TEST_F(SoundRunner, TheTerminalStaysQuietAndVerboseShowsEveryLogLine) {
    AppTests::ProcessResult quiet;
    Run("", {"--offscreen"}, &quiet);
    EXPECT_EQ(quiet.Err, "");
    EXPECT_EQ(quiet.Out, "");
    // The warning is in the log all the same.
    EXPECT_NE(Log().find("[warning] Tenjin: no attribution API key"), std::string::npos) << Log();

    AppTests::ProcessResult verbose;
    Run("", {"--offscreen", "--verbose"}, &verbose);
    EXPECT_NE(verbose.Err.find("[warning] Tenjin: no attribution API key"), std::string::npos) << verbose.Err;
    EXPECT_NE(Log().find(" --verbose"), std::string::npos) << Log();

    // Without a log file (a folder is in its way) the terminal is the one place left for every line.
    const TestSupport::TempDir other;
    std::filesystem::create_directories(other.Path() / "merge-board.log");
    const auto noLog = AppTests::RunRunner({"--headless", "--frames", "2", "--data-dir", other.Path().string()});
    EXPECT_EQ(noLog.ExitCode, 0) << Describe(noLog);
    EXPECT_NE(noLog.Err.find("Cannot open the log file"), std::string::npos) << Describe(noLog);
    EXPECT_NE(noLog.Err.find("[warning] Tenjin: no attribution API key"), std::string::npos) << Describe(noLog);

    // What stops the run still reaches the terminal.
    const auto stopped = AppTests::RunRunner({"--headless", "--data-dir", Data().string(), "--scene", "Nowhere"});
    EXPECT_EQ(stopped.ExitCode, 1);
    EXPECT_NE(stopped.Err.find("Nowhere.scene.json"), std::string::npos) << Describe(stopped);
}

}  // namespace
