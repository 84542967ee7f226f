// The board through the runner, as tests and bug reports drive the real game: spawn lines, pointer
// lines, the state dump, and content the runner refuses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;

// In the unnamed namespace, so it does not clash with the function of the same name in
// BalanceToolTest.cpp if both are linked into one program.
std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) +
           "\nstdout:\n" + result.Out + "\nstderr:\n" + result.Err;
}

// A place on the board in tile coordinates, with the two spellings a script needs: pixels for
// pointer lines, tile numbers for spawn lines.
struct Tile {
    int X = 0;
    int Y = 0;
    // Tiles are 140 pixels apart and (0,0) has its centre at 120, 1690. Screen y shrinks as the
    // row number grows: (6,8) gives 120 + 840 = 960 and 1690 - 1120 = 570, the point the first
    // test expects of the last tile.
    std::string Point() const { return std::to_string(120 + 140 * X) + " " + std::to_string(1690 - 140 * Y); }
    std::string Words() const { return std::to_string(X) + " " + std::to_string(Y); }
};

class BoardRunner : public ::testing::Test {
protected:
    /// A headless run of the game scene with a fixed seed; returns the dump.
    Json Run(const std::string& script, AppTests::ProcessResult* out = nullptr, std::vector<std::string> extra = {}) {
        // The seed is the fixture's, so every run of a test starts from the same board and tiles
        // found free in one are free in the next.
        std::vector<std::string> arguments = {"--headless", "--seed", seed, "--data-dir", (dir.Path() / "data").string(),
                                              "--dump-state", Dump().string()};
        if (script.empty()) {
            // Without a script nothing is replayed, and the dump shows the board as it starts.
            arguments.insert(arguments.end(), {"--frames", "2"});
        } else {
            arguments.insert(arguments.end(), {"--replay", dir.Write("script.txt", script).string()});
        }
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // A test runs the game several times with one dump path. Removing the old file keeps a run
        // that fails from handing back the dump of the run before.
        std::filesystem::remove(Dump());
        const auto result = AppTests::RunRunner(arguments);
        // A caller that passes `out` judges the exit code itself, as the tests of bad scripts do;
        // for the others a failed run is reported here.
        if (out) {
            *out = result;
        } else {
            EXPECT_EQ(result.ExitCode, 0) << Describe(result);
        }
        const std::string text = TestSupport::ReadFile(Dump());
        // No text gives a null value in place of a parse error, so a test of a refused script gets
        // as far as its own checks.
        return text.empty() ? Json() : Json::parse(text);
    }

    std::filesystem::path Dump() const { return dir.Path() / "dump.json"; }

    /// Free tiles of the seeded start, in board order.
    std::vector<Tile> FreeTiles(std::size_t count) {
        // Plays the start once to look at it. `seed` therefore has to be set before this call and
        // left alone afterwards, or the tiles belong to another board.
        const Json start = Run("");
        std::vector<Tile> free;
        for (const Json& tile : start["board"]["tiles"]) {
            // Tiles under the locked starting items count as occupied, so they are not offered.
            if (!tile["occupied"] && free.size() < count) {
                free.push_back({tile["x"], tile["y"]});
            }
        }
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(free.size(), count);
        return free;
    }

    static const Json& TileAt(const Json& dump, const Tile& tile) {
        // The dump lists tiles row by row, so (2,1) is at 1 * 7 + 2 = 9. The 7 is the width of the
        // shipped board; the tile must lie on the board, as a const [] checks no bounds.
        return dump["board"]["tiles"][static_cast<std::size_t>(tile.Y * 7 + tile.X)];
    }

