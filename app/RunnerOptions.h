#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The runner's command line. Every option is a contract with tests, benchmarks and bug reports:
/// names and formats only ever grow.
struct RunnerOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool offscreen = false;
    std::optional<std::string> scene;
    std::optional<std::uint32_t> seed;
    std::optional<float> frameTime;
    std::optional<std::int64_t> frames;
    std::optional<std::string> replay;
    std::optional<std::string> record;
    std::optional<std::string> screenshot;
    std::optional<std::string> dumpState;
    std::optional<std::string> dataDir;
    std::optional<std::string> content;
    /// Restore the saved game and keep saving it, also without a window or with --replay.
    bool continueGame = false;
    /// Start over: the saved game is set aside, not deleted.
    bool newGame = false;

    bool WantsWindow() const { return !headless && !offscreen; }
    /// The window game keeps the player's progress; runs for tests and bug reports (--headless,
    /// --offscreen, --replay) keep none unless --continue asks.
    bool KeepsProgress() const { return continueGame || (WantsWindow() && !replay); }

    /// Reads the arguments after the program name; on a bad option returns nothing and sets
    /// `error` to a message naming the option.
    static std::optional<RunnerOptions> Parse(const std::vector<std::string>& arguments, std::string& error);

    static std::string HelpText();
};
