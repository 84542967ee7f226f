// The runner fed broken content as a designer would break it: each class of fault ends the run with
// its exit status and a message naming the file and the fault, never a crash, a hang or a skip.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Under a sanitizer the runner's shadow memory counts too, so the memory bound is not checked there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports sanitizers through __has_feature instead of the __SANITIZE_ macros. The test sits
// in its own nested #if because a compiler without __has_feature could not parse the call, even
// behind a defined() && on the same line.
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// Stderr is cut to its first 4000 bytes, so a run that floods the terminal still leaves a readable
// failure.
std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) +
           (result.TimedOut ? " (timed out)" : "") + "\nstderr:\n" + result.Err.substr(0, 4000);
}

// Changes the first match and leaves later ones alone. A missing match fails the test but returns
// the text unchanged, so an edit that no longer fits the shipped content is reported instead of
// quietly planting no fault. EXPECT is used because ASSERT cannot return from a function that
// yields a value.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

struct Fault {
    const char* Name;
    // Gets a private copy of the content and an empty folder beside it, which serves as a place
    // for links to point to.
    std::function<void(const fs::path& content, const fs::path& outside)> Mutate;
    std::vector<std::string> Arguments;  // besides --content, --data-dir and --frames
    // Also decides where Message is looked for: in stderr when this is not 0, in the log file when
    // it is 0. An empty Message means no text is checked.
    int ExitCode;
    std::string Message;
};

// Removing first makes this a new file, where opening a link for writing would change its target.
// A file that is not there yet is simply created. Binary mode keeps the bytes exact, and the
// temporary stream closes at the end of the statement, so the text is on disk before the runner
// starts.
void ReplaceWith(const fs::path& file, const std::string& text) {
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << text;
}

// The file is read and edited while the argument is built, before ReplaceWith removes it.
void EditFile(const fs::path& file, const std::function<std::string(std::string)>& edit) {
    ReplaceWith(file, edit(TestSupport::ReadFile(file)));
}

// A PNG whose header and end are whole but whose pixels are missing: only decoding finds it.
std::string UndecodablePng() {
    // The length is given because the bytes contain zeros, at which a plain C string would end: 8
    // bytes of signature and 25 of header chunk make 33.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\0\0\0\0", 33);
    // The end chunk adds 12 bytes, 45 in all, with no pixel chunk between the two.
    return bytes + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
}

// The asset name 'broken' has to match the broken.png that the cases write, and the offscreen case
// expects that name in its message.
constexpr const char* PictureScene = R"({"objects": [{"id": 1, "name": "Canvas", "components": [
    {"id": 2, "class": "Canvas"}], "children": [{"id": 3, "name": "Picture", "components": [
    {"id": 4, "class": "Image", "fields": {"sprite": {"asset": "broken"}}}]}]}]})";

