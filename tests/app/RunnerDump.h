#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace AppTests {

/// A run of the runner that writes its state dump, and what it left.
struct DumpRun {
    nlohmann::json Dump;  ///< null when the run wrote none
    ProcessResult Result;
};

/// Runs the runner with `arguments`, its dump written into `dir`; with a `script` played
/// (--replay, written into `dir`), else for two frames.
DumpRun RunForDump(const TestSupport::TempDir& dir, const std::string& script, std::vector<std::string> arguments,
                   const EnvironmentChanges& environment = {});

/// The seeded start (seed 7) played headless with its data folder in `dir`, `extra` after the
/// usual arguments: its dump. A run that does not end with 0 fails the test.
nlohmann::json SeededDump(const TestSupport::TempDir& dir, const std::string& script,
                          const std::vector<std::string>& extra = {});

/// `first` followed by `then`: a test's own arguments after its usual ones.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& then);

/// The exit status, the signal and what the run printed, for a failed expectation.
std::string Describe(const ProcessResult& result);

/// "X Y" of a dump's [X, Y] position, as a script line takes it.
std::string Point(const nlohmann::json& pos);

}  // namespace AppTests
