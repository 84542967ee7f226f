/*
 * Tests the runner from the outside: each test starts the built program as a child process and
 * judges it by its exit code, its output and the files it leaves, such as the log, the state dump,
 * a recording or a screenshot. The Runner fixture gives a test its own temporary folder and a
 * shortcut for runs of the demo scene. Exit code 1 is expected where a run cannot start or load
 * its content, 2 where an option or a script is wrong. The last two tests kill runs at random
 * moments and compare the output file with that of an undisturbed run, so they need runs with
 * equal arguments to write equal bytes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"
#include "engine/frontend/PixelImage.h"

namespace {

using AppTests::RunRunner;
using Json = nlohmann::json;

// The demo's button and lamp, in canvas pixels.
constexpr const char* ButtonTap = "tap 540 310\n";
// Y counts upwards from the bottom of the canvas, while image rows count down from the top, so the
// screenshot test turns 710 into row 1920 - 710 = 1210.
constexpr float LampX = 540.0f;
constexpr float LampY = 710.0f;

// AppTests::Describe builds the same text. Including its header here would make the plain calls
// below ambiguous, since the argument's namespace is searched too.
std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) +
           "\nstdout:\n" + result.Out + "\nstderr:\n" + result.Err;
}

// An empty text gives a null value instead of a parse error, so a run that wrote no dump shows up
// in the expectations. Text that is there but malformed throws and fails the test.
Json ReadJson(const std::filesystem::path& file) {
    const std::string text = TestSupport::ReadFile(file);
    return text.empty() ? Json() : Json::parse(text);
}

// The result points into `dump`, which must outlive it; it is null when no object has the path.
// Paths are compared whole, as in "Canvas/Button".
const Json* FindObject(const Json& dump, const std::string& path) {
    for (const auto& object : dump["objects"]) {
        if (object["path"] == path) {
            return &object;
        }
    }
    return nullptr;
}

// A resources folder of our own: a copy of the real one (start-up hooks of the game read its
// catalogues), to which a test adds its files.
void CopyContentInto(const TestSupport::TempDir& folder) {
    std::filesystem::copy(MB_CONTENT_DIR, folder.Path(), std::filesystem::copy_options::recursive);
}

class Runner : public ::testing::Test {
protected:
    // A headless or offscreen run of the demo scene with its own data folder.
    AppTests::ProcessResult RunDemo(std::vector<std::string> arguments, const AppTests::EnvironmentChanges& env = {}) {
        // The scene and the data folder are set here, so a test that needs others calls RunRunner
        // directly.
        arguments.insert(arguments.begin(), {"--scene", "Demo", "--data-dir", (dir.Path() / "data").string()});
        return RunRunner(arguments, env);
    }

    // The test framework builds a new fixture for each test, so logs, dumps and scripts of one
    // test are not seen by the next.
    TestSupport::TempDir dir;
};

TEST_F(Runner, HelpListsEveryOptionAndExitsZero) {
    const auto result = RunRunner({"--help"});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    // The last entry is no option but the environment variable that decides where the log goes;
    // the help has to name it as well.
    for (const char* option : {"--help", "--headless", "--offscreen", "--scene", "--seed", "--frame-time", "--frames",
                               "--replay", "--record", "--screenshot", "--dump-state", "--data-dir", "--content",
                               "--version", "--verbose", "XDG_STATE_HOME"}) {
        EXPECT_NE(result.Out.find(option), std::string::npos) << option;
    }
    const auto shortHelp = RunRunner({"-h"});
    EXPECT_EQ(shortHelp.ExitCode, 0) << Describe(shortHelp);
    EXPECT_EQ(shortHelp.Out, result.Out);
    const auto version = RunRunner({"--version"});
    EXPECT_EQ(version.ExitCode, 0) << Describe(version);
    EXPECT_EQ(version.Out, std::string("merge-board ") + MB_VERSION + "\n");
}

TEST_F(Runner, TheLogLivesInTheStateDirectoryWithAHeaderLinePerRun) {
    const auto state = dir.Path() / "state";
    const auto home = dir.Path() / "home";
    for (int run = 0; run < 2; ++run) {
        // No --data-dir here, as the log's place must come from XDG_STATE_HOME. HOME points into
        // the test's folder too, so that a fallback to it would not touch the user's real files.
        const auto result = RunRunner({"--headless", "--frames", "1", "--seed", "9", "--scene", "Demo"},
                                      {{"XDG_STATE_HOME", state.string()}, {"HOME", home.string()}});
        ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    }
    const std::string log = TestSupport::ReadFile(state / "merge-board" / "merge-board.log");
    const std::string header = std::string("merge-board ") + MB_VERSION + " run: seed 9, content ";
    const auto first = log.find(header);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching from one past the first header finds only a second one, which proves that the
    // second run added to the log instead of replacing it.
    EXPECT_NE(log.find(header, first + 1), std::string::npos) << "one header per run\n" << log;
    // The log gives the options in an order of its own: the run was started with --frames before
    // --scene, yet the line has --scene first. Changing that order breaks this check.
    EXPECT_NE(log.find("options --headless --scene Demo --frames 1"), std::string::npos) << log;
    EXPECT_EQ(log.substr(0, 2), "20") << "each line starts with its time";
}

TEST_F(Runner, TheContentOptionWinsOverTheEnvironmentVariable) {
    // The variable names a good folder and the option a missing one. If the variable won, the run
    // would succeed with 0, so exit code 1 shows which of the two was used.
    const auto result = RunDemo({"--headless", "--frames", "1", "--content", (dir.Path() / "none").string()},
                                {{"MB_CONTENT_DIR", MB_CONTENT_DIR}});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    EXPECT_NE(result.Err.find("none' does not exist (give the content folder with --content DIR)"), std::string::npos)
        << Describe(result);
}

TEST_F(Runner, OptionsTakeTheirValueAfterAnEqualsSignAndAtTheirBounds) {
    // Each value at its bound parses; the run then stops on the missing scene (exit 1, not 2).
    const auto result = RunRunner({"--headless", "--frames=1000000000", "--seed=4294967295", "--frame-time=10",
                                   "--scene=Nowhere", "--data-dir=" + dir.Path().string()});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    EXPECT_NE(result.Err.find("Nowhere.scene.json"), std::string::npos) << Describe(result);
}

TEST_F(Runner, BadOptionsExitWithTwoAndAMessageNamingTheOption) {
    struct Case {
        std::vector<std::string> Arguments;
        const char* Message;
    };
    // Each message is looked for as a part of the error output, so a case may give just the
    // option's name where the rest of the wording does not matter. The numbers lie just outside
    // the range: 1000000001 frames, seed 4294967296, and frame times of 0 and 10.001 seconds.
    const Case cases[] = {
        {{"--headless", "--fast"}, "not expected: --fast"},
        {{"--headless", "extra"}, "not expected: extra"},
        {{"--headless", "--frames"}, "option --frames"},
        {{"--headless", "--frames", "ten"}, "option --frames: needs a whole number from 0 to 1000000000, found 'ten'"},
        {{"--headless", "--frames", "-3"}, "option --frames: needs a whole number"},
        {{"--headless", "--frames", "1000000001"}, "option --frames: needs a whole number"},
        {{"--headless", "--seed", "4294967296"}, "option --seed: needs a whole number from 0 to 4294967295"},
        {{"--headless", "--frame-time", "0"}, "option --frame-time: needs seconds above 0"},
        {{"--headless", "--frame-time", "10.001"}, "option --frame-time: needs seconds above 0 and at most 10"},
        {{"--headless", "--frame-time", "fast"}, "option --frame-time"},
        {{"--headless", "--offscreen"}, "--headless and --offscreen exclude each other"},
        {{"--headless", "--screenshot", "x.png"}, "option --screenshot needs rendering"},
        {{"--headless", "--headless"}, "option --headless is given twice"},
        {{"--headless", "--frames", "3", "--frames=4"}, "option --frames"},
        {{"--headless", "--dump-state", "/no/such/folder/dump.json"}, "option --dump-state"},
        {{"--headless", "--content="}, "option --content"},
    };
    for (const Case& c : cases) {
        const auto result = RunRunner(c.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << c.Message << "\n" << Describe(result);
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << Describe(result);
    }
}

TEST_F(Runner, ABadScriptLineExitsWithTwoNamingTheLineNumberAndTheLine) {
    const auto script = dir.Write("bad.txt", "# setup\nwait 2\ntap 540 middle\n");
    const auto result = RunDemo({"--headless", "--replay", script.string()});
    EXPECT_EQ(result.ExitCode, 2) << Describe(result);
    EXPECT_NE(result.Err.find("bad.txt:3: \"tap 540 middle\": Y must be a decimal number"), std::string::npos)
        << Describe(result);
}

TEST_F(Runner, AMissingScriptFileExitsWithTwoNamingIt) {
    // A missing script gives 2, like a bad option, whereas the missing scene in the next test
    // gives 1.
    const auto result = RunDemo({"--headless", "--replay", (dir.Path() / "absent.txt").string()});
    EXPECT_EQ(result.ExitCode, 2) << Describe(result);
    EXPECT_NE(result.Err.find("absent.txt"), std::string::npos) << Describe(result);
}

TEST_F(Runner, AMissingSceneExitsWithOneNamingTheFile) {
    const auto result = RunRunner({"--headless", "--scene", "Nowhere", "--data-dir", dir.Path().string()});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    EXPECT_NE(result.Err.find("scenes/Nowhere.scene.json: no such scene file"), std::string::npos) << Describe(result);
}

TEST_F(Runner, MalformedSceneContentExitsWithOneNamingTheFile) {
    TestSupport::TempDir content;
    CopyContentInto(content);
    // The JSON stops in the middle of an object, so the file is found but cannot be parsed. The
    // rest of the content is a full copy, which leaves this scene as the one thing wrong.
    content.Write("scenes/Broken.scene.json", "{ \"objects\": [ { \"name\": ");
    const auto result = RunRunner({"--headless", "--scene", "Broken", "--data-dir", dir.Path().string()},
                                  {{"MB_CONTENT_DIR", content.Path().string()}});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    EXPECT_NE(result.Err.find("Broken.scene.json"), std::string::npos) << Describe(result);
}

TEST_F(Runner, ErrorsInTheLogStillExitZeroAndTheDumpCountsThem) {
    TestSupport::TempDir content;
    CopyContentInto(content);
    // The font the resources folder ships is not a font: the labels draw nothing, and it is logged.
    content.Write("fonts/DejaVuSans.ttf", "not a font");
    const auto dump = dir.Path() / "dump.json";
    const auto result = RunRunner({"--offscreen", "--frames", "3", "--scene", "Demo", "--dump-state", dump.string(),
                                   "--data-dir", dir.Path().string()},
                                  {{"MB_CONTENT_DIR", content.Path().string()}});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    // The data folder is `dir` itself, so the log lies directly in it, without the "merge-board"
    // folder that is used below XDG_STATE_HOME.
    EXPECT_NE(TestSupport::ReadFile(dir.Path() / "merge-board.log").find("fonts/DejaVuSans.ttf"), std::string::npos)
        << Describe(result);
    // One error for three frames: the broken font is counted once, not again with every frame. If
    // no dump was written, the lookup gives null and the comparison fails.
    EXPECT_EQ(ReadJson(dump)["errors"], 1);
}

TEST_F(Runner, AHeadlessRunStopsAfterTheGivenFramesAndDumpsEveryObject) {
    const auto dump = dir.Path() / "dump.json";
    const auto result = RunDemo({"--headless", "--frames", "7", "--seed", "42", "--frame-time", "0.02",
                                 "--dump-state", dump.string()});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    const Json state = ReadJson(dump);
    EXPECT_EQ(state["frame"], 7);
    EXPECT_EQ(state["errors"], 0);
    const Json* button = FindObject(state, "Canvas/Button");
    ASSERT_NE(button, nullptr) << state.dump(2);
    // This is the point ButtonTap hits. If the button moves in the scene, that constant and the
    // other scripted presses at 540 310 have to move with it.
    EXPECT_EQ((*button)["pos"], (Json{540.0, 310.0}));
    EXPECT_EQ((*button)["size"], (Json{640.0, 200.0}));
    EXPECT_EQ((*button)["shown"], true);
}

TEST_F(Runner, ClickingTheDemoButtonThroughAScriptSwitchesTheLampOn) {
    const auto before = dir.Path() / "before.json";
    const auto after = dir.Path() / "after.json";
    const auto wait = dir.Write("wait.txt", "wait 3\n");
    const auto click = dir.Write("click.txt", std::string("wait 1\n") + ButtonTap + "wait 1\n");
    // The run without a click is the control: it shows that the lamp starts dark, so the lit lamp
    // in the second run comes from the tap.
    ASSERT_EQ(RunDemo({"--headless", "--replay", wait.string(), "--dump-state", before.string()}).ExitCode, 0);
    const auto result = RunDemo({"--headless", "--replay", click.string(), "--dump-state", after.string()});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);

    const Json unclicked = ReadJson(before);
    const Json clicked = ReadJson(after);
    // The whole "demo" object is compared, so a key added to it fails here until it is listed.
    EXPECT_EQ(unclicked["demo"], (Json{{"clicks", 0}, {"lampOn", false}}));
    EXPECT_EQ(clicked["demo"], (Json{{"clicks", 1}, {"lampOn", true}}));
    EXPECT_EQ((*FindObject(unclicked, "Canvas/Lamp"))["shown"], false);
    EXPECT_EQ((*FindObject(clicked, "Canvas/Lamp"))["shown"], true);
    // The two waits take one frame each, which leaves two for the tap: 1 + 2 + 1 = 4.
    EXPECT_EQ(clicked["frame"], 4);
}

TEST_F(Runner, TheScriptQuitsTheRunAfterItsLastLineAndAQuitLineEndsItAtOnce) {
    const auto dump = dir.Path() / "dump.json";
    // If the quit line did not end the run at once, the last wait would bring the frame count to
    // 105 instead of 5.
    const auto quitting = dir.Write("quit.txt", "wait 5\nquit\nwait 100\n");
    ASSERT_EQ(RunDemo({"--headless", "--replay", quitting.string(), "--dump-state", dump.string()}).ExitCode, 0);
    EXPECT_EQ(ReadJson(dump)["frame"], 5);
}

TEST_F(Runner, RecordingARunAndReplayingTheRecordingGiveTheSameState) {
    // The script mixes taps, a drag, a press with a third number and a pause in the middle of that
    // press, so the recording has to carry each of them over. The clicks add up to 1 from the
    // first tap, 0 from the paused press and 2 from the last taps.
    const auto script = dir.Write("play.txt",
                                  "wait 2\n" + std::string(ButtonTap) +
                                      "drag 200 1500 700 1200 6\n"   // over nothing that takes hits
                                      "down 540 310 3\nwait 2\npause\nwait 3\nresume\n"  // paused mid-press
                                      "up 540 310 3\n" +
                                      ButtonTap + ButtonTap + "wait 4\n");
    const auto recording = dir.Path() / "recording.txt";
    const auto first = dir.Path() / "first.json";
    const auto second = dir.Path() / "second.json";
    auto result = RunDemo({"--offscreen", "--seed", "7", "--replay", script.string(), "--record", recording.string(),
                           "--dump-state", first.string()});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    // Seed and mode are the same as in the first run, so the input is all that could make the two
    // dumps differ.
    result = RunDemo({"--offscreen", "--seed", "7", "--replay", recording.string(), "--dump-state", second.string()});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result) << TestSupport::ReadFile(recording);

    const Json original = ReadJson(first);
    const Json replayed = ReadJson(second);
    // The full dumps are compared, including the frame count, so a recording that replays one
    // frame too long or too short fails as well.
    EXPECT_EQ(original, replayed) << TestSupport::ReadFile(recording);
    // The press that the pause ended makes no click: three clicks in all.
    EXPECT_EQ(original["demo"]["clicks"], 3);
    const std::string recorded = TestSupport::ReadFile(recording);
    // The script says "tap" and "drag", but the recording holds the single steps they are made of:
    // down, move and up. The third number of the paused press must be kept, while the plain taps
    // are written without one.
    for (const char* line : {"down 540 310\n", "up 540 310\n", "down 540 310 3\n", "pause\n", "resume\n", "move "}) {
        EXPECT_NE(recorded.find(line), std::string::npos) << line << "\n" << recorded;
    }
}

TEST_F(Runner, AnOffscreenScreenshotShowsTheCanvasAfterTheClick) {
    const auto shot = dir.Path() / "shot.png";
    const auto click = dir.Write("click.txt", std::string(ButtonTap) + "wait 30\n");
    const auto result = RunDemo({"--offscreen", "--replay", click.string(), "--screenshot", shot.string()});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    auto loaded = Engine::PixelImage::Load(shot);
    ASSERT_TRUE(loaded) << TestSupport::ErrorText(loaded);
    const Engine::PixelImage image = std::move(loaded).Value();
    EXPECT_EQ(image.Width, 1080);
    EXPECT_EQ(image.Height, 1920);
    const Engine::Color lamp = image.At(static_cast<int>(LampX), static_cast<int>(1920.0f - LampY));
    // The bounds ask for a yellowish pixel: a dark one fails on red and green, and a white one,
    // such as 1, 1, 1, fails on blue.
    EXPECT_GT(lamp.R, 0.8f);
    EXPECT_GT(lamp.G, 0.8f);
    EXPECT_LT(lamp.B, 0.6f);
}

TEST_F(Runner, AWindowWithoutADisplayExitsWithOneAndSuggestsOffscreen) {
    // An empty optional takes the variable out of the child's environment, so the test also works
    // on a desktop that has a display. SDL_VIDEODRIVER goes too, as it could select a driver that
    // needs no display.
    const auto result = RunDemo({"--frames", "1"}, {{"DISPLAY", std::nullopt},
                                                    {"WAYLAND_DISPLAY", std::nullopt},
                                                    {"SDL_VIDEODRIVER", std::nullopt}});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    EXPECT_NE(result.Err.find("--offscreen"), std::string::npos) << Describe(result);
}

}  // namespace

namespace {

// The dump is written once, at the end of a run: runs are killed at random moments around then,
// many times, and the dump left behind is always a whole one.
TEST(RunnerDump, ARunKilledAtAnyMomentLeavesThePreviousDumpWhole) {
    TestSupport::TempDir dir;
    const auto dump = dir.Path() / "dump.json";
    const std::vector<std::string> arguments = {"--headless", "--frames", "30", "--seed", "5", "--dump-state",
                                                dump.string(), "--data-dir", (dir.Path() / "data").string()};
    ASSERT_EQ(AppTests::RunRunner(arguments).ExitCode, 0);
    // The reference for each comparison below. The next check makes sure that it holds real
    // content, since two empty files would compare equal as well.
    const std::string whole = TestSupport::ReadFile(dump);
    ASSERT_FALSE(Json::parse(whole).empty());

    // How long a run takes here, so the kills land all over it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(AppTests::RunRunner(arguments).ExitCode, 0);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(12345);
    // Delays run from 0 to 1.2 times the measured run, and to 1000 microseconds at least. With a
    // run of 200000 the range is 0 to 240000, so about one kill in six comes after the usual end.
    // Multiplying first matters, as 12 / 10 alone is 1 in whole numbers.
    std::uniform_int_distribution<long long> moment(0, std::max<long long>(runTime.count() * 12 / 10, 1000));
    int killed = 0;
    for (int i = 0; i < 60; ++i) {
        // Process is used directly because RunRunner returns only after the end, when there is
        // nothing left to kill.
        AppTests::Process process(MB_RUNNER_PATH, arguments);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        // The run may be over already. Until Wait collects it, its pid stays reserved, so the
        // signal cannot hit another process and does not change how the run ended.
        process.Signal(SIGKILL);
        // Waiting before the file is read makes sure the child is gone and can no longer write to
        // it.
        const auto result = process.Wait(std::chrono::seconds(30));
        // Counts only the runs that the signal really ended; one that finished first reports
        // signal 0.
        killed += result.Signal == SIGKILL ? 1 : 0;
        // Every run writes the same state, so the file is the same bytes whether or not this run got to it.
        EXPECT_EQ(TestSupport::ReadFile(dump), whole) << "run " << i;
    }
    // Without a single real kill the loop would have compared nothing but finished runs and proved
    // nothing.
    EXPECT_GT(killed, 0);
    // A clean run takes away what the killed ones left half-written.
    ASSERT_EQ(AppTests::RunRunner(arguments).ExitCode, 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix: ".dump.json.x" gives 0 and fails, while "dump.json" passes.
        EXPECT_EQ(entry.path().filename().string().rfind(".dump.json.", 0), std::string::npos) << entry.path();
    }
}

// The screenshot is written the same way: killed while it saves, a run leaves the previous picture.
TEST(RunnerScreenshot, ARunKilledAtAnyMomentLeavesThePreviousPictureWhole) {
    TestSupport::TempDir dir;
    const auto shot = dir.Path() / "shot.png";
    const std::vector<std::string> arguments = {"--offscreen", "--frames", "5", "--seed", "5", "--screenshot",
                                                shot.string(), "--data-dir", (dir.Path() / "data").string()};
    // This run serves twice: it gives the time that the kills are spread around and the picture
    // they are compared with.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(AppTests::RunRunner(arguments).ExitCode, 0);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::string whole = TestSupport::ReadFile(shot);
    // Guards the reference: with an empty or tiny file, the comparisons below could pass without a
    // real picture.
    ASSERT_GT(whole.size(), 1000u);
    std::mt19937 random(54321);
    // The delays start at half the run time, as the picture is saved late in a run: 400000
    // microseconds measured gives a range of 200000 to 480000. Starting later puts more of the 20
    // kills near the saving.
    std::uniform_int_distribution<long long> moment(runTime.count() / 2, std::max<long long>(runTime.count() * 12 / 10, 1000));
    for (int i = 0; i < 20; ++i) {
        AppTests::Process process(MB_RUNNER_PATH, arguments);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        process.Signal(SIGKILL);
        // The result is not needed, but the wait is: it collects the child, so the picture is not
        // read while the run could still replace it.
        process.Wait(std::chrono::seconds(30));
        EXPECT_EQ(TestSupport::ReadFile(shot), whole) << "run " << i;
    }
    // An undisturbed run has to come last, since the folder is checked for what killed runs left
    // and this run is expected to clear it away.
    ASSERT_EQ(AppTests::RunRunner(arguments).ExitCode, 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".shot.png.", 0), std::string::npos) << entry.path();
    }
}

}  // namespace