// The text is all one-byte letters, so textBytes is exactly the length the runner measures. The
// default font size lets a case probe the text bound alone.
std::string LabelScene(std::size_t textBytes, int fontSize = 36) {
    // A raw string ends at the parenthesis and quote together, so the quote just before that
    // parenthesis is JSON's own and opens the text value. The next raw string begins with the
    // quote that closes it.
    return R"({"objects": [{"id": 1, "name": "Canvas", "components": [{"id": 2, "class": "Canvas"}],
        "children": [{"id": 3, "name": "Label", "components": [{"id": 4, "class": "TextLabel",
        "fields": {"text": ")" + std::string(textBytes, 'a') + R"(", "fontSize": )" + std::to_string(fontSize) +
           R"(}}]}]}]})";
}

TEST(ContentFaults, EachClassOfFaultExitsWithItsStatusAndAMessageNamingIt) {
    // Picture width, label text and font size are probed on both sides of their bound: 4096 passes
    // and 4097 fails, likewise 1000 and 1001 bytes, and 256 and 257. The file size is probed one
    // byte past its own, 16 * 1024 * 1024 + 1 = 16777217. If a bound changes, the cases and their
    // messages must change together.
    const std::vector<Fault> faults = {
        {"picture larger than the bound",
         [](const fs::path& c, const fs::path&) {
             // The height stays small, so the width is the one thing that can be refused.
             ReplaceWith(c / "items/leaf_0.svg", "<svg width='4097' height='64'></svg>\n");
         },
         {"--headless"}, 1, "items/leaf_0.svg': the SVG width is 4097 pixels, more than the 4096"},
        {"picture at the bound",
         [](const fs::path& c, const fs::path&) {
             ReplaceWith(c / "items/leaf_0.svg", "<svg width='4096' height='64'></svg>\n");
         },
         {"--headless"}, 0, ""},
        {"truncated picture",
         [](const fs::path& c, const fs::path&) {
             // The first half keeps the opening of the SVG and loses its closing tag.
             EditFile(c / "items/shell_2.svg", [](std::string text) { return text.substr(0, text.size() / 2); });
         },
         {"--headless"}, 1, "items/shell_2.svg': the SVG is cut short"},
        {"undecodable picture, headless",
         [](const fs::path& c, const fs::path&) {
             // Keeping 40 of the 45 bytes cuts into the end chunk, which a headless run must
             // notice without decoding any pixels.
             ReplaceWith(c / "broken.png", UndecodablePng().substr(0, 40));
             ReplaceWith(c / "scenes/Picture.scene.json", PictureScene);
         },
         {"--headless", "--scene", "Picture"}, 1, "broken.png': the PNG is cut short"},
        {"undecodable picture, offscreen",
         [](const fs::path& c, const fs::path&) {
             // Here the end chunk is whole, so the file does not count as cut short and the fault
             // shows up when the picture is decoded.
             ReplaceWith(c / "broken.png", UndecodablePng());
             ReplaceWith(c / "scenes/Picture.scene.json", PictureScene);
         },
         {"--offscreen", "--scene", "Picture"}, 1, "broken.png' (asset 'broken'): the picture cannot be decoded"},
        {"folder in place of a picture",
         [](const fs::path& c, const fs::path&) {
             // The file has to go first, because a folder cannot be created under a name that a
             // file holds. The expected message stops at the opening bracket, so the test does not
             // depend on how the reason is worded.
             fs::remove(c / "items/gem_1.svg");
             fs::create_directory(c / "items/gem_1.svg");
         },
         {"--headless"}, 1, "'items/gem_1.svg' (" },
        {"link loop",
         [](const fs::path& c, const fs::path&) {
             fs::remove(c / "items/gem_2.svg");
             // A relative target is resolved from the link's own folder, so this link points at
             // itself.
             fs::create_symlink("gem_2.svg", c / "items/gem_2.svg");
         },
         {"--headless"}, 1, "'items/gem_2.svg' ("},
        {"link out of the resources folder",
         [](const fs::path& c, const fs::path& outside) {
             // The copy is a valid picture made before the original is removed. The link therefore
             // resolves, and its place is the only thing wrong with it.
             fs::copy_file(c / "items/gem_3.svg", outside / "gem_3.svg");
             fs::remove(c / "items/gem_3.svg");
             fs::create_symlink(outside / "gem_3.svg", c / "items/gem_3.svg");
         },
         {"--headless"}, 1, "a link that leaves the resources folder"},
        {"linked folder out of the resources folder",
         [](const fs::path& c, const fs::path& outside) {
             // The files inside stay ordinary ones and the folder above them is the link, so
             // looking at the last part of a path alone would miss this.
             fs::copy(c / "chests", outside / "chests", fs::copy_options::recursive);
             fs::remove_all(c / "chests");
             fs::create_directory_symlink(outside / "chests", c / "chests");
         },
         {"--headless"}, 1, "a link that leaves the resources folder"},
        {"label text past the bound",
         [](const fs::path& c, const fs::path&) { ReplaceWith(c / "scenes/Label.scene.json", LabelScene(1001)); },
         {"--offscreen", "--scene", "Label"}, 1, "the text is 1001 bytes long, more than the 1000"},
        {"label text at the bound",
         [](const fs::path& c, const fs::path&) { ReplaceWith(c / "scenes/Label.scene.json", LabelScene(1000)); },
         {"--offscreen", "--scene", "Label"}, 0, ""},
        {"font size past the bound",
         [](const fs::path& c, const fs::path&) { ReplaceWith(c / "scenes/Label.scene.json", LabelScene(10, 257)); },
         {"--offscreen", "--scene", "Label"}, 1, "field 'fontSize': 257 is more than the 256"},
        {"font size at the bound, the longest text",
         [](const fs::path& c, const fs::path&) { ReplaceWith(c / "scenes/Label.scene.json", LabelScene(1000, 256)); },
         {"--offscreen", "--scene", "Label"}, 0, "pixels, more than the 16777216 a label may; it draws nothing"},
        {"font size at the bound, a short text",
         [](const fs::path& c, const fs::path&) { ReplaceWith(c / "scenes/Label.scene.json", LabelScene(10, 256)); },
         {"--offscreen", "--scene", "Label"}, 0, ""},
        {"starting items beyond the tiles",
         [](const fs::path& c, const fs::path&) {
             EditFile(c / "scenes/Game.scene.json", [](std::string text) {
                 // The run must still end with 0. The time and memory checks below hold for it
                 // too, so a count of a million may not turn into a million items or an endless
                 // search for free tiles.
                 return Replace(text, "\"totalFirstPlayLockedItems\": 6", "\"totalFirstPlayLockedItems\": 1000000");
             });
         },
         {"--headless"}, 0, ""},
        {"canvas without area",
         [](const fs::path& c, const fs::path&) {
             // Replace changes the first match, and the expected message names the object
             // 'Canvas', so that object's size must stay the first one written this way in the
             // scene.
             EditFile(c / "scenes/Game.scene.json",
                      [](std::string text) { return Replace(text, "\"size\": [1080, 1920]", "\"size\": [0, 0]"); });
         },
         {"--headless"}, 1, "object 'Canvas': field 'size' must be above 0 on each side for a Canvas, found [0, 0]"},
        {"canvas of negative height",
         [](const fs::path& c, const fs::path&) {
             // The width stays good, so a check of one side alone would not catch this.
             EditFile(c / "scenes/Game.scene.json",
                      [](std::string text) { return Replace(text, "\"size\": [1080, 1920]", "\"size\": [1080, -1]"); });
         },
         {"--offscreen"}, 1, "object 'Canvas': field 'size' must be above 0 on each side for a Canvas, found [1080, -1]"},
        {"duplicate item type id",
         [](const fs::path& c, const fs::path&) { fs::copy_file(c / "data/leaf.asset.json", c / "data/leaf2.asset.json"); },
         {"--headless"}, 1, "data/leaf2.asset.json': its type id 'leaf' is already used by 'data/leaf.asset.json'"},
        {"misspelt field of a level record",
         [](const fs::path& c, const fs::path&) {
             EditFile(c / "data/gem.asset.json", [](std::string text) {
                 // The quotes are part of the search, so it matches the whole key. One misspelt
                 // record is enough to stop the run.
                 return Replace(text, "\"description\"", "\"descripton\"");
             });
         },
         {"--headless"}, 1, "unknown field 'descripton' of MergeItemVariantData"},
        {"content file larger than the bound",
         [](const fs::path& c, const fs::path&) { fs::resize_file(c / "data/star.asset.json", 16 * 1024 * 1024 + 1); },
         {"--headless"}, 1, "star.asset.json: the file is 16777217 bytes, more than the 16777216"},
    };
    for (const Fault& fault : faults) {
        // The cases share the same EXPECT lines, so the name in the trace is what tells which one
        // failed.
        SCOPED_TRACE(fault.Name);
        // A new folder for each case keeps one fault, or its log, from reaching the next.
        TestSupport::TempDir dir;
        const fs::path content = dir.Path() / "content";
        const fs::path outside = dir.Path() / "outside";
        fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
        // It lies beside the content, so a link to it leaves the resources folder but stays inside
        // the temporary one.
        fs::create_directory(outside);
        fault.Mutate(content, outside);
        std::vector<std::string> arguments = fault.Arguments;
        // The words are spelt as std::string because a braced list in a range-for needs one
        // element type. Three frames let a healthy run end by itself.
        for (const std::string& word : {std::string("--frames"), std::string("3"), std::string("--content"),
                                        content.string(), std::string("--data-dir"), (dir.Path() / "data").string()}) {
            arguments.push_back(word);
        }
        const auto result = AppTests::RunRunner(arguments);
        EXPECT_EQ(result.ExitCode, fault.ExitCode) << Describe(result);
        if (!fault.Message.empty()) {
            // What stops the run is said on the terminal; what the game survives only in the log.
            const std::string said = fault.ExitCode != 0
                                         ? result.Err
                                         : TestSupport::ReadFile(dir.Path() / "data" / "merge-board.log");
            EXPECT_NE(said.find(fault.Message), std::string::npos) << Describe(result) << "\nsaid:\n" << said;
        }
        EXPECT_FALSE(result.TimedOut);
        if (!Sanitized) {
            // 200 * 1024 KB is 200 MB for the whole process, and it binds the runs that fail as
            // well as those that succeed.
            EXPECT_LT(result.PeakMemoryKb, 200 * 1024) << Describe(result);
        }
        // One message, not a flood, and no raw control byte in it.
        EXPECT_LT(result.Err.size(), 2000u) << Describe(result);
        EXPECT_EQ(result.Err.find('\0'), std::string::npos);
    }
}

TEST(ContentFaults, AScriptOfAMillionLinesIsHeldInFarLessThanAHundredMegabytes) {
    // About 200 bytes a line once made this run take 200 MB; the bound is the whole process.
    TestSupport::TempDir dir;
    std::string script;
    for (int i = 0; i < 1000000; ++i) {
        // Seven bytes a line make a script of about 7 MB.
        script += "wait 1\n";
    }
    const fs::path file = dir.Write("million.txt", script);
    // The run ends after three frames with nearly the whole script unplayed, so the peak shows
    // what holding it costs and not what playing it does.
    const auto result = AppTests::RunRunner({"--headless", "--frames", "3", "--replay", file.string(), "--data-dir",
                                             (dir.Path() / "data").string()});
    EXPECT_EQ(result.ExitCode, 0) << Describe(result);
    if (!Sanitized) {
        // 80 MB over a million lines leaves at most about 84 bytes a line, the rest of the process
        // included.
        EXPECT_LT(result.PeakMemoryKb, 80 * 1024) << Describe(result);
    }
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". The part must not be empty,
// since the search would then never move on.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Counting exactly one catches both a message that gets lost and one reported again by a second
// layer. The two cases fail at different stages, one in a start-up hook and one while the scene is
// made.
TEST(ContentFaults, TheErrorThatStopsTheRunReachesTheTerminalAndTheLogFileOnce) {
    struct Case {
        const char* Name;
        std::function<void(const fs::path& content)> Mutate;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {"a start-up hook's missing content",
         [](const fs::path& c) { fs::remove(c / "PlayerResourceDataAsset.asset.json"); },
         "no PlayerResourceDataAsset at 'PlayerResourceDataAsset.asset.json'"},
        {"a component's content refused when the scene is made",
         [](const fs::path& c) {
             EditFile(c / "scenes/Game.scene.json",
                      [](std::string text) { return Replace(text, "\"size\": [1080, 1920]", "\"size\": [0, 0]"); });
         },
         "field 'size' must be above 0 on each side for a Canvas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestSupport::TempDir dir;
        const fs::path content = dir.Path() / "content";
        fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
        c.Mutate(content);
        const fs::path data = dir.Path() / "data";
        const auto result = AppTests::RunRunner(
            {"--headless", "--frames", "3", "--content", content.string(), "--data-dir", data.string()});
        EXPECT_EQ(result.ExitCode, 1) << Describe(result);
        EXPECT_EQ(Occurrences(result.Err, c.Message), 1u) << Describe(result);
        // The log must hold the error even though the run stopped during start-up.
        EXPECT_EQ(Occurrences(TestSupport::ReadFile(data / "merge-board.log"), c.Message), 1u);
    }
}

}  // namespace

TEST(ContentFaults, AGameSceneMissingOneWireRefusesToStartSayingWhichOnce) {
    TestSupport::TempDir dir;
    const fs::path content = dir.Path() / "content";
    fs::copy(MB_CONTENT_DIR, content, fs::copy_options::recursive);
    // The chest manager loses its spawner: today's game would answer every chest tap "Board is full".
    const fs::path scene = content / "scenes/Game.scene.json";
    nlohmann::json document = nlohmann::json::parse(TestSupport::ReadFile(scene));
    bool cut = false;
    // A std::function gives the lambda a name by which it can call itself. Asking for a missing
    // key adds it as null, which iterates as empty, so an object without children ends the
    // recursion.
    std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& object) {
        for (nlohmann::json& component : object["components"]) {
            if (component["class"] == "ChestManager") {
                // The key stays and its value becomes null, so this tests a wire that is not set
                // and not an unknown or misspelt field.
                component["fields"]["itemSpawner"] = nullptr;
                cut = true;
            }
        }
        for (nlohmann::json& child : object["children"]) {
            walk(child);
        }
    };
    for (nlohmann::json& object : document["objects"]) {
        walk(object);
    }
    // Without this, renaming the class in the scene would leave the content whole and the checks
    // below would blame the runner.
    ASSERT_TRUE(cut);
    ReplaceWith(scene, document.dump(2));

    const auto result = AppTests::RunRunner(
        {"--headless", "--frames", "3", "--content", content.string(), "--data-dir", (dir.Path() / "data").string()});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    const std::string message =
        "component ChestManager, field 'itemSpawner': not set; ChestManager cannot work without it";
    EXPECT_EQ(Occurrences(result.Err, message), 1u) << Describe(result);
    // The full line must give the scene file, the object's path from the root and the field, which
    // is what a designer needs to find the missing wire.
    EXPECT_NE(result.Err.find(scene.string() + ": object 'Canvas/BoardManagers', " + message), std::string::npos)
        << Describe(result);
    // Neither the game's own answer nor a logged error may appear, which shows that the run was
    // refused before play began.
    EXPECT_EQ(result.Err.find("Board is full"), std::string::npos);
    EXPECT_EQ(result.Err.find("[error]"), std::string::npos) << "nothing ran to log an error: " << Describe(result);
}
