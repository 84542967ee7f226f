#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace CLI {
class App;
}  // namespace CLI

/// `merge-board-tool balance`: simulated sessions of the game scene played by a greedy player,
/// and a report of what they did (build/balance/report.md, sessions.jsonl and pictures).
///
/// Every play runs in a child process of its own, forked from the tool before anything of the
/// game has run: the game keeps process-wide state (the shared random generator, the ads
/// stand-in's clock and thread, the start-up hooks' services, the log and the audio counts, the
/// current world), so a play in a fresh process starts exactly as the game starts, whatever ran
/// before it and however many run beside it. The report is then the same with one job or many.
namespace Balance {

struct Options {
    std::int64_t Sessions = 200;
    double Minutes = 30.0;
    std::uint32_t Seed = 1;
    /// Plays at a time; the processors this process may use when not given.
    std::optional<std::int32_t> Jobs;
    std::string Out = "build/balance";
    std::optional<std::string> Compare;
};

/// Adds the `balance` command and its options to the tool's command line.
CLI::App* AddCommand(CLI::App& app, Options& options);

/// Runs the sessions on the resources folder `root` and writes the report. 0 when done, 1 when
/// the content cannot be played (the loader's message on standard error), 2 for a bad option
/// (the message names it).
int Run(const Options& options, const std::filesystem::path& root);

}  // namespace Balance
