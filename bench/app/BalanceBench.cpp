// `merge-board-tool balance` as a designer runs it after a change: the whole tool process, from its
// start to the report with its pictures. The target is 200 sessions of 30 minutes in at most 60 s
// on two cores: run it as `taskset -c 0,1 build/release/bench/bench_balance` (the tool plays as
// many sessions at a time as it may use processors). One session (its two plays, one after the
// other, without the pictures) shows what a single core does with half an hour of game time.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// The reports' folder, removed when the benchmark ends.
const fs::path& Out() {
    static const fs::path out = [] {
        std::string pattern = (fs::temp_directory_path() / "mb-bench-balance-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Out(), ignored);
        });
        return fs::path(pattern);
    }();
    return out;
}

/// Runs the tool's balance command with these options to its end, its output thrown away; without
/// `pictures` the plotting script is not run (MB_PYTHON names no interpreter).
void Balance(const std::vector<std::string>& options, bool pictures = true) {
    std::vector<std::string> words{MB_TOOL_PATH, "--content", MB_CONTENT_DIR,
                                   "balance",    "--out",     (Out() / "report").string()};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        variables.emplace_back(*variable);
    }
    if (!pictures) {
        variables.push_back("MB_PYTHON=" + (Out() / "no-python").string());
    }
    std::vector<char*> environment;
    for (auto& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, MB_TOOL_PATH, &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the balance tool did not run cleanly");
    }
}

void BM_Balance200SessionsOf30Minutes(benchmark::State& state) {
    for (auto _ : state) {
        Balance({"--sessions", "200", "--minutes", "30"});
    }
}

void BM_BalanceOneSessionOf30MinutesOneJobNoPictures(benchmark::State& state) {
    for (auto _ : state) {
        Balance({"--sessions", "1", "--minutes", "30", "--jobs", "1"}, false);
    }
}

BENCHMARK(BM_Balance200SessionsOf30Minutes)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BalanceOneSessionOf30MinutesOneJobNoPictures)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace
