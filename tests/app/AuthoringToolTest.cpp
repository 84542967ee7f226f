// merge-board-tool as a designer runs it, on a copy of the resources folder.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;

// Runs the command-line tool as a child process against a temporary copy of the game's resources,
// then checks its exit code, its messages and the files it wrote. Successful commands are judged
// by parsing or comparing the resulting JSON and pictures, and once by starting the game on them.
// Failures are told apart by exit code, 2 for bad usage and 1 for bad content, and must leave the
// compared files unchanged. Describe puts a process's whole output into the failure messages.
std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + "\nstdout:\n" + result.Out + "\nstderr:\n" + result.Err;
}

class AuthoringTool : public ::testing::Test {
protected:
    // Every test gets its own fresh copy, so edits by the tool reach neither the original
    // resources nor another test.
    AuthoringTool() {
        std::filesystem::copy(MB_CONTENT_DIR, Content(), std::filesystem::copy_options::recursive);
    }

    std::filesystem::path Content() const { return dir.Path() / "content"; }
    std::filesystem::path Scene() const { return Content() / "scenes" / "Game.scene.json"; }
    std::filesystem::path ItemTemplate() const { return Content() / "prefab_merge_item.template.json"; }

    // Puts --content ahead of the command, since it belongs to the tool as a whole and not to one
    // command. With no arguments the tool still receives the folder but no command, which the bad
    // usage test relies on.
    AppTests::ProcessResult Tool(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"--content", Content().string()});
        return AppTests::Run(MB_TOOL_PATH, arguments);
    }

    TestSupport::TempDir dir;
};

TEST_F(AuthoringTool, HelpListsTheCommands) {
    const auto result = AppTests::Run(MB_TOOL_PATH, {"--help"});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    for (const char* command : {"create-grid", "populate-variants", "populate-level-objects", "add-type", "--content"}) {
        EXPECT_NE(result.Out.find(command), std::string::npos) << command;
    }
    const auto grid = AppTests::Run(MB_TOOL_PATH, {"create-grid", "-h"});
    ASSERT_EQ(grid.ExitCode, 0) << Describe(grid);
    for (const char* option : {"--width", "--height"}) {
        EXPECT_NE(grid.Out.find(option), std::string::npos) << option;
    }
    const auto version = AppTests::Run(MB_TOOL_PATH, {"--version"});
    EXPECT_EQ(version.ExitCode, 0) << Describe(version);
    // Compares the whole output, so any extra text or a missing newline fails.
    EXPECT_EQ(version.Out, std::string("merge-board-tool ") + MB_VERSION + "\n");
}

TEST_F(AuthoringTool, AddTypeMakesATypeTheGameStartsWithAndRefusesItTwice) {
    const std::string templateBefore = TestSupport::ReadFile(ItemTemplate());
    // The largest board and type the tool allows are accepted.
    const auto added = Tool({"add-type", "moon", "--levels", "4"});
    ASSERT_EQ(added.ExitCode, 0) << Describe(added);
    const Json asset = Json::parse(TestSupport::ReadFile(Content() / "data" / "moon.asset.json"));
    EXPECT_EQ(asset["fields"]["mergeItemTypeId"]["itemId"], "moon");
    EXPECT_EQ(asset["fields"]["mergeItemVariantDatas"].size(), 4u);
    // Levels count from zero: four levels give moon_0 to moon_3, which is why the template must
    // not mention items/moon_4.
    for (int level = 0; level < 4; ++level) {
        EXPECT_TRUE(std::filesystem::is_regular_file(Content() / "items" / ("moon_" + std::to_string(level) + ".svg")));
    }
    const std::string templateAfter = TestSupport::ReadFile(ItemTemplate());
    EXPECT_NE(templateAfter.find("Variant(moon)"), std::string::npos);
    EXPECT_NE(templateAfter.find("items/moon_3"), std::string::npos);
    EXPECT_EQ(templateAfter.find("items/moon_4"), std::string::npos);
    EXPECT_NE(templateAfter, templateBefore);

    // The game starts with it, without an error in its log.
    TestSupport::TempDir data;
    const auto dump = data.Path() / "dump.json";
    const auto run = AppTests::RunRunner({"--headless", "--frames", "2", "--content", Content().string(),
                                          "--data-dir", data.Path().string(), "--dump-state", dump.string()});
    ASSERT_EQ(run.ExitCode, 0) << Describe(run);
    // The exit code alone would not reveal errors logged while loading the new type, so the dump's
    // count is checked as well.
    EXPECT_EQ(Json::parse(TestSupport::ReadFile(dump))["errors"], 0) << Describe(run);

    const auto again = Tool({"add-type", "moon", "--levels", "4"});
    EXPECT_EQ(again.ExitCode, 1) << Describe(again);
    EXPECT_NE(again.Err.find("moon.asset.json: the type 'moon' has a data asset already"), std::string::npos)
        << Describe(again);
    // The refused second call must not have added the variant again, so the template is compared
    // with its state after the first call.
    EXPECT_EQ(TestSupport::ReadFile(ItemTemplate()), templateAfter);

    // 20 levels and a 64 by 64 board are the upper limits; the bad usage test covers 21 and 65,
    // just beyond them.
    const auto most = Tool({"add-type", "sun", "--levels", "20"});
    EXPECT_EQ(most.ExitCode, 0) << Describe(most);
    const auto widest = Tool({"create-grid", "Game", "--width", "64", "--height", "64"});
    EXPECT_EQ(widest.ExitCode, 0) << Describe(widest);
}

// A new type's stand-ins tell its levels apart by outline and size, not by colour alone: each level
// a star with one point more than the level before, reaching further; a picture already there stays.
TEST_F(AuthoringTool, AddTypesStandInsGainAPointAndGrowWithEveryLevel) {
    const std::string drawn = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>\n";
    // Put in place before the tool runs, so that level 2 already has a picture when the type is
    // added.
    dir.Write("content/items/moon_2.svg", drawn);
    const auto added = Tool({"add-type", "moon", "--levels", "6"});
    ASSERT_EQ(added.ExitCode, 0) << Describe(added);
    EXPECT_EQ(TestSupport::ReadFile(Content() / "items" / "moon_2.svg"), drawn);
    static const std::regex outline("<polygon points=\"([^\"]*)\"");
    // Matches whole-number coordinates only, so a corner written with decimals would not be read
    // correctly.
    static const std::regex point("(-?[0-9]+),(-?[0-9]+)");
    // Corner count and reach of the previous level checked; starting from zero lets level 0 pass
    // the comparisons.
    std::size_t corners = 0;
    double reach = 0;
    // Level 2 is left out because its picture is the one written above, not a star. Level 3 is
    // therefore compared with level 1.
    for (int level : {0, 1, 3, 4, 5}) {
        const std::string picture =
            TestSupport::ReadFile(Content() / "items" / ("moon_" + std::to_string(level) + ".svg"));
        std::smatch found;
        ASSERT_TRUE(std::regex_search(picture, found, outline)) << level << ": " << picture;
        const std::string points = found[1];
        std::size_t count = 0;
        double furthest = 0;
        for (auto it = std::sregex_iterator(points.begin(), points.end(), point); it != std::sregex_iterator(); ++it) {
            ++count;
            // Distance of the corner from the centre at (128, 128). The limit of 128 below keeps
            // the star inside a circle that fits a 256 by 256 picture.
            furthest = std::max(furthest, std::hypot(std::stod((*it)[1]) - 128, std::stod((*it)[2]) - 128));
        }
        // A star has an outer and an inner corner for each point, and level 0 has three points: 6
        // corners at level 0, 16 at level 5.
        EXPECT_EQ(count, 2u * static_cast<std::size_t>(level + 3)) << level << ": " << points;
        EXPECT_GT(count, corners) << level;
        EXPECT_GT(furthest, reach) << level;
        EXPECT_LE(furthest, 128) << level;
        corners = count;
        reach = furthest;
    }
}

// The resources as shipped must equal what the tool writes for a 7 by 9 board, byte for byte. A
// hand edit to a part the tool generates, or a change in its output format, fails here until the
// files are generated again.
TEST_F(AuthoringTool, TheGameSceneAndItemTemplateAreItsOutputAndRunningAgainGivesTheSameBytes) {
    const std::string sceneBefore = TestSupport::ReadFile(Scene());
    const std::string templateBefore = TestSupport::ReadFile(ItemTemplate());
    // The second pass runs on the tool's own output, so ids or entries that pile up from run to
    // run would show.
    for (int run = 0; run < 2; ++run) {
        const auto grid = Tool({"create-grid", Scene().string(), "--width", "7", "--height", "9"});
        ASSERT_EQ(grid.ExitCode, 0) << Describe(grid);
        EXPECT_EQ(TestSupport::ReadFile(Scene()), sceneBefore) << "run " << run;
        // By name inside the resources folder, too.
        const auto variants = Tool({"populate-variants", "prefab_merge_item"});
        ASSERT_EQ(variants.ExitCode, 0) << Describe(variants);
        EXPECT_EQ(TestSupport::ReadFile(ItemTemplate()), templateBefore) << "run " << run;
    }
}

