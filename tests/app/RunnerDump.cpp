/*
 * Starts the runner so that it leaves a state dump, and hands that dump back as JSON together with
 * the process result. RunForDump adds the dump and script options and reads the file once the run
 * has ended; SeededDump puts a fixed headless start in front of it and expects exit code 0. The
 * other helpers join arguments and turn results and positions into text.
 */
#include "RunnerDump.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace AppTests {

DumpRun RunForDump(const TestSupport::TempDir& dir, const std::string& script, std::vector<std::string> arguments,
                   const EnvironmentChanges& environment) {
    const std::filesystem::path dump = dir.Path() / "dump.json";
    // A test may run twice in one folder: without this, a run that writes no dump would hand back
    // the previous one.
    std::filesystem::remove(dump);
    arguments.insert(arguments.end(), {"--dump-state", dump.string()});
    if (script.empty()) {
        arguments.insert(arguments.end(), {"--frames", "2"});
    } else {
        arguments.insert(arguments.end(), {"--replay", dir.Write("script.txt", script).string()});
    }
    DumpRun run;
    run.Result = RunRunner(arguments, environment);
    const std::string text = TestSupport::ReadFile(dump);
    if (!text.empty()) {
        run.Dump = nlohmann::json::parse(text);
    }
    return run;
}

nlohmann::json SeededDump(const TestSupport::TempDir& dir, const std::string& script,
                          const std::vector<std::string>& extra) {
    const DumpRun run =
        RunForDump(dir, script, Joined({"--headless", "--seed", "7", "--data-dir", (dir.Path() / "data").string()}, extra));
    EXPECT_EQ(run.Result.ExitCode, 0) << Describe(run.Result);
    return run.Dump;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

std::string Describe(const ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) + "\nstdout:\n" +
           result.Out + "\nstderr:\n" + result.Err;
}

std::string Point(const nlohmann::json& pos) {
    // The casts cut the fraction off towards zero: [540.7, 310.0] gives "540 310".
    return std::to_string(static_cast<int>(pos[0].get<double>())) + " " +
           std::to_string(static_cast<int>(pos[1].get<double>()));
}

}  // namespace AppTests
