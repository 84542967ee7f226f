// Live editing through the runner: a window run (SDL's dummy drivers) with --watch on a copy of the
// resources folder, changed while it plays as a designer's editor changes it; the run ends as a
// closed window ends it, and its dump, screenshot and log tell what the game showed. Runs for tests
// watch nothing unless --watch asks.

#include <gtest/gtest.h>

#include <signal.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"
#include "engine/frontend/PixelImage.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// Streamed into the exit code checks, so a run that fails shows its signal, any timeout and its
// stderr in the test's output.
std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) +
           (result.TimedOut ? " (timed out)" : "") + "\nstderr:\n" + result.Err;
}

// The canvas point as the two whole numbers a script's tap takes; the cast drops the fraction, so
// 120.7 becomes 120.
std::string Point(const Json& pos) {
    return std::to_string(static_cast<int>(pos[0].get<double>())) + " " +
           std::to_string(static_cast<int>(pos[1].get<double>()));
}

// Each test gets its own fixture, and so its own copy of the content to edit. A test calls Start,
// edits through Save or Replace, waits for the log to tell of the change, and calls Stop before it
// reads the dump or the screenshot. Layout needs no running game, so it can come before Start.
class LiveEditRunner : public ::testing::Test {
protected:
    // The members' initializers have run by now, so `content` already names a folder inside the
    // temporary directory.
    LiveEditRunner() { fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive); }

    fs::path Log() const { return data / "merge-board.log"; }
    std::string ReadContent(const std::string& file) const { return TestSupport::ReadFile(content / file); }
    /// As an editor that writes a temporary file and renames it over the old one.
    void Save(const std::string& file, const std::string& text) const {
        // The temporary file lies in the target's own folder, so the rename stays on one file
        // system and swaps the whole file at once: data/shell.asset.json is written as
        // data/.shell.asset.json.tmp first.
        const fs::path temporary = content / fs::path(file).parent_path() / ("." + fs::path(file).filename().string() + ".tmp");
        // The unnamed stream closes at the end of this statement, so the text is fully written
        // before the rename.
        std::ofstream(temporary, std::ios::binary | std::ios::trunc) << text;
        fs::rename(temporary, content / file);
    }
    // Changes the first match only. When `from` is missing, the assertion records the failure and
    // leaves this helper with the file unchanged, but the calling test runs on.
    void Replace(const std::string& file, const std::string& from, const std::string& to) const {
        std::string text = ReadContent(file);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        Save(file, text);
    }
    /// Waits until a line of the file holds `text` and `also`; false after twenty seconds.
    static bool AwaitLine(const fs::path& file, const std::string& text, const std::string& also = {}) {
        // 2000 tries with 10 ms between them. Each try reads the whole file from its start, so a
        // line written before the call counts too, and two waits in a row may find their lines in
        // either order.
        for (int attempt = 0; attempt < 2000; ++attempt) {
            std::istringstream lines(TestSupport::ReadFile(file));
            for (std::string line; std::getline(lines, line);) {
                // Both texts must be on the same line. An empty `also` is found in any line, so it
                // asks for nothing more.
                if (line.find(text) != std::string::npos && line.find(also) != std::string::npos) {
                    return true;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    bool AwaitLog(const std::string& text, const std::string& also = {}) const { return AwaitLine(Log(), text, also); }

    /// Starts the window run; `script` (optional) sets the board up, and the run has played it
    /// once its recording has a line that holds `played`.
    void Start(const std::string& script = {}, const std::string& played = {}) {
        // The dump and the screenshot go beside the content folder, not into it, so writing them
        // is no change to the watched files.
        std::vector<std::string> arguments = {"--watch",       "--seed",    "7",
                                              "--content",     content.string(),
                                              "--data-dir",    data.string(),
                                              "--dump-state",  (dir.Path() / "dump.json").string(),
                                              "--screenshot",  (dir.Path() / "shot.png").string(),
                                              "--frames",      "6000"};
        // The recording is only asked for together with a script, so `played` without a script
        // would wait for a file that this run was not told to write.
        if (!script.empty()) {
            arguments.insert(arguments.end(), {"--replay", dir.Write("script.txt", script).string(),
                                               "--record", (dir.Path() / "played.txt").string()});
        }
        runner = std::make_unique<AppTests::Process>(
            MB_RUNNER_PATH, arguments,
            AppTests::EnvironmentChanges{{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
        // A test may edit files only after this line is in the log: an earlier edit could be taken
        // in by the first load and never be seen as a change. Like all fatal assertions in a
        // helper, it ends Start and not the test.
        ASSERT_TRUE(AwaitLog("Live editing: watching")) << TestSupport::ReadFile(Log());
        if (!played.empty()) {
            // The run records each line as it plays it: the script's last one, then a few frames.
            ASSERT_TRUE(AwaitLine(dir.Path() / "played.txt", played)) << TestSupport::ReadFile(dir.Path() / "played.txt");
            std::this_thread::sleep_for(200ms);
        }
    }
    /// Ends the run as closing the window does; its dump.
    Json Stop() {
        // SDL turns SIGTERM into its quit event, so the run leaves its loop in the ordinary way
        // and is expected to exit with 0.
        runner->Signal(SIGTERM);
        const AppTests::ProcessResult result = runner->Wait(30s);
        EXPECT_EQ(result.ExitCode, 0) << Describe(result);
        const std::string text = TestSupport::ReadFile(dir.Path() / "dump.json");
        // Parsing an empty text would throw, so an empty dump is returned as null.
        return text.empty() ? Json() : Json::parse(text);
    }
    /// A headless run's dump of the same start: where things are.
    Json Layout() const {
        // The same seed and content as the window run, so tiles and positions agree with it. The
        // data directory is a separate one, which keeps this run's log out of the one that
        // AwaitLog reads.
        const fs::path dump = dir.Path() / "layout.json";
        const auto result = AppTests::RunRunner({"--headless", "--seed", "7", "--content", content.string(), "--data-dir",
                                                 (dir.Path() / "layout").string(), "--frames", "2", "--dump-state",
                                                 dump.string()});
        EXPECT_EQ(result.ExitCode, 0) << Describe(result);
        return Json::parse(TestSupport::ReadFile(dump));
    }

    // The order matters: `content` and `data` are built from `dir`, and `runner`, declared last,
    // is destroyed before the temporary directory is.
    TestSupport::TempDir dir;
    fs::path content = dir.Path() / "content";
    fs::path data = dir.Path() / "data";
    std::unique_ptr<AppTests::Process> runner;
};

/// A free tile of a dump's board, after `skip` free ones.
Json FreeTile(const Json& dump, int skip = 0) {
    for (const Json& tile : dump["board"]["tiles"]) {
        // `skip` is counted down only on free, unlocked tiles, as the tests before it cut the
        // condition short. With skip 1 the first free tile compares 1 and lowers it to 0, and the
        // second one is returned. Null when the board has too few free tiles.
        if (!tile["occupied"].get<bool>() && !tile["locked"].get<bool>() && skip-- == 0) {
            return tile;
        }
    }
    return Json();
}

TEST_F(LiveEditRunner, AChangedNameAndOfferShowWhileTheGamePlays) {
    const Json tile = FreeTile(Layout());
    ASSERT_FALSE(tile.is_null());
    const std::string at = std::to_string(tile["x"].get<int>()) + " " + std::to_string(tile["y"].get<int>());
    // The tap selects the spawned shell, so that the dump's "info" holds its name. The "up " line
    // awaited comes from the tap, the last action before the closing wait.
    Start("spawn shell 0 " + at + "\nwait 30\ntap " + Point(tile["pos"]) + "\nwait 5\n", "up ");
    Replace("data/shell.asset.json", "\"Tiny Clam\"", "\"Tiny Whelk\"");
    Replace("shop/offers/energy_refill.asset.json", "\"priceAmount\": 20", "\"priceAmount\": 25");
    ASSERT_TRUE(AwaitLog("Live editing: read again", "data/shell.asset.json")) << TestSupport::ReadFile(Log());
    ASSERT_TRUE(AwaitLog("Live editing: read again", "energy_refill")) << TestSupport::ReadFile(Log());
    // The log line tells of the read; this leaves the game some frames to show the new content
    // before it is stopped.
    std::this_thread::sleep_for(200ms);
    const Json dump = Stop();
    ASSERT_TRUE(dump["info"].is_string()) << dump["info"];
    EXPECT_NE(dump["info"].get<std::string>().find("Tiny Whelk"), std::string::npos) << dump["info"];
    bool found = false;
    for (const Json& offer : dump["shop"]["offers"]) {
        if (offer["id"] == "energy_refill") {
            // The extra parentheses keep the comma within the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(offer["price"], (Json{{"Gems", 25}}));
            found = true;
        }
    }
    // Without this, a dump that lacks the offer would pass the loop unchecked.
    EXPECT_TRUE(found);
    EXPECT_EQ(dump["errors"], 0) << TestSupport::ReadFile(Log());
}

TEST_F(LiveEditRunner, ABrokenFileKeepsTheOldContentAndShowsTheBannerAtTheTop) {
    Start();
    // Still well-formed JSON, but text where a number belongs, so the error has to come from
    // reading the field and name its line.
    Replace("shop/offers/energy_refill.asset.json", "\"priceAmount\": 20", "\"priceAmount\": \"lots\"");
    ASSERT_TRUE(AwaitLog("the change is not taken")) << TestSupport::ReadFile(Log());
    const std::string log = TestSupport::ReadFile(Log());
    EXPECT_NE(log.find("shop/offers/energy_refill.asset.json, line 11: field 'priceAmount'"), std::string::npos) << log;
    std::this_thread::sleep_for(200ms);
    const Json dump = Stop();
    for (const Json& offer : dump["shop"]["offers"]) {
        if (offer["id"] == "energy_refill") {
            EXPECT_EQ(offer["price"], (Json{{"Gems", 20}})) << "the old offer stays";
        }
    }
    // The banner's red strip across the top of the picture.
    const auto shot = Engine::PixelImage::Load(dir.Path() / "shot.png");
    ASSERT_TRUE(shot) << TestSupport::ErrorText(shot);
    // The middle of the third pixel row, within the strip. Channels run from 0 to 1, so much red
    // with little green tells the banner from the scene.
    const Engine::Color top = shot->At(shot->Width / 2, 2);
    EXPECT_GT(top.R, 0.4f);
    EXPECT_LT(top.G, 0.2f);
}

TEST_F(LiveEditRunner, TheBannerGoesWhenTheFileIsMended) {
    Start();
    const std::string good = ReadContent("shop/offers/energy_refill.asset.json");
    // The doubled comma breaks the JSON itself, unlike the wrong type of the test before.
    Replace("shop/offers/energy_refill.asset.json", "\"priceAmount\": 20", "\"priceAmount\": 20,,");
    ASSERT_TRUE(AwaitLog("the change is not taken")) << TestSupport::ReadFile(Log());
    Save("shop/offers/energy_refill.asset.json", good);
    ASSERT_TRUE(AwaitLog("Live editing: read again")) << TestSupport::ReadFile(Log());
    std::this_thread::sleep_for(200ms);
    Stop();
    const auto shot = Engine::PixelImage::Load(dir.Path() / "shot.png");
    ASSERT_TRUE(shot) << TestSupport::ErrorText(shot);
    const Engine::Color top = shot->At(shot->Width / 2, 2);
    // Only both conditions together mean the banner's red; the scene may have either one at this
    // pixel.
    EXPECT_FALSE(top.R > 0.4f && top.G < 0.2f) << "the banner still shows";
}

TEST_F(LiveEditRunner, ATemplateChangeReloadsTheSceneWithTheBoardAndResourcesKept) {
    const Json layout = Layout();
    std::string script;
    const char* types[] = {"shell", "leaf", "gem"};
    for (int i = 0; i < 3; ++i) {
        // Item i has type i and level i and goes to the i-th free tile, counted from 0: a shell of
        // level 0, a leaf of level 1, a gem of level 2. The check below relies on the same
        // numbering.
        const Json tile = FreeTile(layout, i);
        script += std::string("spawn ") + types[i] + " " + std::to_string(i) + " " + std::to_string(tile["x"].get<int>()) +
                  " " + std::to_string(tile["y"].get<int>()) + "\n";
    }
    Start(script + "wait 30\n", "spawn gem");
    // One more newline changes the file but not what its JSON means, so any difference in the dump
    // comes from the reload.
    Save("prefab_merge_item.template.json", ReadContent("prefab_merge_item.template.json") + "\n");
    ASSERT_TRUE(AwaitLog("Live editing: read the scene 'Game' again")) << TestSupport::ReadFile(Log());
    std::this_thread::sleep_for(300ms);
    const Json dump = Stop();
    int spawned = 0;
    for (const Json& item : dump["registry"]) {
        for (int i = 0; i < 3; ++i) {
            const Json tile = FreeTile(layout, i);
            // Type, level and place must all agree, so an item that was moved or reset by the
            // reload is not counted. The registry's order does not matter.
            if (item["type"] == types[i] && item["level"] == i && item["x"] == tile["x"] && item["y"] == tile["y"]) {
                ++spawned;
            }
        }
    }
    EXPECT_EQ(spawned, 3) << dump["registry"].dump();
    // Spawning costs nothing here, so the resources must equal those of the untouched start.
    EXPECT_EQ(dump["resources"], layout["resources"]);
    EXPECT_EQ(dump["errors"], 0) << TestSupport::ReadFile(Log());
}

/// The pixel of a screenshot where the canvas point lies (the canvas fitted to the picture).
Engine::Color PixelAt(const Engine::PixelImage& shot, const Json& pos) {
    const float scale = std::min(static_cast<float>(shot.Width) / 1080.0f, static_cast<float>(shot.Height) / 1920.0f);
    const float left = (static_cast<float>(shot.Width) - 1080.0f * scale) * 0.5f;
    const float top = (static_cast<float>(shot.Height) - 1920.0f * scale) * 0.5f;
    return shot.At(static_cast<int>(left + pos[0].get<float>() * scale),
                   static_cast<int>(top + (1920.0f - pos[1].get<float>()) * scale));
}

TEST_F(LiveEditRunner, AChangedPictureShows) {
    const Json tile = FreeTile(Layout());
    const std::string at = std::to_string(tile["x"].get<int>()) + " " + std::to_string(tile["y"].get<int>());
    Start("spawn shell 0 " + at + "\nwait 30\n", "spawn shell");
    // One plain green square over the whole picture, so the check does not depend on which part of
    // the item the pixel hits.
    Save("items/shell_0.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">"
         "<rect x=\"0\" y=\"0\" width=\"256\" height=\"256\" fill=\"#00ff00\"/></svg>\n");
    ASSERT_TRUE(AwaitLog("Live editing: read again", "items/shell_0.svg")) << TestSupport::ReadFile(Log());
    std::this_thread::sleep_for(200ms);
    Stop();
    const auto shot = Engine::PixelImage::Load(dir.Path() / "shot.png");
    ASSERT_TRUE(shot) << TestSupport::ErrorText(shot);
    const Engine::Color c = PixelAt(*shot, tile["pos"]);
    // The limits leave room for blending and scaling, where an exact green might not survive.
    EXPECT_TRUE(c.G > 0.8f && c.R < 0.25f && c.B < 0.25f) << c.R << "," << c.G << "," << c.B;
}

TEST_F(LiveEditRunner, ABurstOfSavesAndADeleteAndWriteAgainAreEachReadOnce) {
    Start();
    const std::string text = ReadContent("data/shell.asset.json");
    for (int save = 0; save < 5; ++save) {
        std::string changed = text;
        // 11 is the length of "Tiny Clam" with its two quotes. Each round starts from the original
        // text, so the name is found every time, and every save differs from the one before.
        changed.replace(changed.find("\"Tiny Clam\""), 11, "\"Tiny Clam " + std::to_string(save) + "\"");
        Save("data/shell.asset.json", changed);
        // Short gaps, so that the five saves form one burst that must end in a single read.
        std::this_thread::sleep_for(40ms);
    }
    ASSERT_TRUE(AwaitLog("Live editing: read again", "data/shell.asset.json")) << TestSupport::ReadFile(Log());
    // Time for a surplus second read to reach the log, which the count of one would then catch.
    std::this_thread::sleep_for(500ms);
    auto reads = [&] {
        const std::string log = TestSupport::ReadFile(Log());
        int count = 0;
        // The search goes on one character after each match, so it counts every occurrence in the
        // log since the run began.
        for (std::size_t at = log.find("Live editing: read again"); at != std::string::npos;
             at = log.find("Live editing: read again", at + 1)) {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(reads(), 1) << TestSupport::ReadFile(Log());

    // As editors that delete the file and write it anew.
    fs::remove(content / "data/shell.asset.json");
    // For this moment the file does not exist; the last check makes sure that the gap was not
    // reported as a broken change.
    std::this_thread::sleep_for(20ms);
    // The original name again, while the last save held "Tiny Clam 4", so the content really
    // changes.
    std::ofstream(content / "data/shell.asset.json", std::ios::binary) << text;
    for (int attempt = 0; attempt < 1000 && reads() < 2; ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    // The loop stops at the second read; this wait gives a third one the chance to show.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(reads(), 2) << TestSupport::ReadFile(Log());
    const Json dump = Stop();
    EXPECT_EQ(dump["errors"], 0) << TestSupport::ReadFile(Log());
    EXPECT_EQ(TestSupport::ReadFile(Log()).find("the change is not taken"), std::string::npos) << TestSupport::ReadFile(Log());
}

TEST(LiveEditRunnerOff, RunsForTestsWatchNothingUnlessAsked) {
    TestSupport::TempDir dir;
    for (const bool watch : {false, true}) {
        std::vector<std::string> arguments = {"--headless", "--frames", "3", "--data-dir", (dir.Path() / "data").string()};
        if (watch) {
            arguments.push_back("--watch");
        }
        const auto result = AppTests::RunRunner(arguments);
        ASSERT_EQ(result.ExitCode, 0) << Describe(result);
        const std::string log = TestSupport::ReadFile(dir.Path() / "data" / "merge-board.log");
        // Compared with `watch`, so one line checks both ways: no watching by default, and
        // watching when asked, even headless.
        EXPECT_EQ(log.find("Live editing: watching") != std::string::npos, watch) << log;
        // Both runs share the data directory, so the log is removed to let the next round read
        // only its own lines.
        fs::remove(dir.Path() / "data" / "merge-board.log");
    }
}

}  // namespace