TEST_F(AuthoringTool, CreateGridLaysOutTheGivenSize) {
    const auto result = Tool({"create-grid", "Game", "--width", "4", "--height", "3"});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    const Json file = Json::parse(TestSupport::ReadFile(Scene()));
    // The grid manager's fields, found by class.
    const Json* grid = nullptr;
    std::vector<std::string> tileNames;
    std::map<std::string, Json> sizes;
    // Visits each object before its children, so tileNames keeps the order of the file. It is a
    // std::function because a lambda held in auto could not call itself by name.
    std::function<void(const Json&)> walk = [&](const Json& objects) {
        for (const Json& object : objects) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            if (object["name"].get<std::string>().rfind("GridTile(", 0) == 0) {
                tileNames.push_back(object["name"]);
            }
            // The first object of a name: the board's own come before the panels' of the same name.
            sizes.emplace(object["name"].get<std::string>(), object["size"]);
            for (const Json& component : object["components"]) {
                if (component["class"] == "GridManager") {
                    // Points into file, which stays alive and unchanged to the end of the test.
                    grid = &component["fields"];
                }
            }
            walk(object["children"]);
        }
    };
    walk(file["objects"]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ((*grid)["width"], 4);
    EXPECT_EQ((*grid)["height"], 3);
    EXPECT_EQ((*grid)["tiles"].size(), 12u);
    EXPECT_EQ((*grid)["gridRows"].size(), 3u);
    EXPECT_EQ(tileNames.size(), 12u);
    // Names hold the zero-based column, then the row, so a board 4 wide and 3 high ends at (3,2).
    EXPECT_EQ(tileNames.front(), "GridTile(0,0)");
    EXPECT_EQ(tileNames.back(), "GridTile(3,2)");
    // The frame fits the new board: 4 x 3 tiles of 140, with the frame's margin of 20 kept.
    EXPECT_EQ(sizes["Grid"], (Json{560, 420}));
    // The margin counts on both sides: 560 + 2 x 20 = 600 wide and 420 + 2 x 20 = 460 high.
    EXPECT_EQ(sizes["Frame"], (Json{600, 460}));
    EXPECT_EQ(sizes["Board"], (Json{600, 460}));
}

TEST_F(AuthoringTool, PopulateLevelObjectsRebuildsAVariantFromItsItemType) {
    const std::string complete = TestSupport::ReadFile(ItemTemplate());
    // A variant that lost its level objects, as after an item type gained levels.
    Json file = Json::parse(complete);
    for (Json& variant : file["objects"][0]["children"]) {
        // Both halves are emptied, the level objects and the variant's list of them, so the
        // command has to rebuild the objects and the list together.
        if (variant["name"] == "Variant(gem)") {
            variant["children"] = Json::array();
            variant["components"][0]["fields"]["mergeItemVariantLevels"] = Json::array();
        }
    }
    std::filesystem::remove(ItemTemplate());
    dir.Write("content/prefab_merge_item.template.json", file.dump(2));

    const auto result = Tool({"populate-level-objects", ItemTemplate().string(), "--variant", "Variant(gem)"});
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    // Equality with the original bytes also proves that the other variants were kept and that the
    // file's formatting does not depend on how the damaged copy was written.
    EXPECT_EQ(TestSupport::ReadFile(ItemTemplate()), complete);
}

