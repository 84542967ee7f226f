#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace AppTests {

/// A program run to its end: its exit status and what it printed.
struct ProcessResult {
    int ExitCode = -1;   ///< -1 when it did not exit normally (killed, crashed)
    int Signal = 0;      ///< the signal that ended it, or 0
    bool TimedOut = false;
    long PeakMemoryKb = 0;  ///< the most memory it held at once (resident), in KiB
    std::string Out;
    std::string Err;
};

/// The environment of this test program, with changes: a value sets a variable, std::nullopt
/// removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

/// A child process started with its output captured in files; killed when it is destroyed.
class Process {
public:
    Process(const std::string& program, const std::vector<std::string>& arguments,
            const EnvironmentChanges& environment = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int Pid() const { return pid; }
    /// Sends a signal (SIGTERM asks for a clean end).
    void Signal(int signal) const;
    /// Waits for the end, killing the process after `timeout`.
    ProcessResult Wait(std::chrono::milliseconds timeout);

private:
    int pid = -1;
    std::filesystem::path outFile;
    std::filesystem::path errFile;
    bool finished = false;
};

/// Runs a program to its end.
ProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                  const EnvironmentChanges& environment = {},
                  std::chrono::milliseconds timeout = std::chrono::seconds(120));

/// Runs the built merge-board runner.
ProcessResult RunRunner(const std::vector<std::string>& arguments, const EnvironmentChanges& environment = {});

/// The full path of a program found on PATH, or empty.
std::string FindOnPath(const std::string& program);

}  // namespace AppTests
