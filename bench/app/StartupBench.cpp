// Start-up of the whole runner process, from its start to its exit after the first frame: headless,
// and offscreen with the picture cache warm (the start a player has every day) and cold (the first
// start after an install or an update). Each repetition is one run; quote the median of 10.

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

/// The run's folders (cache, state, data) in a temporary folder of their own, for the process.
const fs::path& Home() {
    static const fs::path home = [] {
        std::string pattern = (fs::temp_directory_path() / "mb-bench-startup-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        ::setenv("XDG_CACHE_HOME", (fs::path(pattern) / "cache").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (fs::path(pattern) / "state").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fs::path(pattern) / "data").c_str(), 1);
        ::setenv("MB_CONTENT_DIR", MB_CONTENT_DIR, 1);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Home(), ignored);
        });
        return fs::path(pattern);
    }();
    return home;
}

/// Runs the runner with these options to its end, its output thrown away.
void RunRunner(const std::vector<std::string>& options) {
    std::vector<std::string> words{MB_RUNNER_PATH};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, MB_RUNNER_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the runner did not run cleanly");
    }
}

void Startup(benchmark::State& state, const std::vector<std::string>& options, bool coldCache) {
    const fs::path cache = Home() / "cache";
    RunRunner(options);  // warms the page cache (and the picture cache, for the warm runs)
    for (auto _ : state) {
        if (coldCache) {
            state.PauseTiming();
            fs::remove_all(cache);
            state.ResumeTiming();
        }
        RunRunner(options);
    }
}

void BM_StartupHeadless(benchmark::State& state) { Startup(state, {"--headless", "--frames", "1"}, false); }
void BM_StartupOffscreenWarm(benchmark::State& state) { Startup(state, {"--offscreen", "--frames", "1"}, false); }
void BM_StartupOffscreenCold(benchmark::State& state) { Startup(state, {"--offscreen", "--frames", "1"}, true); }

BENCHMARK(BM_StartupHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(10);
BENCHMARK(BM_StartupOffscreenWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(10);
BENCHMARK(BM_StartupOffscreenCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(10);

}  // namespace
