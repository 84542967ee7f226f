#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Result.h"

/// A bad option or option value; the message names the option.
struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
    /// Every log line on the terminal too; by default only the log file has them.
    bool verbose = false;

    bool WantsWindow() const { return !headless && !offscreen; }
    /// The window game keeps the player's progress; runs for tests and bug reports (--headless,
    /// --offscreen, --replay) keep none unless --continue asks.
    bool KeepsProgress() const { return continueGame || (WantsWindow() && !replay); }

    /// Reads the arguments after the program name; a bad option is an error naming it.
    using ParseResult = Engine::Result<RunnerOptions, OptionError>;
    static ParseResult Parse(const std::vector<std::string>& arguments);

    static std::string HelpText();
};