    /// Empty when the tiles and the registry tell the same board; otherwise the first difference.
    static std::string Disagreement(const Json& dump) {
        // The dump tells the board twice, by tile and by registry. The first loop checks each tile
        // against itself and notes its item by position; the second holds every registry entry
        // against those notes.
        std::map<std::pair<int, int>, Json> onTiles;
        for (const Json& tile : dump["board"]["tiles"]) {
            // A tile must be occupied exactly when it has an item.
            if (tile["occupied"] != !tile["item"].is_null()) {
                return "tile " + tile.dump() + " occupied without an item or the other way round";
            }
            if (!tile["item"].is_null()) {
                // The lock is kept on the tile and on its item, so a merge that frees one and
                // forgets the other shows up here.
                if (tile["locked"] != tile["item"]["locked"]) {
                    return "tile " + tile.dump() + " lock differs from its item's";
                }
                onTiles[{tile["x"], tile["y"]}] = tile["item"];
            }
        }
        std::set<std::pair<int, int>> listed;
        for (const Json& item : dump["registry"]) {
            const std::pair<int, int> at{item["x"], item["y"]};
            // insert() reports false when the position was listed before, which means two items on
            // one tile.
            if (!listed.insert(at).second) {
                return "the registry lists two items at " + item.dump();
            }
            const auto found = onTiles.find(at);
            if (found == onTiles.end()) {
                return "the registry lists " + item.dump() + " on a free tile";
            }
            if (found->second["type"] != item["type"] || found->second["level"] != item["level"] ||
                found->second["locked"] != item["locked"]) {
                return "the registry's " + item.dump() + " is not the tile's " + found->second.dump();
            }
        }
        // By now every registry entry has matched a tile of its own, so a difference in number
        // means that tiles hold items the registry lacks, say 7 on the board and 6 listed.
        if (listed.size() != onTiles.size()) {
            return "the registry lists " + std::to_string(listed.size()) + " items, the tiles hold " +
                   std::to_string(onTiles.size());
        }
        return {};
    }

    TestSupport::TempDir dir;
    // Text because it goes straight onto the command line. A test may set another before its first
    // run.
    std::string seed = "11";
};

TEST_F(BoardRunner, OpensTheBoardWithSixLockedStartingItemsByDefault) {
    const Json start = Run("");
    ASSERT_TRUE(start.contains("board")) << start.dump();
    EXPECT_EQ(start["errors"], 0);
    EXPECT_EQ(start["board"]["width"], 7);
    EXPECT_EQ(start["board"]["height"], 9);
    const Json& tiles = start["board"]["tiles"];
    // 7 columns by 9 rows.
    ASSERT_EQ(tiles.size(), 63u);
    // Row-major, each with the point to tap.
    EXPECT_EQ(tiles[0], Json::parse(R"({"x": 0, "y": 0, "pos": [120, 1690], "occupied": )" +
                                    tiles[0]["occupied"].dump() + R"(, "locked": )" + tiles[0]["locked"].dump() +
                                    R"(, "highlighted": false, "item": )" + tiles[0]["item"].dump() + "}"));
    // Index 9 is one full row of 7 and 2 further, which tells rows-first order from columns-first.
    EXPECT_EQ(tiles[9]["x"], 2);
    EXPECT_EQ(tiles[9]["y"], 1);
    EXPECT_EQ(tiles[62]["pos"], Json::parse("[960, 570]"));
    // The count and the levels hold for the seed used here: six items, locked, of level 0 or 1.
    ASSERT_EQ(start["registry"].size(), 6u);
    for (const Json& item : start["registry"]) {
        EXPECT_EQ(item["locked"], true);
        EXPECT_LE(item["level"].get<int>(), 1);
    }
    EXPECT_EQ(Disagreement(start), "");
}

