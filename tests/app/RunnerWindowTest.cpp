/*
 * Runs the game as a real windowed program against a private X server and judges it from outside,
 * by the files it leaves behind. A test that finds its tools starts a VirtualDisplay, builds the
 * child's environment with OnDisplay, runs the runner there and waits for it to exit before
 * parsing its state dump. Where input matters, xdotool plays the user and the runner's recording
 * shows what the runner took in. Both programs must get the same environment, or they would talk
 * to different displays. Missing tools skip a test, while a server that fails to start fails it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "RunnerProcess.h"
#include "common/TestSupport.h"
#include "engine/frontend/PixelImage.h"

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// A virtual X display for the length of a test. Xvfb picks a free display number itself and
// writes it to a pipe once it accepts connections.
class VirtualDisplay {
public:
    // Blocks until the server has reported its display number, closed its end of the pipe, or 20
    // seconds have passed. Failure is not thrown: the name stays empty, and callers must check
    // Name() before using the display.
    explicit VirtualDisplay(const std::string& xvfb) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        // The server is given the write end by its number, so that descriptor has to survive into
        // the child. The read end is close-on-exec because it belongs to this process alone. Once
        // the parent closes its own copy of the write end, a server that dies early shows up as
        // end of file instead of a silent wait for the deadline.
        server = std::make_unique<AppTests::Process>(
            xvfb, std::vector<std::string>{"-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                           "-nolisten", "tcp", "-noreset"});
        ::close(fds[1]);
        std::string number;
        pollfd poll{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            // Waits in slices of 100 ms so that the deadline is looked at again even when nothing
            // arrives.
            if (::poll(&poll, 1, 100) > 0) {
                char c = 0;
                // Reading byte by byte stops exactly at the newline that ends the number. With
                // "99\n" the loop collects "99" and the name becomes ":99"; end of file or a read
                // error ends the loop as well.
                if (::read(fds[0], &c, 1) != 1 || c == '\n') {
                    break;
                }
                number += c;
            }
        }
        ::close(fds[0]);
        if (!number.empty()) {
            name = ":" + number;
        }
    }
    // The server pointer is null when the pipe could not be made, so there may be nothing to stop.
    // Otherwise the server is asked to end and given up to 5 seconds to do so.
    ~VirtualDisplay() {
        if (server) {
            server->Signal(SIGTERM);
            server->Wait(5s);
        }
    }
    /// ":N", or empty when the server did not start.
    const std::string& Name() const { return name; }

private:
    std::unique_ptr<AppTests::Process> server;
    std::string name;
};

// Puts exit code, signal, timeout and both output streams into one text, so that a failed
// assertion shows what the child process said.
std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) +
           (result.TimedOut ? " (timed out)" : "") + "\nstdout:\n" + result.Out + "\nstderr:\n" + result.Err;
}

// Reads KEY=VALUE lines as xdotool prints them with --shell: "WIDTH=800" becomes values["WIDTH"] =
// 800. Lines without an equals sign are skipped, text that is no number becomes 0, and a repeated
// key keeps its last value.
std::map<std::string, int> ReadShellGeometry(const std::string& text) {
    std::map<std::string, int> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = std::atoi(line.substr(equals + 1).c_str());
        }
    }
    return values;
}

/// The environment of a program drawing in `display` through X11, with the leak checker told to
/// pass over what the system's display libraries keep.
AppTests::EnvironmentChanges OnDisplay(const VirtualDisplay& display) {
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    // The suppression list is found beside this source file, so it does not depend on the
    // directory the tests are started from.
    const std::string suppressions =
        (std::filesystem::path(__FILE__).parent_path() / "lsan-system-libraries.supp").string();
    // Options already set by the caller are kept in front and joined with a colon: "verbosity=1"
    // becomes "verbosity=1:suppressions=...:print_suppressions=0". With none set, the text starts
    // at "suppressions=" without a stray colon.
    return {{"DISPLAY", display.Name()},
            {"SDL_VIDEODRIVER", "x11"},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"LSAN_OPTIONS",
             std::string(leakOptions ? leakOptions : "") + (leakOptions ? ":" : "") + "suppressions=" + suppressions +
                 // The leak checker's tally of what it passed over would be the only line on the
                 // terminal of a run that should print nothing.
                 ":print_suppressions=0"}};
}

// Follows one click through the whole chain: window pixels, the runner's recording, the state
// dump, the screenshot, and finally a headless replay of that recording which must end in the same
// state.
TEST(RunnerWindow, ARealMouseClickOnTheScaledLetterboxedWindowSwitchesTheLampAsAScriptedTapDoes) {
    const std::string xvfb = AppTests::FindOnPath("Xvfb");
    const std::string xdotool = AppTests::FindOnPath("xdotool");
    if (xvfb.empty() || xdotool.empty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/deps.sh installs both)";
    }
    // Declared before the runner process, so it is destroyed after it and the runner does not lose
    // its display while it is still being cleaned up.
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const AppTests::EnvironmentChanges onDisplay = OnDisplay(display);
    auto xdo = [&](std::vector<std::string> arguments) { return AppTests::Run(xdotool, arguments, onDisplay, 20s); };

    TestSupport::TempDir dir;
    const auto dump = dir.Path() / "window.json";
    const auto shot = dir.Path() / "window.png";
    const auto recording = dir.Path() / "window.txt";
    // The frame limit only guards against a hung test; the run ends when asked to quit.
    AppTests::Process runner(MB_RUNNER_PATH,
                             {"--scene", "Demo", "--frames", "100000", "--dump-state", dump.string(), "--screenshot",
                              shot.string(), "--record", recording.string(), "--data-dir", (dir.Path() / "data").string()},
                             onDisplay);

    // With --sync, xdotool waits until a visible window of that name exists, so no sleep is needed
    // for startup. The 20-second limit in xdo bounds the wait.
    const auto search = xdo({"search", "--sync", "--onlyvisible", "--name", "Merge Board"});
    // The streamed text is evaluated on failure alone, so a passing run does not wait on the
    // runner here.
    ASSERT_EQ(search.ExitCode, 0) << Describe(search) << Describe(runner.Wait(1s));
    // The search prints one window id per line; the first is used.
    const std::string window = search.Out.substr(0, search.Out.find('\n'));

    // Wider than the canvas's shape: bars left and right, the canvas scaled to the height.
    ASSERT_EQ(xdo({"windowsize", window, "800", "700"}).ExitCode, 0);
    std::map<std::string, int> geometry;
    // The resize takes effect some time after xdotool returns, so the size is polled, with 100 ms
    // between up to 50 tries.
    for (int attempt = 0; attempt < 50; ++attempt) {
        geometry = ReadShellGeometry(xdo({"getwindowgeometry", "--shell", window}).Out);
        // A key missing from the output is created as 0 by the map, so an unanswered query counts
        // as the wrong size and is tried again.
        if (geometry["WIDTH"] == 800 && geometry["HEIGHT"] == 700) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    // The loop also ends when its tries run out, so the size is checked once more.
    ASSERT_EQ(geometry["WIDTH"], 800);
    ASSERT_EQ(geometry["HEIGHT"], 700);
    std::this_thread::sleep_for(500ms);  // the runner sees the new size on its next frames

    const float width = 800.0f;
    const float height = 700.0f;
    // The smaller ratio fits the whole canvas: 800/1080 is about 0.741 and 700/1920 about 0.365,
    // so the height decides. The canvas is then 393.75 pixels wide, which leaves bars of about 203
    // pixels left and right and none at the top.
    const float scale = std::min(width / 1080.0f, height / 1920.0f);
    const float left = (width - 1080.0f * scale) * 0.5f;
    const float top = (height - 1920.0f * scale) * 0.5f;
    auto toWindow = [&](float canvasX, float canvasY) {
        // Canvas y grows upwards and window y downwards, hence the flip. The button at (540, 310)
        // lands near (400, 587) in the window.
        return std::pair{left + canvasX * scale, top + (1920.0f - canvasY) * scale};
    };
    const auto [buttonX, buttonY] = toWindow(540.0f, 310.0f);
    const auto click = xdo({"mousemove", "--window", window, std::to_string(static_cast<int>(buttonX)),
                            std::to_string(static_cast<int>(buttonY)), "click", "1"});
    ASSERT_EQ(click.ExitCode, 0) << Describe(click);
    // The runner records input as it takes it; once the release is there, give it a few frames.
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The leading newline ties the match to the start of a line, so "up " inside another word
        // does not count.
        if (TestSupport::ReadFile(recording).find("\nup ") != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1s);

    // SDL turns SIGTERM into the same quit as closing the window.
    runner.Signal(SIGTERM);
    const auto result = runner.Wait(30s);
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);

    const Json state = Json::parse(TestSupport::ReadFile(dump));
    // The whole object is compared, so a click counted twice fails as surely as one that was lost.
    EXPECT_EQ(state["demo"], (Json{{"clicks", 1}, {"lampOn", true}})) << TestSupport::ReadFile(recording);
    // A quit reported twice (the close and the quit after it) is recorded once, as the last line.
    const std::string recorded = TestSupport::ReadFile(recording);
    // The searched text is 6 characters long, so its first occurrence must also be the end of the
    // file. In a recording of 50 characters it has to be found at 44; an earlier quit line would
    // move the result forward.
    EXPECT_EQ(recorded.find("\nquit\n"), recorded.size() - 6) << recorded;

    auto loaded = Engine::PixelImage::Load(shot);
    ASSERT_TRUE(loaded) << TestSupport::ErrorText(loaded);
    // The value is moved out of the result, so loaded must not be read after this line; the check
    // for success has to come first.
    const Engine::PixelImage image = std::move(loaded).Value();
    EXPECT_EQ(image.Width, 800);
    EXPECT_EQ(image.Height, 700);
    const auto [lampX, lampY] = toWindow(540.0f, 710.0f);
    // The lamp's canvas point maps to about (400, 441). High red and green with less blue is the
    // yellow of the lit lamp.
    const Engine::Color lamp = image.At(static_cast<int>(lampX), static_cast<int>(lampY));
    EXPECT_GT(lamp.R, 0.8f);
    EXPECT_GT(lamp.G, 0.8f);
    EXPECT_LT(lamp.B, 0.6f);
    // Half of the left margin, about x = 101 at mid-height, lies well inside the bar and away from
    // the canvas edge.
    const Engine::Color bar = image.At(static_cast<int>(left * 0.5f), 350);
    EXPECT_LT(bar.R + bar.G + bar.B, 0.05f) << "the letterbox bar is black";

    // The recorded window input replays without a window to the same result.
    const auto replayDump = dir.Path() / "replay.json";
    const auto replay = AppTests::RunRunner({"--headless", "--scene", "Demo", "--replay", recording.string(),
                                             "--dump-state", replayDump.string(), "--data-dir",
                                             (dir.Path() / "data").string()});
    ASSERT_EQ(replay.ExitCode, 0) << Describe(replay);
    const Json replayed = Json::parse(TestSupport::ReadFile(replayDump));
    EXPECT_EQ(replayed["demo"], state["demo"]);
    // Equal frame numbers show that the replay also stopped at the frame where the window run did.
    EXPECT_EQ(replayed["frame"], state["frame"]);
}

// Three runs share one data directory: a headless one makes the save, the windowed one restores
// it, and a last headless one reads how often it was saved.
TEST(RunnerWindow, TheWindowGameRestoresTheSavedGameAndSavesItWhenItEnds) {
    const std::string xvfb = AppTests::FindOnPath("Xvfb");
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    }
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const AppTests::EnvironmentChanges onDisplay = OnDisplay(display);
    TestSupport::TempDir dir;
    const std::string data = (dir.Path() / "data").string();
    // A game to restore: one item more than the start, made by a headless run that keeps its progress
    // (seeded, so no starting item lies on the tile the script fills).
    const auto played = dir.Path() / "played.json";
    const auto script = dir.Path() / "script.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the runner opens it.
    std::ofstream(script) << "spawn star 3 0 0\nwait 2\n";
    // Seeded, so the starting items leave the tile free.
    const auto first = AppTests::RunRunner({"--headless", "--seed", "1", "--continue", "--data-dir", data, "--replay",
                                            script.string(), "--dump-state", played.string()});
    ASSERT_EQ(first.ExitCode, 0) << Describe(first);

    const auto dump = dir.Path() / "window.json";
    // Neither --headless nor --continue is passed: the windowed game has to keep its progress
    // without being told to.
    const auto window = AppTests::Run(MB_RUNNER_PATH, {"--frames", "20", "--data-dir", data, "--dump-state", dump.string()},
                                      onDisplay, 60s);
    ASSERT_EQ(window.ExitCode, 0) << Describe(window);
    const Json state = Json::parse(TestSupport::ReadFile(dump));
    EXPECT_EQ(state["progress"]["kept"], true);
    EXPECT_EQ(state["progress"]["restored"], true);
    EXPECT_EQ(state["registry"], Json::parse(TestSupport::ReadFile(played))["registry"]);
    // The first tile in the dump is the one the script filled at 0 0, with the type and level it
    // named.
    EXPECT_EQ(state["board"]["tiles"][0]["item"], Json::parse(R"({"type": "star", "level": 3, "locked": false})"));
    // Its end saved the game once more (the count lives in the preference store).
    const auto again = dir.Path() / "again.json";
    const auto check = AppTests::RunRunner({"--headless", "--continue", "--frames", "1", "--data-dir", data,
                                            "--dump-state", again.string()});
    ASSERT_EQ(check.ExitCode, 0) << Describe(check);
    // If the window's dump says 2 saves, this run must see 3: the dump is written before the
    // closing save is counted.
    EXPECT_EQ(Json::parse(TestSupport::ReadFile(again))["progress"]["saves"], state["progress"]["saves"].get<int>() + 1);
}

// Relies on the recording as a trace: pause and resume must be neighbouring lines, since frames
// run in between would leave a line of their own.
TEST(RunnerWindow, AHiddenWindowRunsNoFramesUntilItIsShownAgain) {
    const std::string xvfb = AppTests::FindOnPath("Xvfb");
    const std::string xdotool = AppTests::FindOnPath("xdotool");
    if (xvfb.empty() || xdotool.empty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/deps.sh installs both)";
    }
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const AppTests::EnvironmentChanges onDisplay = OnDisplay(display);
    auto xdo = [&](std::vector<std::string> arguments) { return AppTests::Run(xdotool, arguments, onDisplay, 20s); };
    TestSupport::TempDir dir;
    const auto recording = dir.Path() / "window.txt";
    // No frame limit is given, so the run lasts until the SIGTERM below.
    AppTests::Process runner(MB_RUNNER_PATH,
                             {"--record", recording.string(), "--data-dir", (dir.Path() / "data").string()}, onDisplay);
    const auto search = xdo({"search", "--sync", "--onlyvisible", "--name", "Merge Board"});
    ASSERT_EQ(search.ExitCode, 0) << Describe(search) << Describe(runner.Wait(1s));
    const std::string window = search.Out.substr(0, search.Out.find('\n'));
    // Waits up to about 10 seconds for a complete line. The newline on both sides rules out a
    // partly written line and a word within a longer one.
    auto recorded = [&](const std::string& line) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (TestSupport::ReadFile(recording).find("\n" + line + "\n") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };

    // Unmapped, the window is hidden: the game pauses, and no frame runs until it shows again.
    ASSERT_EQ(xdo({"windowunmap", window}).ExitCode, 0);
    ASSERT_TRUE(recorded("pause")) << TestSupport::ReadFile(recording);
    // Leaves a second in which frames would run, and be recorded, if the pause did not hold.
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(xdo({"windowmap", window}).ExitCode, 0);
    ASSERT_TRUE(recorded("resume")) << TestSupport::ReadFile(recording);
    runner.Signal(SIGTERM);
    const auto result = runner.Wait(30s);
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    const std::string lines = TestSupport::ReadFile(recording);
    EXPECT_NE(lines.find("\npause\nresume\n"), std::string::npos) << "frames ran while hidden:\n" << lines;
    // First and last occurrence are the same only if there is a single pause, the one caused by
    // unmapping.
    EXPECT_EQ(lines.find("pause"), lines.rfind("pause")) << "opening the window is no trip to the background:\n" << lines;
}

TEST(RunnerWindow, TheWindowGameStartsWithAQuietTerminalAndSoundOnItsDeviceOrSilentlyWithoutOne) {
    const std::string xvfb = AppTests::FindOnPath("Xvfb");
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    }
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // SDL's dummy driver is a device that plays nowhere; an unknown one is a machine without sound.
    const struct {
        const char* Driver;
        bool Device;
    } machines[] = {{"dummy", true}, {"no-such-sound-system", false}};
    // Each machine gets a fresh environment and data directory, so the log read below holds lines
    // from its own run alone.
    for (const auto& machine : machines) {
        SCOPED_TRACE(machine.Driver);
        AppTests::EnvironmentChanges environment = OnDisplay(display);
        environment["SDL_AUDIODRIVER"] = machine.Driver;
        TestSupport::TempDir dir;
        const auto dump = dir.Path() / "window.json";
        const auto data = dir.Path() / "data";
        const auto run = AppTests::Run(MB_RUNNER_PATH, {"--frames", "20", "--data-dir", data.string(), "--dump-state",
                                                        dump.string()},
                                       environment, 60s);
        ASSERT_EQ(run.ExitCode, 0) << Describe(run);
        // A player's terminal: nothing (the attribution warning and the adverts' lines are in the log).
        EXPECT_EQ(run.Err, "") << Describe(run);
        EXPECT_EQ(run.Out, "") << Describe(run);
        const Json state = Json::parse(TestSupport::ReadFile(dump));
        EXPECT_EQ(state["audio"]["device"], machine.Device);
        EXPECT_EQ(state["errors"], 0);
        const std::string log = TestSupport::ReadFile(data / "merge-board.log");
        // The warning has to be in the log, which shows that the quiet terminal comes from
        // redirecting messages and not from dropping them.
        EXPECT_NE(log.find("[warning] Tenjin"), std::string::npos) << log;
        std::size_t silentLines = 0;
        // Counts every occurrence by resuming one character after the last hit. Without a device
        // exactly one is expected, so a message repeated for each sound would fail.
        for (std::size_t at = log.find("No sound: "); at != std::string::npos; at = log.find("No sound: ", at + 1)) {
            ++silentLines;
        }
        EXPECT_EQ(silentLines, machine.Device ? 0u : 1u) << log;
        EXPECT_EQ(log.find("[warning] 'sounds"), std::string::npos) << log;
    }
}

TEST(RunnerWindow, AMissingOrBrokenSoundFileIsOneWarningNamingItAndTheGameGoesOn) {
    const std::string xvfb = AppTests::FindOnPath("Xvfb");
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    }
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    AppTests::EnvironmentChanges environment = OnDisplay(display);
    environment["SDL_AUDIODRIVER"] = "dummy";
    TestSupport::TempDir dir;
    const auto content = dir.Path() / "content";
    // The files are damaged in a copy, so the content other tests use stays whole.
    std::filesystem::copy(MB_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    // Three ways to be unusable: a file that is absent, one whose bytes are no sound, and one that
    // is empty.
    std::filesystem::remove(content / "sounds" / "spawn.wav");
    dir.Write("content/sounds/drop.wav", "RIFF, but no sound in it");
    dir.Write("content/sounds/music.ogg", "");
    const auto dump = dir.Path() / "window.json";
    const auto data = dir.Path() / "data";
    // The script ends the run itself with its quit line, so no frame limit is passed.
    const auto script = dir.Write("script.txt", "wait 5\nquit\n");
    const auto run = AppTests::Run(MB_RUNNER_PATH, {"--content", content.string(), "--data-dir", data.string(),
                                                    "--replay", script.string(), "--dump-state", dump.string()},
                                   environment, 60s);
    ASSERT_EQ(run.ExitCode, 0) << Describe(run);
    EXPECT_EQ(run.Err, "") << Describe(run);
    const Json state = Json::parse(TestSupport::ReadFile(dump));
    EXPECT_EQ(state["audio"]["device"], true);
    EXPECT_EQ(state["errors"], 0);
    const std::string log = TestSupport::ReadFile(data / "merge-board.log");
    for (const char* file : {"sounds/spawn.wav", "sounds/drop.wav", "sounds/music.ogg"}) {
        // The search uses the full path inside the copied content, so the warning must name the
        // very file that was damaged.
        const std::string named = (content / file).string();
        const auto first = log.find(named);
        ASSERT_NE(first, std::string::npos) << file << "\n" << log;
        EXPECT_EQ(log.find(named, first + 1), std::string::npos) << "one warning for " << file << "\n" << log;
        const auto lineStart = log.rfind('\n', first);
        EXPECT_NE(log.substr(lineStart, first - lineStart).find("[warning]"), std::string::npos) << log;
    }
}

}  // namespace
