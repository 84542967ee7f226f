/*
 * Plays each simulated session twice, once without and once with the video, and turns the records
 * into a report. Run checks the folders first, then RunPlays forks a child for each play, which
 * sends its record back as JSON through a pipe while the parent polls the pipes. The play index
 * ties the stages together: session i is plays 2i and 2i + 1, and the settings, the play names,
 * the progress line and the pairing in Run all rely on it. sessions.jsonl is on disk before the
 * plotting script starts, and report.md comes last because it holds the picture section.
 */
#include "BalanceCommand.h"

#include <CLI/CLI.hpp>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "GreedyPlayer.h"
#include "Report.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"

// POSIX leaves this declaration to the program; RunScript hands it to posix_spawnp so the
// interpreter runs with the tool's own environment.
extern char** environ;

namespace Balance {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// These are the statuses Run returns. A child uses ExitDone and ExitContent too, and RunPlays
// takes a record only from a child that left with ExitDone.
constexpr int ExitDone = 0;
constexpr int ExitContent = 1;
constexpr int ExitUsage = 2;

// Upper bounds of the command-line options. At the most sessions a run has 200000 plays; each job
// holds a process and, in the parent, an open pipe end.
constexpr std::int64_t MostSessions = 100000;
constexpr double MostMinutes = 1440.0;
constexpr std::int32_t MostJobs = 256;
// The plotting script's answer when matplotlib cannot be imported.
constexpr int PlotWithoutMatplotlib = 3;

// A fault in an option's value, kept apart from other runtime errors so that Run can answer
// ExitUsage for it and ExitContent for a play that failed.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Counts the processors this process may be scheduled on, which can be fewer than the machine has
// (under taskset, for instance). When the affinity call fails it falls back on the hardware count,
// which may be 0 when unknown, hence the floor of 1.
std::int32_t UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

// ---- the options that name folders ---------------------------------------------------------------

/// The report's folder, made if need be, and known to take files.
void PrepareOut(const fs::path& out) {
    // The overloads taking an error_code report through it instead of throwing, so a bad path ends
    // as a message that names the option.
    std::error_code error;
    if (fs::exists(out, error) && !fs::is_directory(out, error)) {
        throw UsageError("option --out: " + Quoted(out.string()) + " is a file, not a folder");
    }
    fs::create_directories(out, error);
    if (error || !fs::is_directory(out)) {
        throw UsageError("option --out: " + Quoted(out.string()) +
                         " cannot be made: " + (error ? error.message() : std::string("not a folder")));
    }
    // A folder can exist and still refuse new files, so one is really written. The process id in
    // the name keeps two runs on the same folder from using the same probe.
    const fs::path probe = out / (".balance-write-check-" + std::to_string(::getpid()));
    {
        std::ofstream file(probe);
        file << "x";
        // The byte sits in the stream's buffer until the flush, so a file that could not be opened
        // and a write that failed both show here.
        if (!file.flush()) {
            fs::remove(probe, error);
            throw UsageError("option --out: cannot write in " + Quoted(out.string()) + ": " + std::strerror(errno));
        }
    }
    fs::remove(probe, error);
}

/// The sessions of an earlier report's folder (its sessions.jsonl, beside its report.md).
std::vector<Json> ReadOldSessions(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw UsageError("option --compare: " + Quoted(folder.string()) + " is not a folder");
    }
    // Both files must be there, though only sessions.jsonl is read: the pair is what marks the
    // folder as a report.
    const fs::path report = folder / "report.md";
    const fs::path lines = folder / "sessions.jsonl";
    if (!fs::is_regular_file(report, error) || !fs::is_regular_file(lines, error)) {
        throw UsageError("option --compare: " + Quoted(folder.string()) +
                         " holds no balance report (report.md and sessions.jsonl, as balance --out writes them)");
    }
    std::ifstream in(lines);
    std::vector<Json> sessions;
    std::string line;
    // Blank lines are skipped but still counted, so the number in the message is the line's place
    // in the file.
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (line.empty()) {
            continue;
        }
        // With exceptions switched off, a line that is not JSON comes back as a discarded value
        // and gets the same message as JSON of the wrong shape. Only the first and last play names
        // are looked for; the rest of a session is not checked here.
        Json session = Json::parse(line, nullptr, false);
        if (session.is_discarded() || !session.is_object() || !session.contains(PlayNames().front()) ||
            !session.contains(PlayNames().back())) {
            throw UsageError("option --compare: " + lines.string() + " line " + std::to_string(number) +
                             ": not a session of a balance report");
        }
        sessions.push_back(std::move(session));
    }
    if (in.bad()) {
        throw UsageError("option --compare: " + lines.string() + " cannot be read");
    }
    // Run takes the front of this list without a check of its own, so an empty one must not get
    // out.
    if (sessions.empty()) {
        throw UsageError("option --compare: " + lines.string() + " holds no session");
    }
    return sessions;
}