// Covers mistakes in the command line itself, which end with exit code 2.
TEST_F(AuthoringTool, BadUsageExitsWithTwoNamingTheProblemAndLeavesTheFileAlone) {
    const std::string before = TestSupport::ReadFile(Scene());
    struct Case {
        std::vector<std::string> Arguments;
        const char* Message;
    };
    // Each message is a fragment looked for in the error output. The numeric cases sit just
    // outside the ranges, such as 0 and 65 for a width of 1 to 64, and the id of 33 letters is one
    // over the limit of 32.
    const Case cases[] = {
        {{}, "no command given"},
        {{"paint-grid", "Game"}, "unknown command 'paint-grid'"},
        {{"create-grid"}, "SCENE is required"},
        {{"create-grid", "Game", "--width", "0"}, "option --width: Value 0 not in range 1 to 64"},
        {{"create-grid", "Game", "--width", "65"}, "option --width: Value 65 not in range 1 to 64"},
        {{"create-grid", "Game", "--height", "-2"}, "option --height: Value -2 not in range"},
        {{"create-grid", "Game", "--width", "seven"}, "option --width: Value seven"},
        {{"create-grid", "Game", "--width"}, "option --width"},
        {{"create-grid", "Game", "--width", "3", "--width", "4"}, "option --width"},
        {{"populate-variants", "prefab_merge_item", "--width", "3"}, "--width"},
        {{"create-grid", "Game", "Other"}, "not expected: Other"},
        {{"add-type", "moon"}, "--levels is required"},
        {{"add-type", "moon", "--levels", "0"}, "option --levels: Value 0 not in range 1 to 20"},
        {{"add-type", "moon", "--levels", "21"}, "option --levels: Value 21 not in range 1 to 20"},
        {{"add-type", "Moon", "--levels", "4"}, "the type id 'Moon' must be lower-case"},
        {{"add-type", std::string(33, 'm'), "--levels", "4"}, "at most 32 characters"},
    };
    for (const Case& c : cases) {
        const auto result = Tool(c.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << c.Message << "\n" << Describe(result);
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << Describe(result);
    }
    // One comparison after the loop is enough, because a change made by any of the cases would
    // still be there.
    EXPECT_EQ(TestSupport::ReadFile(Scene()), before);
}

TEST_F(AuthoringTool, BadContentExitsWithOneNamingTheFileAndLeavesItAlone) {
    // Valid JSON without a grid, so the failure comes from the content and not from parsing.
    const auto noGrid = dir.Write("content/scenes/Empty.scene.json", R"({"objects": [{"id": 1, "name": "Nothing"}]})");
    // Cut off in the middle of an object, so parsing itself fails.
    const auto brokenTemplate = dir.Write("content/broken.template.json", R"({"objects": [{"id": 1, "name": )");
    // Well formed, but its variant points to a data asset that is not in the folder. The raw
    // string needs the json delimiter because "Variant(pearl)" contains a bracket followed by a
    // quote, which would end a plain one early.
    const auto noAsset = dir.Write("content/lost.template.json", R"json({"objects": [{"id": 1, "name": "MergeItem",
        "components": [{"id": 2, "class": "MergeItem"}],
        "children": [{"id": 3, "name": "Variant(pearl)", "components": [{"id": 4, "class": "MergeItemVariant",
            "fields": {"mergeItemVariantDataAsset": {"asset": "data/pearl"}}}]}]}]})json");
    struct Case {
        std::vector<std::string> Arguments;
        // The file that the error must name and that must stay unchanged; empty when the scene
        // asked for does not exist.
        std::filesystem::path File;
        const char* Message;
    };
    const Case cases[] = {
        {{"create-grid", noGrid.string()}, noGrid, "expected one GridManager, found 0"},
        {{"populate-variants", brokenTemplate.string()}, brokenTemplate, "malformed JSON"},
        {{"populate-variants", noAsset.string()}, noAsset, "no asset 'data/pearl'"},
        {{"populate-level-objects", Scene().string(), "--variant", "Variant(pearl)"}, Scene(),
         "no MergeItemVariant on an object named 'Variant(pearl)'"},
        {{"create-grid", "Nowhere"}, {}, "no scenes/Nowhere.scene.json in the resources folder"},
    };
    for (const Case& c : cases) {
        // Read anew for each case, just before the tool runs, because the cases use different
        // files.
        const std::string before = c.File.empty() ? "" : TestSupport::ReadFile(c.File);
        const auto result = Tool(c.Arguments);
        EXPECT_EQ(result.ExitCode, 1) << c.Message << "\n" << Describe(result);
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << Describe(result);
        if (!c.File.empty()) {
            // Only the file name is looked for, so the message may give the path in any form.
            EXPECT_NE(result.Err.find(c.File.filename().string()), std::string::npos) << Describe(result);
            EXPECT_EQ(TestSupport::ReadFile(c.File), before) << c.File;
        }
    }
}

}  // namespace