TEST_F(BoardRunner, SpawnLinesSetUpABoardThatPointerLinesPlayOn) {
    // Asked of the seeded start, so the spawn lines do not land on one of the starting items.
    const auto free = FreeTiles(4);
    // Two shells of level 0 are dragged together, while the locked gem and the leaf stand by and
    // must come through unchanged.
    const std::string script = "spawn shell 0 " + free[0].Words() + "\n" +   //
                               "spawn shell 0 " + free[1].Words() + "\n" +   //
                               "spawn gem 3 " + free[2].Words() + " locked\n" +
                               "spawn leaf 5 " + free[3].Words() + "\n" +   //
                               "wait 1\n" +                                 //
                               "drag " + free[0].Point() + " " + free[1].Point() + " 10\n" +
                               "wait 30\n";
    const Json end = Run(script);
    EXPECT_EQ(end["errors"], 0);

    // The merge empties the tile the drag began on and leaves a shell of level 1 on the tile where
    // it ended.
    EXPECT_EQ(TileAt(end, free[0])["occupied"], false);
    EXPECT_EQ(TileAt(end, free[1])["item"], Json::parse(R"({"type": "shell", "level": 1, "locked": false})"));
    EXPECT_EQ(TileAt(end, free[2])["item"], Json::parse(R"({"type": "gem", "level": 3, "locked": true})"));
    // The lock asked for in the spawn line has to reach the tile as well as the item checked
    // above.
    EXPECT_EQ(TileAt(end, free[2])["locked"], true);
    EXPECT_EQ(TileAt(end, free[3])["item"]["level"], 5);
    // The starting six, then the spawned ones in order; the merged shell last.
    ASSERT_EQ(end["registry"].size(), 9u);
    EXPECT_EQ(end["registry"][6]["type"], "gem");
    EXPECT_EQ(end["registry"][7]["type"], "leaf");
    EXPECT_EQ(end["registry"][8], Json::parse(R"({"type": "shell", "level": 1, "locked": false, "x": )" +
                                              std::to_string(free[1].X) + R"(, "y": )" + std::to_string(free[1].Y) +
                                              "}"));
    EXPECT_EQ(Disagreement(end), "");
}

TEST_F(BoardRunner, ThePlayScriptsDemoMergesFreesALockedGemAndSwaps) {
    // scripts/play.sh plays this on a machine without a display, seeded with 7.
    seed = "7";
    AppTests::ProcessResult result;
    const Json end = Run(TestSupport::ReadFile(std::filesystem::path(MB_CONTENT_DIR) / "scripts" / "demo.txt"), &result);
    // Passing `result` turns off the exit check in Run, so it is made here before the dump is
    // read.
    ASSERT_EQ(result.ExitCode, 0) << Describe(result);
    EXPECT_EQ(end["errors"], 0);
    EXPECT_EQ(TileAt(end, {2, 0})["item"], Json::parse(R"({"type": "shell", "level": 2, "locked": false})"));
    EXPECT_EQ(TileAt(end, {5, 0})["item"], Json::parse(R"({"type": "leaf", "level": 1, "locked": false})"));
    EXPECT_EQ(TileAt(end, {1, 2})["item"], Json::parse(R"({"type": "gem", "level": 2, "locked": false})"));
    // The item's lock is part of the line above; this is the tile's own, which has to be released
    // with it.
    EXPECT_EQ(TileAt(end, {1, 2})["locked"], false);
    EXPECT_EQ(TileAt(end, {0, 8})["item"]["type"], "flower");
    EXPECT_EQ(TileAt(end, {6, 8})["item"]["type"], "star");
    EXPECT_EQ(Disagreement(end), "");
}

TEST_F(BoardRunner, ABadSpawnLineIsAScriptErrorNamingTheLine) {
    // Needed for the case of the occupied tile, where the first spawn must succeed so that the
    // second one finds a shell in its way.
    const auto free = FreeTiles(1);
    struct Case {
        std::string Script;
        std::string Message;
    };
    // Each message starts with the number of the faulty line: a good line before it makes it :2:.
    // Off the board means x beyond 6 or a negative number, as in (7,3) and (3,-1).
    const std::vector<Case> cases = {
        {"wait 1\nspawn pearl 0 0 0\n", ":2: \"spawn pearl 0 0 0\": unknown item type 'pearl'"},
        {"spawn shell 6 0 0\n", ":1: \"spawn shell 6 0 0\": item type 'shell' has no level 6 (levels 0 to 5)"},
        {"spawn shell 0 7 3\n", ":1: \"spawn shell 0 7 3\": tile (7,3) is off the board"},
        {"spawn shell 0 3 -1\n", ":1: \"spawn shell 0 3 -1\": tile (3,-1) is off the board"},
        {"spawn shell 0 " + free[0].Words() + "\nspawn leaf 1 " + free[0].Words() + "\n",
         ":2: \"spawn leaf 1 " + free[0].Words() + "\": tile (" + std::to_string(free[0].X) + "," +
             std::to_string(free[0].Y) + ") is occupied by shell level 0"},
        {"spawn shell 0 1\n", ":1: \"spawn shell 0 1\": expected spawn TYPE LEVEL X Y [locked]"},
        {"spawn shell 0 1 1 lock\n", "the last word may only be 'locked', found 'lock'"},
        {"spawn shell one 1 1\n", "LEVEL must be a whole number, found 'one'"},
    };
    for (const Case& c : cases) {
        AppTests::ProcessResult result;
        Run(c.Script, &result);
        // A faulty script ends with 2, faulty content with 1 (see BoardContent below), so the two
        // can be told apart.
        EXPECT_EQ(result.ExitCode, 2) << c.Script << Describe(result);
        EXPECT_NE(result.Err.find("script.txt:"), std::string::npos) << Describe(result);
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << Describe(result);
    }
}