// ---- the plays, each in a process of its own -----------------------------------------------------

/// The play `index` of a run: session index / 2, the video watched in the odd ones.
PlaySettings SettingsOf(const Options& options, std::int64_t index) {
    PlaySettings settings;
    // Both plays of a session share one seed, so they differ in their settings only by the video.
    // With seed 1, plays 6 and 7 are both session 3 and both get seed 4. The sum wraps at 32 bits,
    // and Run must compute the same value for the seed it records.
    settings.Seed = options.Seed + static_cast<std::uint32_t>(index / 2);
    settings.Minutes = options.Minutes;
    settings.WatchVideos = index % 2 == 1;
    settings.ProcessEndsAfter = true;
    return settings;
}

// Names a play in a failure message by its session: index 7 gives "session 3 (with the video)".
std::string PlayName(std::int64_t index) {
    return "session " + std::to_string(index / 2) + (index % 2 == 1 ? " (with the video)" : " (without the video)");
}

// Writes until the whole text is out, since one write may take only a part and a signal may
// interrupt it. Any other error ends it silently; the child has no other channel to its parent
// than this one.
void WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

/// In the child: plays, writes "R" and the record (or "E" and the error) to `fd`, and leaves
/// without running the parent's exit handlers.
[[noreturn]] void PlayInChild(const Options& options, std::int64_t index, const fs::path& data, int fd) {
    // Nothing may be thrown out of here: the stack below belongs to the parent's code, copied by
    // the fork, and unwinding into it would have the child carry on as a second parent. Hence the
    // catch of everything, with an "E" answer in place of the record.
    int status = ExitDone;
    std::string answer;
    try {
        std::error_code ignored;
        // The folder is named by the play index, unique within a run, and is set before Play so
        // that the game finds it from its first access.
        const fs::path own = data / ("play-" + std::to_string(index));
        fs::create_directories(own, ignored);
        Engine::Platform::SetDataDirectory(own);
        // The game's log stays off the terminal; its errors are counted into the record.
        Engine::Log::SetEchoToStandardError(false);
        // The child inherits the parent's count at the fork; it starts from zero so the record
        // counts this play's errors alone.
        Engine::Log::ResetErrorCount();
        std::string firstError;
        // Keeps the first error only, as later ones often follow from it. The sink refers to a
        // local string, which outlives the call to Play.
        Engine::Log::AddSink([&firstError](Engine::LogLevel level, const std::string& message) {
            if (level == Engine::LogLevel::Error && firstError.empty()) {
                firstError = message;
            }
        });
        Json record = Play(SettingsOf(options, index));
        record["errors_logged"] = Engine::Log::ErrorCount();
        record["first_error_logged"] = firstError.empty() ? Json(nullptr) : Json(firstError);
        answer = "R" + record.dump();
    } catch (const std::exception& error) {
        answer = std::string("E") + error.what();
        status = ExitContent;
    } catch (...) {
        answer = "Ethe play stopped on an unknown error";
        status = ExitContent;
    }
    // The answer carries no length: the parent knows it is whole when the closed pipe reads as
    // ended.
    WriteAll(fd, answer);
    ::close(fd);
    // _Exit also skips the destructors of the stack frames copied from Run. Its TemporaryFolder
    // would otherwise delete the data folder while other plays are still using it.
    std::_Exit(status);
}

// A child that has started and not yet been reaped. The parent owns Fd, the read end of its pipe,
// and closes it at end of file; Answer grows piece by piece until then.
struct Running {
    std::int64_t Index = 0;
    pid_t Pid = -1;
    int Fd = -1;
    std::string Answer;
};

// Words a waitpid status for a child that left no error text, such as one killed by a signal
// before it could write.
std::string StatusText(int status) {
    if (WIFSIGNALED(status)) {
        return "stopped by signal " + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")";
    }
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

// Shows one decimal below ten seconds and none from there on: 4.26 gives "4.3 s", 83.4 gives "83
// s".
std::string Seconds(double seconds) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(seconds < 10.0 ? 1 : 0);
    text << seconds << " s";
    return text.str();
}

