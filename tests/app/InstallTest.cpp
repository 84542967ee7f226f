// An installed copy as a player gets it: cmake --install into a prefix, the prefix moved away,
// and the game started from there finds its resources and plays its demo.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

namespace fs = std::filesystem;

/// Starts an installed program; in a cross build through the emulator the tests run under, since
/// the system may have no way of its own to start a foreign program.
AppTests::ProcessResult RunInstalled(const fs::path& program, std::vector<std::string> arguments,
                                     const AppTests::EnvironmentChanges& environment) {
#ifdef MB_EMULATOR
    arguments.insert(arguments.begin(), program.string());
    return AppTests::Run(MB_EMULATOR, arguments, environment);
#else
    return AppTests::Run(program.string(), arguments, environment);
#endif
}

std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + "\nstdout:\n" + result.Out + "\nstderr:\n" + result.Err;
}

TEST(Install, AMovedInstalledCopyStartsAndPlaysItsDemo) {
    TestSupport::TempDir dir;
    const fs::path prefix = dir.Path() / "prefix";
    const auto install = AppTests::Run(MB_CMAKE_COMMAND, {"--install", MB_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.ExitCode, 0) << Describe(install);
    const fs::path moved = dir.Path() / "moved";
    fs::rename(prefix, moved);

    for (const char* file : {"bin/merge-board", "bin/merge-board-tool", "lib/merge-board/merge-board-frontend.so",
                             "share/merge-board/build.json",
                             "share/merge-board/scenes/Game.scene.json", "share/applications/merge-board.desktop",
                             "share/icons/hicolor/scalable/apps/merge-board.svg"}) {
        EXPECT_TRUE(fs::is_regular_file(moved / file)) << file;
    }
    // No path of the source tree is compiled into the programs.
    for (const char* program : {"bin/merge-board", "bin/merge-board-tool"}) {
        EXPECT_EQ(TestSupport::ReadFile(moved / program).find(MB_CONTENT_DIR), std::string::npos) << program;
    }

    const fs::path dump = dir.Path() / "dump.json";
    const AppTests::EnvironmentChanges environment = {{"MB_CONTENT_DIR", std::nullopt},
                                                      {"HOME", (dir.Path() / "home").string()},
                                                      {"XDG_STATE_HOME", std::nullopt},
                                                      {"XDG_DATA_HOME", std::nullopt}};
    const auto run = RunInstalled(moved / "bin/merge-board",
                                   {"--headless", "--seed", "7", "--replay",
                                    (moved / "share/merge-board/scripts/demo.txt").string(), "--dump-state",
                                    dump.string()},
                                   environment);
    ASSERT_EQ(run.ExitCode, 0) << Describe(run);
    const auto state = nlohmann::json::parse(TestSupport::ReadFile(dump));
    EXPECT_EQ(state["errors"], 0) << Describe(run);
    EXPECT_TRUE(state.contains("board"));
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "home/.local/state/merge-board/merge-board.log"));
    // A run that draws loads the front end from beside the moved program.
    const auto drawn = RunInstalled(moved / "bin/merge-board",
                                    {"--offscreen", "--frames", "1", "--screenshot", (dir.Path() / "shot.png").string()},
                                    environment);
    EXPECT_EQ(drawn.ExitCode, 0) << Describe(drawn);
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "shot.png"));

    const auto tool = RunInstalled(moved / "bin/merge-board-tool",
                                    {"populate-variants", "prefab_merge_item"}, environment);
    EXPECT_EQ(tool.ExitCode, 0) << Describe(tool);
}

}  // namespace