TEST_F(BoardRunner, ARecordedRunWithSpawnsReplaysToTheSameBoard) {
    const auto free = FreeTiles(3);
    // The drag goes from the second star to the first, so the merged star ends up on free[0].
    const std::string script = "spawn star 2 " + free[0].Words() + "\n" + "spawn star 2 " + free[1].Words() + "\n" +
                               "spawn flower 0 " + free[2].Words() + " locked\n" + "wait 1\n" + "drag " +
                               free[1].Point() + " " + free[0].Point() + " 6\n" + "wait 20\n";
    const auto recording = dir.Path() / "recorded.txt";
    const Json first = Run(script, nullptr, {"--record", recording.string()});
    const std::string recorded = TestSupport::ReadFile(recording);
    // Spawn lines must be recorded along with the pointer input; without them a replay would drag
    // across empty tiles.
    EXPECT_NE(recorded.find("spawn flower 0 " + free[2].Words() + " locked"), std::string::npos) << recorded;

    std::filesystem::copy_file(recording, dir.Path() / "replay.txt");
    // Runs with the same seed as the recording, which gives both runs the same starting items.
    const Json second = Run(TestSupport::ReadFile(dir.Path() / "replay.txt"));
    EXPECT_EQ(second["board"], first["board"]);
    EXPECT_EQ(second["registry"], first["registry"]);
    // Two stars of level 2 made one of level 3, so the boards compared above are equal after a
    // real merge.
    EXPECT_EQ(TileAt(second, free[0])["item"]["level"], 3);
}

// ---- content the runner refuses: exit 1 with the file and the fault ----

class BoardContent : public ::testing::Test {
public:
    // Each test starts with a full copy of the content that it may damage. `Dir` is a member and
    // so exists before this body runs.
    BoardContent() { std::filesystem::copy(MB_CONTENT_DIR, Content(), std::filesystem::copy_options::recursive); }

    // Public, like the rest of the class, because the lambdas in the table of cases reach it
    // through a plain BoardContent reference.
    std::filesystem::path Content() const { return Dir.Path() / "content"; }

    // Const although it changes files: the fixture object itself stays as it is, and so the cases
    // can call it through a const reference.
    void EditJson(const std::string& relative, const std::function<void(Json&)>& edit) const {
        const auto file = Content() / relative;
        // Parsed in full before the file is removed and written again from the edited document.
        Json document = Json::parse(TestSupport::ReadFile(file));
        edit(document);
        std::filesystem::remove(file);
        Dir.Write("content/" + relative, document.dump(1));
    }

    AppTests::ProcessResult RunGame() const {
        // MB_CONTENT_DIR in the environment sends the runner to the damaged copy. No dump is asked
        // for, since these tests look at the exit code and stderr.
        return AppTests::RunRunner({"--headless", "--frames", "2", "--data-dir", (Dir.Path() / "data").string()},
                                   {{"MB_CONTENT_DIR", Content().string()}});
    }

    TestSupport::TempDir Dir;
};

/// Keeps the first `count` elements.
void Truncate(Json& array, std::size_t count) {
    // An array that is already short enough is left as it is.
    while (array.size() > count) {
        array.erase(array.size() - 1);
    }
}