/// Runs every play, `jobs` at a time, and answers the records in play order. Throws
/// std::runtime_error with the first failed play's message.
std::vector<Json> RunPlays(const Options& options, std::int32_t jobs, const fs::path& data) {
    const std::int64_t total = options.Sessions * 2;
    // Indexed by play, so the result is in play order whatever order the children finish in. An
    // empty string means the play has not succeeded yet, which the progress count relies on.
    std::vector<std::string> answers(static_cast<std::size_t>(total));
    std::vector<Running> running;
    std::int64_t next = 0;
    std::int64_t done = 0;
    // The play index and message of the failure to report. Once set, no further play starts.
    std::optional<std::pair<std::int64_t, std::string>> failure;
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const Clock::time_point started = Clock::now();
    // Starts below any real count, so the first call prints its line even when no session is
    // complete.
    std::int64_t sessionsShown = -1;

    const auto progress = [&] {
        // Counts complete sessions from the front and stops at the first gap: with plays 0, 1, 4
        // and 5 answered it shows 1, and jumps to 3 when 2 and 3 arrive.
        std::int64_t sessions = 0;
        while (sessions < options.Sessions && !answers[static_cast<std::size_t>(sessions * 2)].empty() &&
               !answers[static_cast<std::size_t>(sessions * 2 + 1)].empty()) {
            ++sessions;
        }
        if (!terminal || sessions == sessionsShown) {
            return;
        }
        sessionsShown = sessions;
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        std::string line =
            "\rbalance: " + std::to_string(sessions) + " of " + std::to_string(options.Sessions) + " sessions played";
        // The estimate goes by plays, not sessions: 100 of 400 plays in 60 s leaves 300 at 0.6 s
        // each, so about 180 s. It needs one finished play to divide by.
        if (done > 0 && done < total) {
            line +=
                ", about " + Seconds(elapsed / static_cast<double>(done) * static_cast<double>(total - done)) + " left";
        }
        // The line is redrawn in place after the carriage return; the trailing blanks cover the
        // end of a slightly longer line before it.
        std::cerr << line << "   " << std::flush;
    };

    while (done < total) {
        // Fills every free slot before waiting. Plays start in index order, so when one fails all
        // those before it have already been started.
        while (!failure && next < total && static_cast<std::int32_t>(running.size()) < jobs) {
            int pipeEnds[2];
            if (::pipe(pipeEnds) != 0) {
                throw std::runtime_error(std::string("balance: cannot make a pipe: ") + std::strerror(errno));
            }
            // Text still in a buffer at the fork would be copied into the child and could be
            // printed twice, so C++ and C streams are both emptied first.
            std::cout.flush();
            std::cerr.flush();
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(pipeEnds[0]);
                ::close(pipeEnds[1]);
                throw std::runtime_error(std::string("balance: cannot start a play: ") + std::strerror(errno));
            }
            if (pid == 0) {
                ::close(pipeEnds[0]);
                // The fork copied the read ends of the other plays' pipes as well. They are the
                // parent's to read, and this child has no use for them.
                for (const Running& other : running) {
                    ::close(other.Fd);
                }
                PlayInChild(options, next, data, pipeEnds[1]);
            }
            ::close(pipeEnds[1]);
            // The parent has just closed its copy of the write end. Were it left open, the pipe
            // would never read as ended, and every child forked later would inherit it too.
            running.push_back({next, pid, pipeEnds[0], {}});
            ++next;
        }
        // With no descriptors and no time limit, poll would never return.
        if (running.empty()) {
            break;
        }
        // Built anew each round in the order of running, so waiting[i] and running[i] are the same
        // play in the loop below.
        std::vector<pollfd> waiting;
        for (const Running& play : running) {
            waiting.push_back({play.Fd, POLLIN, 0});
        }
        if (::poll(waiting.data(), waiting.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("balance: cannot wait for the plays: ") + std::strerror(errno));
        }
        // Goes from the back because a finished play is erased on the way: removing entry 2 shifts
        // only entries already visited, and 1 and 0 still match their pollfd.
        for (std::size_t i = waiting.size(); i-- > 0;) {
            // Any event leads to a read, not just POLLIN: a child that closed its end may show up
            // as a hang-up alone, and the read then returns 0.
            if (waiting[i].revents == 0) {
                continue;
            }
            Running& play = running[i];
            char buffer[65536];
            // One read for each ready pipe in a round; what is left makes the next poll return at
            // once. Reading while the child runs matters, since a record larger than the pipe
            // holds would block its write until someone reads.
            const ssize_t count = ::read(play.Fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count > 0) {
                play.Answer.append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            // The play has ended: its answer is whole.
            ::close(play.Fd);
            int status = 0;
            // Reaps the child only after its pipe has ended. Waiting earlier could hang on a child
            // that is itself waiting for room in the pipe.
            while (::waitpid(play.Pid, &status, 0) < 0 && errno == EINTR) {
            }
            // The exit status and the leading letter must both agree: a child that crashed after
            // writing part of its record has an "R" but no clean exit.
            const bool played = WIFEXITED(status) && WEXITSTATUS(status) == ExitDone && !play.Answer.empty() &&
                                play.Answer.front() == 'R';
            if (played) {
                answers[static_cast<std::size_t>(play.Index)] = play.Answer.substr(1);
            } else if (!failure || play.Index < failure->first) {
                const std::string message = !play.Answer.empty() && play.Answer.front() == 'E'
                                                ? play.Answer.substr(1)
                                                : PlayName(play.Index) + " " + StatusText(status);
                failure = std::make_pair(play.Index, message);
            }
            ++done;
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            progress();
        }
        if (failure && next < total) {
            // Nothing more starts; what runs is let finish (it fails the same way, and soon).
            done += total - next;
            next = total;
        }
    }
    if (terminal) {
        // Blanks out the progress line so that what is printed next starts on a clean one.
        std::cerr << "\r" << std::string(72, ' ') << "\r" << std::flush;
    }
    if (failure) {
        throw std::runtime_error(failure->second);
    }
    std::vector<Json> plays;
    plays.reserve(answers.size());
    for (const std::string& answer : answers) {
        // A record that does not parse throws here, and Run reports it like a failed play.
        plays.push_back(Json::parse(answer));
    }
    return plays;
}

