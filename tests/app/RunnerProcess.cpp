/*
 * Runs programs as child processes and collects how they ended and what they printed. The Process
 * constructor forks with the output going to two temporary files; Wait polls for the end and fills
 * the result from the exit status and those files; the destructor kills a child that was not
 * waited for and removes the files. Run wraps this in one call with a time limit, and RunRunner
 * applies it to the program at MB_RUNNER_PATH.
 */
#include "RunnerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <sstream>
#include <string_view>
#include <thread>

#include "common/TestSupport.h"

extern char** environ;

namespace AppTests {

namespace {

// The process id keeps test programs running side by side apart, the random number several
// children of one of them. Only the name is made here; the child creates the file.
std::filesystem::path TempFile(const std::string& stem) {
    static std::random_device device;
    return std::filesystem::temp_directory_path() /
           ("mb-app-" + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
}

// The map holds one value for each name, so a change replaces the inherited value instead of
// adding a second entry: PATH=/a changed to /b leaves just PATH=/b.
std::vector<std::string> MakeEnvironment(const EnvironmentChanges& changes) {
    std::map<std::string, std::string> values;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            values[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            values[name] = *value;
        } else {
            values.erase(name);
        }
    }
    std::vector<std::string> list;
    for (const auto& [name, value] : values) {
        list.push_back(name + "=" + value);
    }
    return list;
}

}  // namespace

Process::Process(const std::string& program, const std::vector<std::string>& arguments,
                 const EnvironmentChanges& environment)
    : outFile(TempFile("out")), errFile(TempFile("err")) {
    // envp will hold bare pointers into these strings, so the list must outlive the execve call
    // and must not change once the pointers are taken.
    std::vector<std::string> environmentList = MakeEnvironment(environment);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environmentList) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // Both pointer lists are complete before the fork, so the child need not allocate for them;
    // another thread could hold the allocator's lock at that moment.
    pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Its own process group, so nothing it starts outlives a kill.
        ::setpgid(0, 0);
        ::execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails, as a successful call does not return. The text lands in
        // the error file and the parent sees exit code 127.
        const char message[] = "exec failed\n";
        (void)!::write(2, message, sizeof message - 1);
        ::_exit(127);
    }
}

Process::~Process() {
    if (pid > 0 && !finished) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(outFile, ignored);
    std::filesystem::remove(errFile, ignored);
}

void Process::Signal(int signal) const {
    if (pid > 0 && !finished) {
        ::kill(pid, signal);
    }
}

ProcessResult Process::Wait(std::chrono::milliseconds timeout) {
    ProcessResult result;
    if (pid <= 0) {
        result.Err = "fork failed";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            break;
        }
        // Checked after the poll, so a child that has already ended counts as finished even past
        // the deadline. After the kill, the blocking wait4 reaps the child and still fetches its
        // memory use.
        if (std::chrono::steady_clock::now() > deadline) {
            result.TimedOut = true;
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child is reaped and its pid may go to another process, so from here on Signal and the
    // destructor must not send anything to it.
    finished = true;
    result.PeakMemoryKb = static_cast<long>(usage.ru_maxrss);
    if (WIFEXITED(status)) {
        result.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.Signal = WTERMSIG(status);
    }
    result.Out = TestSupport::ReadFile(outFile);
    result.Err = TestSupport::ReadFile(errFile);
    return result;
}

ProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                  const EnvironmentChanges& environment, std::chrono::milliseconds timeout) {
    ProcessResult result = Process(program, arguments, environment).Wait(timeout);
    // In the sanitizer builds the leak checker runs as the program ends, and once, under a CI
    // machine's full load, it crashed in its own walk of the threads ("Tracer caught signal 11")
    // after the program had done all its work: a fault of the checker, which then reports no
    // finding. Such a run is made once more; a leak it finds still fails the test.
    constexpr std::string_view CheckerFault = "LeakSanitizer has encountered a fatal error";
    if (result.Err.find(CheckerFault) != std::string::npos) {
        std::cerr << "note: the leak checker failed in '" << program << "' (" << CheckerFault
                  << "); running it once more\n";
        // The second result stands whatever it holds, so a program is started at most twice.
        result = Process(program, arguments, environment).Wait(timeout);
    }
    return result;
}

ProcessResult RunRunner(const std::vector<std::string>& arguments, const EnvironmentChanges& environment) {
    return Run(MB_RUNNER_PATH, arguments, environment);
}

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry means the current folder: "/a::/b" looks in /a, then in ".", then in /b.
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return "";
}

}  // namespace AppTests
