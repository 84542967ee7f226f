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
    bool Help = false;
    bool Version = false;
    bool Headless = false;
    bool Offscreen = false;
    std::optional<std::string> Scene;
    std::optional<std::uint32_t> Seed;
    std::optional<float> FrameTime;
    std::optional<std::int64_t> Frames;
    std::optional<std::string> Replay;
    std::optional<std::string> Record;
    std::optional<std::string> Screenshot;
    std::optional<std::string> DumpState;
    std::optional<std::string> DataDir;
    std::optional<std::string> Content;
    /// Restore the saved game and keep saving it, also without a window or with --replay.
    bool ContinueGame = false;
    /// Start over: the saved game is set aside, not deleted.
    bool NewGame = false;
    /// Every log line on the terminal too; by default only the log file has them.
    bool Verbose = false;
    /// Reload content files as they change while the game runs.
    bool Watch = false;

    bool WantsWindow() const { return !Headless && !Offscreen; }
    /// The window game keeps the player's progress; runs for tests and bug reports (--headless,
    /// --offscreen, --replay) keep none unless --continue asks.
    /// The window game watches its resources folder; runs for tests and bug reports only when
    /// --watch asks.
    bool WatchesContent() const { return Watch || (WantsWindow() && !Replay); }
    bool KeepsProgress() const { return ContinueGame || (WantsWindow() && !Replay); }

    /// Reads the arguments after the program name; a bad option is an error naming it.
    using ParseResult = Engine::Result<RunnerOptions, OptionError>;
    static ParseResult Parse(const std::vector<std::string>& arguments);

    static std::string HelpText();
};