// ---- the pictures ----------------------------------------------------------------------------------

/// The plotting script: installed beside the tool's library folder, else in the source tree it
/// was built from.
fs::path PlotScript() {
    std::error_code error;
    // The link leads to the running program itself, wherever it was started from. For
    // /usr/bin/merge-board-tool the script is looked for under /usr/lib/merge-board/balance.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path installed = program.parent_path().parent_path() / "lib" / "merge-board" / "balance" / "plot.py";
        if (fs::is_regular_file(installed, error)) {
            return installed;
        }
    }
    return MB_BALANCE_PLOT_SCRIPT;
}

/// Runs the script with one interpreter: its exit status, or 127 when it cannot be started.
int RunScript(const std::string& interpreter, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {interpreter};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers go into the strings of words, so words must be complete before this loop and
    // stay unchanged until the spawn. The closing null marks the end of the arguments.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::cout.flush();
    std::cerr.flush();
    pid_t pid = -1;
    // The folders travel as words of their own: no shell sees them.
    if (::posix_spawnp(&pid, interpreter.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        // The same status a child leaves with when the program cannot be executed after the spawn
        // has returned, so both cases read alike to the caller.
        return 127;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        // Shell convention: a script killed by signal 9 gives 137, which cannot be taken for 0 or
        // for the status that means matplotlib is absent.
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

/// Runs the plotting script on the report's folder; answers the report's picture section, or the
/// one line that says why there is none. The python3 on the PATH goes first; Debian's own is
/// tried next, since python3-matplotlib installs for that one and the PATH's may be another
/// (a version manager's).
std::string DrawPictures(const fs::path& out, const std::optional<std::string>& compare) {
    const fs::path script = PlotScript();
    std::vector<std::string> arguments = {script.string(), "--out", out.string(), "--quiet-without-matplotlib"};
    if (compare) {
        arguments.push_back("--compare");
        arguments.push_back(*compare);
    }
    // MB_PYTHON names the one interpreter to use instead.
    std::vector<std::string> interpreters = {"python3", "/usr/bin/python3"};
    const char* chosen = std::getenv("MB_PYTHON");
    if (chosen && *chosen) {
        // Replaces the whole list, so there is no falling back from a chosen interpreter. The
        // message below tells this case by the list having one entry.
        interpreters = {chosen};
    }
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal) {
        std::cerr << "\rbalance: drawing the pictures" << std::flush;
    }
    int status = 127;
    for (const std::string& interpreter : interpreters) {
        status = RunScript(interpreter, arguments);
        // Only a missing interpreter or a missing matplotlib is worth another try. Success, or a
        // failure of the script itself, ends the search.
        if (status != 127 && status != PlotWithoutMatplotlib) {
            break;
        }
    }
    if (terminal) {
        std::cerr << "\r" << std::string(40, ' ') << "\r" << std::flush;
    }
    // Goes into the report in place of the pictures. No failure here stops the command: Run still
    // writes the report and returns ExitDone.
    const char* missing =
        "No pictures: python3 with matplotlib is not on this machine (Debian: python3-matplotlib), so the table "
        "above is the whole report.\n";
    if (status == 127) {
        if (interpreters.size() == 1) {
            std::cerr << "merge-board-tool: balance: MB_PYTHON's " << Quoted(interpreters.front())
                      << " cannot be started, so the report has no pictures\n";
        } else {
            std::cerr << "merge-board-tool: balance: python3 is not on this machine, so the report has no pictures\n";
        }
        return missing;
    }
    if (status == PlotWithoutMatplotlib) {
        std::cerr << "merge-board-tool: balance: matplotlib is not installed (Debian: python3-matplotlib), so the "
                     "report has no pictures\n";
        return missing;
    }
    if (status != 0) {
        std::cerr << "merge-board-tool: balance: the plotting script " << script.string() << " failed (status "
                  << status << "), so the report has no pictures\n";
        return "No pictures: the plotting script (" + script.filename().string() +
               ") failed; its message went to "
               "the terminal.\n";
    }
    return "## Pictures\n\n"
           "The median over the sessions as a line, the 10th to 90th percentile as a band" +
           std::string(compare ? "; the earlier report's median dashed" : "") +
           ".\n\n"
           "![Resources over time](resources.png)\n\n"
           "![Missions over time](missions.png)\n\n"
           "![Energy over time](energy.png)\n\n"
           "![Time to each mission](mission_times.png)\n";
}

/// Removes the folder when it goes.
struct TemporaryFolder {
    explicit TemporaryFolder(fs::path folder) : path(std::move(folder)) {}
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

private:
    fs::path path;
};

}  // namespace

CLI::App* AddCommand(CLI::App& app, Options& options) {
    // The options are bound by reference and filled in when the command line is parsed, so
    // `options` must live until then.
    CLI::App* command =
        app.add_subcommand("balance",
                           "plays simulated sessions of the game scene with a greedy player (through the game's own "
                           "input) and writes a report: report.md with the figures, sessions.jsonl with every session, "
                           "and pictures drawn with matplotlib");
    command->add_option("--sessions", options.Sessions, "how many sessions (default 200)")
        ->type_name("N")
        ->check(CLI::Range(std::int64_t{1}, MostSessions));
    command->add_option("--minutes", options.Minutes, "minutes of game time each (default 30)")
        ->type_name("M")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                double minutes = 0.0;
                try {
                    minutes = std::stod(value);
                } catch (const std::exception&) {
                    return "'" + value + "' is not a number of minutes";
                }
                // Written as a negation so that "nan", which stod accepts, is refused as well:
                // every comparison with it is false.
                if (!(minutes > 0.0) || minutes > MostMinutes) {
                    return "Value " + value + " not in range (0 - 1440]";
                }
                return {};
            },
            "MINUTES"));
    command->add_option("--seed", options.Seed, "session i is seeded with S + i (default 1)")->type_name("S");
    command->add_option("--jobs", options.Jobs, "sessions played at a time (default: the processors this may use)")
        ->type_name("J")
        ->check(CLI::Range(1, MostJobs));
    command->add_option("--out", options.Out, "the report's folder (default build/balance)")->type_name("DIR");
    command
        ->add_option("--compare", options.Compare,
                     "an earlier report's folder: the table and the pictures show its figures beside the new ones")
        ->type_name("OLD_DIR");
    return command;
}

