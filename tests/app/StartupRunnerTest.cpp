// Start-up as a player meets it: the first start rasterizes the game's pictures and keeps them in
// the cache folder, the next reads them back and draws the same frame, a cache folder that is of
// no use costs one warning and nothing else, and a headless run never loads the front end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + "\nstderr:\n" + result.Err;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class StartupRunner : public ::testing::Test {
protected:
    /// The game's first frame offscreen as a screenshot, with the cache under `home`.
    std::string FirstFrame(const AppTests::EnvironmentChanges& environment, AppTests::ProcessResult* run = nullptr) {
        const fs::path shot = dir.Path() / ("shot" + std::to_string(shots++) + ".png");
        // --verbose: the cache's warnings are read from the terminal.
        auto result = AppTests::RunRunner({"--offscreen", "--verbose", "--frames", "1", "--seed", "7", "--data-dir",
                                           (dir.Path() / "data").string(), "--screenshot", shot.string()},
                                          environment);
        EXPECT_EQ(result.ExitCode, 0) << Describe(result);
        if (run) {
            *run = result;
        }
        return TestSupport::ReadFile(shot);
    }

    TestSupport::TempDir dir;
    int shots = 0;
};

TEST_F(StartupRunner, AWarmStartDrawsTheFrameAColdOneDrewAndAnUnusableCacheToo) {
    const fs::path home = dir.Path() / "cache";
    const fs::path folder = home / "merge-board";
    AppTests::ProcessResult run;
    const std::string cold = FirstFrame({{"XDG_CACHE_HOME", home.string()}}, &run);
    ASSERT_FALSE(cold.empty());
    EXPECT_FALSE(fs::is_empty(folder)) << "the pictures are kept";
    EXPECT_EQ(run.Err.find("Picture cache"), std::string::npos) << run.Err;
    EXPECT_EQ(FirstFrame({{"XDG_CACHE_HOME", home.string()}}, &run), cold) << "warm";
    EXPECT_EQ(run.Err.find("Picture cache"), std::string::npos) << run.Err;

    // Without XDG_CACHE_HOME the cache is in the home folder's .cache.
    const fs::path userHome = dir.Path() / "home";
    EXPECT_EQ(FirstFrame({{"XDG_CACHE_HOME", std::nullopt}, {"HOME", userHome.string()}}), cold);
    EXPECT_FALSE(fs::is_empty(userHome / ".cache" / "merge-board"));

    // Garbage in every entry, then no folder to be had: the same frame, one warning naming it.
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "garbage";
    }
    EXPECT_EQ(FirstFrame({{"XDG_CACHE_HOME", home.string()}}, &run), cold) << "garbage";
    EXPECT_EQ(Count(run.Err, "Picture cache '" + folder.string() + "'"), 1u) << run.Err;
    fs::remove_all(home);
    std::ofstream(home) << "a file where the cache home should be";
    EXPECT_EQ(FirstFrame({{"XDG_CACHE_HOME", home.string()}}, &run), cold) << "no folder";
    EXPECT_EQ(Count(run.Err, "Picture cache '" + folder.string() + "'"), 1u) << run.Err;
}

TEST_F(StartupRunner, AHeadlessRunLoadsNoFrontEndNorSdl) {
    // The dynamic loader lists every library it loads.
    const auto result = AppTests::RunRunner(
        {"--headless", "--frames", "1", "--data-dir", (dir.Path() / "data").string()}, {{"LD_DEBUG", "files"}});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    ASSERT_NE(result.Err.find("libstdc++"), std::string::npos) << "the loader reported nothing:\n" << result.Err;
    EXPECT_EQ(result.Err.find("libSDL2"), std::string::npos);
    EXPECT_EQ(result.Err.find("merge-board-frontend"), std::string::npos);
}

TEST_F(StartupRunner, WithoutItsFrontEndTheRunnerStillRunsHeadlessAndSaysWhyItCannotDraw) {
    const fs::path program = dir.Path() / "bin" / "merge-board";
    fs::create_directories(program.parent_path());
    fs::copy_file(MB_RUNNER_PATH_REAL, program);
    const AppTests::EnvironmentChanges environment = {{"MB_CONTENT_DIR", MB_CONTENT_DIR}};
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--frames", "1", "--data-dir", (dir.Path() / "data").string()});
#ifdef MB_EMULATOR
        arguments.insert(arguments.begin(), program.string());
        return AppTests::Run(MB_EMULATOR, arguments, environment);
#else
        return AppTests::Run(program.string(), arguments, environment);
#endif
    };
    const auto headless = run({"--headless"});
    EXPECT_EQ(headless.ExitCode, 0) << Describe(headless);
    const auto offscreen = run({"--offscreen"});
    EXPECT_EQ(offscreen.ExitCode, 1) << Describe(offscreen);
    EXPECT_NE(offscreen.Err.find("cannot load the front end '" +
                                 (dir.Path() / "lib" / "merge-board" / "merge-board-frontend.so").string() + "'"),
              std::string::npos)
        << offscreen.Err;
}

}  // namespace