Json& Variant(Json& itemTemplate, const std::string& name) {
    // Looks among the direct children of the template's root object and returns a reference into
    // the document, so edits through it are saved by EditJson.
    for (Json& child : itemTemplate["objects"][0]["children"]) {
        if (child["name"] == name) {
            return child;
        }
    }
    // A template whose variant was renamed fails the test here, before an edit could go to the
    // wrong place.
    throw std::runtime_error("no variant " + name);
}

Json& GridFields(Json& scene) {
    // A std::function, because a lambda needs a name to call itself by. It searches depth first
    // and the first GridManager found wins.
    std::function<Json*(Json&)> find = [&](Json& objects) -> Json* {
        for (Json& object : objects) {
            for (Json& component : object["components"]) {
                if (component["class"] == "GridManager") {
                    return &component["fields"];
                }
            }
            // On an object without children this [] yields a null, and looping over a null does
            // nothing, which ends the recursion.
            if (Json* found = find(object["children"])) {
                return found;
            }
        }
        return nullptr;
    };
    // Requires a scene that has a GridManager; the pointer is not tested.
    return *find(scene["objects"]);
}

TEST_F(BoardContent, BadContentStopsTheRunnerNamingTheFileAndTheFault) {
    // Spoil damages the fresh copy in one way. Every string in Message must then appear in stderr,
    // in any order: as a rule the file first, then the fault.
    struct Case {
        const char* What;
        std::function<void(const BoardContent&)> Spoil;
        std::vector<std::string> Message;
    };
    const std::vector<Case> cases = {
        {"an item type with three levels",
         [](const BoardContent& t) {
             // Three records are one below the least number the message names.
             t.EditJson("data/shell.asset.json", [](Json& a) { Truncate(a["fields"]["mergeItemVariantDatas"], 3); });
         },
         {"data/shell.asset.json", "3 level records, fewer than the 4"}},
        {"an item type without levels",
         [](const BoardContent& t) {
             t.EditJson("data/star.asset.json", [](Json& a) { a["fields"]["mergeItemVariantDatas"] = Json::array(); });
         },
         {"data/star.asset.json", "no level records"}},
        {"a level without a sprite",
         [](const BoardContent& t) {
             // The index of the record without a sprite is the one the message has to repeat.
             t.EditJson("data/leaf.asset.json", [](Json& a) { a["fields"]["mergeItemVariantDatas"][2]["sprite"] = nullptr; });
         },
         {"data/leaf.asset.json", "mergeItemVariantDatas[2].sprite is missing"}},
        {"a missing picture",
         [](const BoardContent& t) { std::filesystem::remove(t.Content() / "items" / "gem_3.svg"); },
         {"gem.asset.json", "mergeItemVariantDatas[3].sprite", "items/gem_3"}},
        {"an empty picture",
         [](const BoardContent& t) { t.Dir.Write("content/items/gem_3.svg", ""); },
         {"gem_3.svg", "empty"}},
        {"a variant with fewer level objects than its type has levels",
         [](const BoardContent& t) {
             t.EditJson("prefab_merge_item.template.json", [](Json& d) {
                 Json& gem = Variant(d, "Variant(gem)");
                 // The level objects and the list that refers to them are cut to 4 together, so
                 // they still agree with each other and the one thing wrong is the type's 6
                 // levels.
                 Truncate(gem["children"], 4);
                 Truncate(gem["components"][0]["fields"]["mergeItemVariantLevels"], 4);
             });
         },
         {"prefab_merge_item", "Variant(gem)", "4 level objects but the type has 6 levels"}},
        {"a template without a variant of a type",
         [](const BoardContent& t) {
             // Removes the fifth child, which has to be the star variant: the case depends on the
             // order of the variants in the template.
             t.EditJson("prefab_merge_item.template.json", [](Json& d) { d["objects"][0]["children"].erase(4); });
         },
         {"prefab_merge_item", "no variant shows type 'star'"}},
        {"a template with two variants of one type",
         [](const BoardContent& t) {
             t.EditJson("prefab_merge_item.template.json", [](Json& d) {
                 // Turns the star variant into a second one for gem. Star is then left without a
                 // variant too, but the message expected is the one about the double.
                 Variant(d, "Variant(star)")["components"][0]["fields"]["mergeItemVariantDataAsset"] =
                     Json::parse(R"({"asset": "data/gem"})");
             });
         },
         {"prefab_merge_item", "more than one variant shows type 'gem'"}},
        {"an item type the template lacks",
         [](const BoardContent& t) {
             std::filesystem::copy_file(t.Content() / "data" / "shell.asset.json",
                                        t.Content() / "data" / "pearl.asset.json");
             // The copy of shell needs an id of its own, or the run would stop at the repeated id,
             // which the last test covers.
             t.EditJson("data/pearl.asset.json", [](Json& a) { a["fields"]["mergeItemTypeId"]["itemId"] = "pearl"; });
         },
         {"prefab_merge_item", "no variant shows type 'pearl'", "data/pearl.asset.json"}},
        {"a tile array that does not match the width",
         [](const BoardContent& t) {
             // 6 x 9 asks for 54 tiles while the array still has the 63 of 7 x 9.
             t.EditJson("scenes/Game.scene.json", [](Json& s) { GridFields(s)["width"] = 6; });
         },
         {"Game.scene.json", "GridManager", "'tiles' has 63 elements but width x height is 6 x 9"}},
        {"a row list that does not match the height",
         [](const BoardContent& t) {
             // Index 8 is the last of nine rows, so the rows before it keep their places.
             t.EditJson("scenes/Game.scene.json", [](Json& s) { GridFields(s)["gridRows"].erase(8); });
         },
         {"Game.scene.json", "'gridRows' has 8 elements but height is 9"}},
        {"a tile stored out of its place",
         [](const BoardContent& t) {
             t.EditJson("scenes/Game.scene.json", [](Json& s) {
                 // A reference, so that the swap happens in the document and not in a copy.
                 // Afterwards index 3 holds the tile that says (4,0), the first one out of place.
                 Json& tiles = GridFields(s)["tiles"];
                 std::swap(tiles[3], tiles[4]);
             });
         },
         {"Game.scene.json", "tiles[3]", "stores position (4,0)"}},
        {"no resource asset",
         [](const BoardContent& t) { std::filesystem::remove(t.Content() / "PlayerResourceDataAsset.asset.json"); },
         {"PlayerResourceDataAsset"}},
        {"no item types",
         [](const BoardContent& t) { std::filesystem::remove_all(t.Content() / "data"); },
         {"No item type", "MergeItemVariantDataAsset"}},
    };
    for (const Case& c : cases) {
        // Every case gets a clean copy, or the damage of the case before would still be there and
        // might be reported first.
        std::filesystem::remove_all(Content());
        std::filesystem::copy(MB_CONTENT_DIR, Content(), std::filesystem::copy_options::recursive);
        c.Spoil(*this);
        const auto result = RunGame();
        EXPECT_EQ(result.ExitCode, 1) << c.What << "\n" << Describe(result);
        for (const std::string& part : c.Message) {
            // The parts are looked for one by one, so a failure names the part that is absent.
            EXPECT_NE(result.Err.find(part), std::string::npos) << c.What << ": no '" << part << "'\n"
                                                                << Describe(result);
        }
    }
}

TEST_F(BoardContent, TwoItemTypesOfOneIdStopTheRunWithOneNamingTheIdAndBothFiles) {
    // The copy keeps the id 'shell' under another file name, so two files claim one type. The
    // message must say which file is turned away and which one already has the id.
    std::filesystem::copy_file(Content() / "data" / "shell.asset.json", Content() / "data" / "shell_copy.asset.json");
    const auto result =
        AppTests::RunRunner({"--headless", "--frames", "2", "--data-dir", (Dir.Path() / "data").string()},
                            {{"MB_CONTENT_DIR", Content().string()}});
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    EXPECT_NE(result.Err.find("'data/shell_copy.asset.json': its type id 'shell' is already used by "
                              "'data/shell.asset.json'"),
              std::string::npos)
        << Describe(result);
}

}  // namespace