int Run(const Options& options, const fs::path& root) {
    const fs::path out = options.Out;
    std::vector<Json> old;
    try {
        // Both folders are checked before any play, so a bad option shows at once and not after a
        // long run. The old sessions must be in memory by then too, as the output may replace
        // their file.
        PrepareOut(out);
        if (options.Compare) {
            old = ReadOldSessions(*options.Compare);
        }
    } catch (const UsageError& error) {
        std::cerr << "merge-board-tool: " << error.what() << '\n';
        return ExitUsage;
    }
    std::error_code ignored;
    if (!fs::is_directory(root, ignored)) {
        std::cerr << "merge-board-tool: the resources folder " << Quoted(root.string())
                  << " does not exist (give the content folder with --content DIR)\n";
        return ExitContent;
    }

    // Never more jobs than plays: one session on eight processors runs with 2.
    const std::int32_t jobs = static_cast<std::int32_t>(
        std::min<std::int64_t>(options.Jobs.value_or(UsableProcessors()), options.Sessions * 2));
    // Each play keeps its preferences in a folder of its own, so none reads another's (or the player's).
    std::string pattern = (fs::temp_directory_path(ignored) / "merge-board-balance-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in the string, so pattern names the real
    // folder from here on.
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "merge-board-tool: balance: cannot make a temporary folder: " << std::strerror(errno) << '\n';
        return ExitContent;
    }
    const fs::path data = pattern;
    // Declared before the plays run, so every return below removes the folder, and it outlasts the
    // plotting script that may read a copy in it.
    const TemporaryFolder removed{data};
    const Clock::time_point started = Clock::now();
    std::vector<Json> plays;
    try {
        plays = RunPlays(options, jobs, data);
    } catch (const std::exception& error) {
        std::cerr << "merge-board-tool: " << error.what() << '\n';
        return ExitContent;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::vector<Json> sessions;
    std::string lines;
    for (std::int64_t i = 0; i < options.Sessions; ++i) {
        Json session;
        session["session"] = i;
        session["seed"] = options.Seed + static_cast<std::uint32_t>(i);
        session["minutes"] = options.Minutes;
        // Plays 2i and 2i + 1 come back together under the two play names, without the video
        // first, matching SettingsOf.
        session[PlayNames()[0]] = std::move(plays[static_cast<std::size_t>(i * 2)]);
        session[PlayNames()[1]] = std::move(plays[static_cast<std::size_t>(i * 2 + 1)]);
        // dump without an indent yields no line breaks, so each session takes exactly one line. It
        // has to come before the move below, which empties the session.
        lines += session.dump() + "\n";
        sessions.push_back(std::move(session));
    }
    // An earlier report in the same folder is about to be replaced: the pictures draw its medians
    // from a copy of its lines.
    std::optional<std::string> drawnBeside = options.Compare;
    // Compares the folders themselves, not their spelling, so "build/balance" and
    // "./build/balance" count as the same.
    if (options.Compare && fs::equivalent(out, *options.Compare, ignored)) {
        const fs::path copy = data / "compared";
        std::string oldLines;
        for (const Json& session : old) {
            oldLines += session.dump() + "\n";
        }
        fs::create_directories(copy, ignored);
        if (const auto written = Engine::Files::WriteAtomically(copy / "sessions.jsonl", oldLines); !written) {
            std::cerr << "merge-board-tool: balance: " << written.Error().what() << '\n';
            return ExitContent;
        }
        drawnBeside = copy.string();
    }
    const fs::path linesFile = out / "sessions.jsonl";
    if (const auto written = Engine::Files::WriteAtomically(linesFile, lines); !written) {
        std::cerr << "merge-board-tool: option --out: " << written.Error().what() << '\n';
        return ExitUsage;
    }

    ReportHeading heading;
    heading.Sessions = options.Sessions;
    heading.Minutes = options.Minutes;
    heading.Seed = options.Seed;
    if (options.Compare) {
        heading.ComparedWith = *options.Compare;
        heading.OldSessions = static_cast<std::int64_t>(old.size());
        // An earlier session without its minutes gives 0. Only the first session is asked, as Run
        // writes the same length into all of them.
        heading.OldMinutes = old.front().value("minutes", 0.0);
    }
    // The script is given folders, not data, so sessions.jsonl must already be in place; the text
    // it leads to is then part of report.md.
    const std::string pictures = DrawPictures(out, drawnBeside);
    const fs::path reportFile = out / "report.md";
    if (const auto written = Engine::Files::WriteAtomically(reportFile, ReportText(heading, sessions, old, pictures));
        !written) {
        std::cerr << "merge-board-tool: option --out: " << written.Error().what() << '\n';
        return ExitUsage;
    }
    std::cout << "balance: " << options.Sessions << " sessions (" << options.Sessions * 2 << " plays) of "
              << options.Minutes << " minutes in " << Seconds(seconds) << " with " << jobs << " job(s); report in "
              << reportFile.string() << '\n';
    return ExitDone;
}

}  // namespace Balance
