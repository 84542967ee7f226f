// `merge-board-tool balance` as a designer runs it: simulated sessions of the real game scene by a
// greedy player, the same lines whatever the number of jobs, figures that follow a change of the
// content, a player that only acts through the game's input, the plotting script, --compare, and
// the options it refuses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Keys of the two plays that each line of sessions.jsonl holds. The tests index a session with
// them, so they must match the tool's spelling exactly. One session is therefore two plays: 4
// sessions report as 8.
const char* const Plays[] = {"without_video", "with_video"};

// Streamed into failed checks. It carries both streams because the report of a run goes to stdout
// and its complaints to stderr.
std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) + "\nstdout:\n" +
           result.Out + "\nstderr:\n" + result.Err;
}

/// Calls `edit` with every component of the class in a scene's object tree.
void ForEachComponent(Json& objects, const std::string& className, const std::function<void(Json&)>& edit) {
    for (Json& object : objects) {
        for (Json& component : object["components"]) {
            if (component["class"] == className) {
                // `edit` gets a reference into the tree, so what it changes is in the document the
                // caller writes back.
                edit(component);
            }
        }
        // The key is looked for first, because a non-const [] would add a null `children` to an
        // object that has none, and the edited tree goes back into the scene file.
        if (object.contains("children")) {
            ForEachComponent(object["children"], className, edit);
        }
    }
}

// One JSON document per line. A line that does not parse throws and so fails the test, while a
// file that cannot be opened gives an empty vector, so callers that need a session check the size
// or use at(0).
std::vector<Json> ReadLines(const fs::path& file) {
    std::vector<Json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(Json::parse(line));
    }
    return lines;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// two middle values: for 1, 2, 4, 9 that is values[1] and values[2], (2 + 4) / 2 = 3. The list
// must not be empty, since n / 2 - 1 would wrap around at n = 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

/// A figure of one play over the sessions of a run.
std::vector<double> Figures(const std::vector<Json>& sessions, const std::string& play, const std::string& key) {
    std::vector<double> values;
    for (const Json& session : sessions) {
        // at() throws on a missing key and get<double>() on a null, so this suits figures that are
        // numbers in every session. minutes_to_first_mission is not one of them: it is null when
        // no mission was finished.
        values.push_back(session.at(play).at(key).get<double>());
    }
    return values;
}

bool IsPng(const fs::path& file) {
    const std::string text = TestSupport::ReadFile(file);
    // The size bound turns away a picture that was begun but holds next to nothing. The eight
    // bytes compared are the PNG signature; the escape \x89 ends before the P because P is no hex
    // digit.
    return text.size() > 1000 && text.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

/// An interpreter that has matplotlib, or empty.
std::string PythonWithMatplotlib() {
    // The python3 that comes first on the PATH may lack matplotlib while the system's own has it,
    // so both are tried in that order.
    for (const std::string& python : {AppTests::FindOnPath("python3"), std::string("/usr/bin/python3")}) {
        // Only an import that works proves the module is there. The two path checks come first so
        // that nothing is started for an empty or absent path.
        if (!python.empty() && fs::exists(python) && AppTests::Run(python, {"-c", "import matplotlib"}).ExitCode == 0) {
            return python;
        }
    }
    return {};
}

// Names the tests look for in the output folder, whether the tool or the plotting script drew
// them.
const char* const Pictures[] = {"resources.png", "missions.png", "energy.png", "mission_times.png"};

// GoogleTest builds a new fixture for each test, so every test has its own temporary folder and
// neither outputs nor edited content carry over. Tests that change nothing run on the project's
// own content; the others pass Content() to Balance after CopyContent or EditScene has made it.
class BalanceTool : public ::testing::Test {
protected:
    // Just the path. The folder is there once CopyContent has run, directly or through EditScene.
    fs::path Content() const { return dir.Path() / "content"; }

    /// A copy of the resources folder to change.
    fs::path CopyContent() const {
        // A second call keeps the copy as it stands, so edits add up within a test: the full-board
        // test first has the tool write a 4 x 4 grid into it and then edits that same scene.
        if (!fs::exists(Content())) {
            fs::copy(MB_CONTENT_DIR, Content(), fs::copy_options::recursive);
        }
        return Content();
    }

    void EditScene(const std::function<void(Json&)>& edit) const {
        const fs::path scene = CopyContent() / "scenes" / "Game.scene.json";
        Json json = Json::parse(TestSupport::ReadFile(scene));
        edit(json);
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before a test starts the tool on it.
        std::ofstream(scene, std::ios::trunc) << json.dump(2);
    }

    /// The tool's balance command; pictures are left out unless asked for (they take a second).
    AppTests::ProcessResult Balance(const std::vector<std::string>& options, const fs::path& content = MB_CONTENT_DIR,
                                    bool pictures = false) const {
        // --content belongs to the tool and stands before the command's name; the options of
        // balance come after it.
        std::vector<std::string> arguments = {"--content", content.string(), "balance"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        AppTests::EnvironmentChanges environment;
        if (!pictures) {
            // Names an interpreter that does not exist, so the tool finds no Python even on a
            // machine that has matplotlib. The test of the report without pictures depends on this
            // too.
            environment["MB_PYTHON"] = (dir.Path() / "no-python").string();
        }
        return AppTests::Run(MB_TOOL_PATH, arguments, environment);
    }

    fs::path Out(const std::string& name) const { return dir.Path() / name; }

    TestSupport::TempDir dir;
};

// Both files are compared byte for byte, so neither the order of the lines nor a figure may depend
// on which job finishes first.
TEST_F(BalanceTool, TheSameSeedAndContentGiveTheSameLinesWithOneJobOrFour) {
    const auto one = Balance({"--sessions", "4", "--minutes", "3", "--seed", "11", "--jobs", "1", "--out", Out("one")});
    ASSERT_EQ(one.ExitCode, 0) << Describe(one);
    const auto four =
        Balance({"--sessions", "4", "--minutes", "3", "--seed", "11", "--jobs", "4", "--out", Out("four")});
    ASSERT_EQ(four.ExitCode, 0) << Describe(four);
    const std::string lines = TestSupport::ReadFile(Out("one") / "sessions.jsonl");
    EXPECT_EQ(lines, TestSupport::ReadFile(Out("four") / "sessions.jsonl"));
    EXPECT_EQ(TestSupport::ReadFile(Out("one") / "report.md"), TestSupport::ReadFile(Out("four") / "report.md"));
    EXPECT_NE(one.Out.find("4 sessions (8 plays)"), std::string::npos) << one.Out;

    // One line a session, seeded S + i, each with both plays' figures and time series.
    const std::vector<Json> sessions = ReadLines(Out("one") / "sessions.jsonl");
    ASSERT_EQ(sessions.size(), 4u);
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        EXPECT_EQ(sessions[i]["session"], i);
        // With --seed 11 the four lines carry 11, 12, 13 and 14.
        EXPECT_EQ(sessions[i]["seed"], 11 + i);
        for (const char* play : Plays) {
            SCOPED_TRACE(play);
            const Json& record = sessions[i][play];
            for (const char* key : {"minutes_to_first_mission", "missions_per_10_minutes", "player_level_reached",
                                    "minutes_waiting_for_energy", "share_of_time_board_full", "gold_per_hour",
                                    "gems_per_hour", "xp_per_hour", "highest_item_level_by_type",
                                    "merges_by_level_made", "merges_per_player_level", "mission_minutes"}) {
                // Asks for the key and not for a value, because a figure such as
                // minutes_to_first_mission may rightly be null.
                EXPECT_TRUE(record.contains(key)) << key;
            }
            // Two runs in which nothing happened would also be equal, so these counts show that
            // the player really played.
            EXPECT_GT(record["items_from_chests"], 0);
            EXPECT_GT(record["merges"], 0);
            EXPECT_GT(record["missions_completed"], 0);
            EXPECT_EQ(record["errors_logged"], 0) << record["first_error_logged"];
            // A point every half minute from 0 to 3.
            ASSERT_EQ(record["series"]["minute"].size(), 7u);
            EXPECT_EQ(record["series"]["minute"].back(), 3.0);
            for (const char* series : {"xp", "gold", "gems", "energy", "missions", "level"}) {
                EXPECT_EQ(record["series"][series].size(), 7u) << series;
            }
            // The missions series is a running count, so its last point has to equal the total of
            // the play.
            EXPECT_EQ(record["series"]["missions"].back(), record["missions_completed"]);
        }
        EXPECT_EQ(sessions[i]["without_video"]["videos_watched"], 0);
    }
    // A different seed plays differently.
    const auto other =
        Balance({"--sessions", "4", "--minutes", "3", "--seed", "12", "--jobs", "4", "--out", Out("other")});
    ASSERT_EQ(other.ExitCode, 0) << Describe(other);
    EXPECT_NE(TestSupport::ReadFile(Out("other") / "sessions.jsonl"), lines);

    // The table holds the medians of the lines.
    const std::string report = TestSupport::ReadFile(Out("one") / "report.md");
    const double level = Median(Figures(sessions, "without_video", "player_level_reached"));
    std::string shown = std::to_string(level);
    // Builds the median as the report prints it. Levels are whole numbers, so a median of four
    // ends in .0 or .5: 3.5 becomes "3.500000", is cut to "3" and gets ".5" back, while 4.0
    // becomes "4".
    shown = shown.substr(0, shown.find('.')) + (level == static_cast<int>(level) ? "" : ".5");
    // The " (" after the number closes it off, so a shown "3" does not match a cell that begins
    // with "3.5".
    EXPECT_NE(report.find("| Player level reached | " + shown + " ("), std::string::npos) << report;
    for (const char* row :
         {"Minutes to the first mission", "Missions per 10 minutes", "Minutes waiting for energy",
          "Share of time with a full board", "Gold earned per hour", "Gems earned per hour", "XP earned per hour",
          "Highest level made: leaf", "Merges making level 2", "Merges per player level"}) {
        // The label between its bars is enough here; the values behind it are left to the check of
        // the level above.
        EXPECT_NE(report.find("| " + std::string(row) + " | "), std::string::npos) << row;
    }
}

// Both runs get the same options, so the edited maximum is the one difference between them that
// the test asks for.
TEST_F(BalanceTool, HalvingTheEnergyMaximumMeansMoreMinutesWaitingForEnergy) {
    const auto before = Balance({"--sessions", "4", "--minutes", "5", "--jobs", "2", "--out", Out("before")});
    ASSERT_EQ(before.ExitCode, 0) << Describe(before);
    int edited = 0;
    EditScene([&](Json& scene) {
        ForEachComponent(scene["objects"], "EnergyManager", [&](Json& manager) {
            // The manager names its energy component by a reference of the form {"component": id}.
            // Following it edits the component the manager uses, whatever other components of that
            // class the scene may hold.
            const Json energy = manager["fields"]["energyComponent"];
            ForEachComponent(scene["objects"], "EnergyComponent", [&](Json& component) {
                if (Json{{"component", component["id"]}} == energy) {
                    // Whole-number division, so an odd maximum is rounded down: 51 would give 25,
                    // as 50 does.
                    component["fields"]["baseMaxEnergy"] = component["fields"]["baseMaxEnergy"].get<int>() / 2;
                    ++edited;
                }
            });
        });
    });
    // Exactly one edit. If the class or the reference no longer matched, the second run would play
    // unchanged content and the comparison would mean nothing.
    ASSERT_EQ(edited, 1);
    const auto after = Balance({"--sessions", "4", "--minutes", "5", "--jobs", "2", "--out", Out("after")}, Content());
    ASSERT_EQ(after.ExitCode, 0) << Describe(after);
    const std::vector<Json> full = ReadLines(Out("before") / "sessions.jsonl");
    const std::vector<Json> half = ReadLines(Out("after") / "sessions.jsonl");
    const double waitedBefore = Median(Figures(full, "without_video", "minutes_waiting_for_energy"));
    const double waitedAfter = Median(Figures(half, "without_video", "minutes_waiting_for_energy"));
    // Asks for more than a whole extra minute, so a small shift between the runs does not count: a
    // median wait of 1.0 before needs more than 2.0 after.
    EXPECT_GT(waitedAfter, waitedBefore + 1.0) << "before " << waitedBefore << ", after " << waitedAfter;
    // Equal medians are accepted here; what must not happen is that less energy yields more items.
    EXPECT_LE(Median(Figures(half, "without_video", "items_from_chests")),
              Median(Figures(full, "without_video", "items_from_chests")));
    for (const Json& session : half) {
        // The first point of the series is minute 0, so this looks at the energy a play starts
        // with under the halved maximum.
        EXPECT_LE(session["without_video"]["series"]["energy"].front(), 25);
    }
}

TEST_F(BalanceTool, ThePlayerActsThroughTheGamesInputSoABrokenChestBindingSpawnsNothing) {
    // The board's taps no longer reach the chest manager: the scene still loads and plays.
    EditScene([](Json& scene) {
        // An empty list leaves the handler in place with nobody listening. A player that called
        // the chest code directly would still get items; one that taps cannot.
        ForEachComponent(scene["objects"], "BoardInputHandler",
                         [](Json& handler) { handler["fields"]["SelectedObjectEvent"] = Json::array(); });
    });
    const auto broken = Balance({"--sessions", "1", "--minutes", "1", "--out", Out("broken")}, Content());
    // Exit 0 is part of the test: the lost binding is not a loading error and has to show in the
    // figures.
    ASSERT_EQ(broken.ExitCode, 0) << Describe(broken);
    const auto intact = Balance({"--sessions", "1", "--minutes", "1", "--out", Out("intact")});
    ASSERT_EQ(intact.ExitCode, 0) << Describe(intact);
    for (const char* play : Plays) {
        SCOPED_TRACE(play);
        // Copied by value, because the vector that ReadLines returns is gone at the end of the
        // statement.
        const Json brokenPlay = ReadLines(Out("broken") / "sessions.jsonl").at(0)[play];
        EXPECT_GT(brokenPlay["chest_taps"], 0);
        EXPECT_EQ(brokenPlay["items_from_chests"], 0);
        // value() gives 0 when the record has no entry for chests, so a missing entry fails this
        // check instead of throwing.
        EXPECT_GT(brokenPlay["ineffective_actions"].value("chest", 0), 0);
        EXPECT_EQ(brokenPlay["merges"], 0);
        EXPECT_EQ(brokenPlay["missions_completed"], 0);
        // Null and not 0, so a play without any mission cannot be read as one that finished its
        // first at once.
        EXPECT_TRUE(brokenPlay["minutes_to_first_mission"].is_null());
        const Json intactPlay = ReadLines(Out("intact") / "sessions.jsonl").at(0)[play];
        // The same minute on intact content yields items and missions, so the zeros above come
        // from the binding and not from too short a run.
        EXPECT_GT(intactPlay["items_from_chests"], 0);
        EXPECT_GT(intactPlay["missions_completed"], 0);
    }
    EXPECT_NE(TestSupport::ReadFile(Out("broken") / "report.md").find("changed nothing"), std::string::npos);
}

/// Drops every reference to one of `ids` from a scene's JSON: bindings that target them and fields
/// that name them (set to none).
void DropReferences(Json& value, const std::vector<Json>& ids) {
    // True just for an object whose single key is `component` and whose value is one of the ids,
    // such as {"component": 12}. A component's own record, which has an id and a class, does not
    // match.
    const auto names = [&](const Json& reference) {
        return reference.is_object() && reference.size() == 1 && reference.contains("component") &&
               std::find(ids.begin(), ids.end(), reference["component"]) != ids.end();
    };
    if (value.is_array()) {
        // The elements to keep go into a new array, since erasing from the array inside the loop
        // would upset the iteration. Their order stays the same.
        Json kept = Json::array();
        for (Json& element : value) {
            if (!(element.is_object() && element.contains("target") && names(element["target"]))) {
                // Cleaned before it is moved, so references deeper inside a kept element go too.
                DropReferences(element, ids);
                kept.push_back(std::move(element));
            }
        }
        value = std::move(kept);
    } else if (value.is_object()) {
        for (auto& [key, field] : value.items()) {
            if (names(field)) {
                // The key stays and its value becomes null, the file's form of "none". Erasing the
                // key here would disturb the loop over the same object.
                field = nullptr;
            } else {
                DropReferences(field, ids);
            }
        }
    }
}

// Takes the components of a class out of the whole tree and appends their ids to `removed`.
// DropReferences has to follow with that list, or the scene would still name components that are
// gone.
void RemoveComponents(Json& objects, const std::string& className, std::vector<Json>& removed) {
    for (Json& object : objects) {
        Json kept = Json::array();
        for (Json& component : object["components"]) {
            if (component["class"] == className) {
                removed.push_back(component["id"]);
            } else {
                // Moving is fine because the old array is replaced as soon as the loop ends.
                kept.push_back(std::move(component));
            }
        }
        object["components"] = std::move(kept);
        if (object.contains("children")) {
            RemoveComponents(object["children"], className, removed);
        }
    }
}

TEST_F(BalanceTool, OnAFullBoardThePlayerSellsItsLeastValuableItemOrWaitsWhereTheGameCannotSell) {
    // A board of 4 x 4 fills up with what cannot merge yet.
    CopyContent();
    // create-grid changes the scene in place, so it must be given the copy, and CopyContent has to
    // come before it because this call bypasses the helpers that make one.
    const auto grid = AppTests::Run(
        MB_TOOL_PATH, {"--content", Content().string(), "create-grid", "Game", "--width", "4", "--height", "4"});
    ASSERT_EQ(grid.ExitCode, 0) << Describe(grid);
    // The order matters: the second round removes the seller from the same copy and nothing puts
    // it back.
    for (const bool seller : {true, false}) {
        SCOPED_TRACE(seller ? "with the seller" : "without the seller");
        if (!seller) {
            EditScene([](Json& scene) {
                std::vector<Json> removed;
                RemoveComponents(scene["objects"], "ItemSeller", removed);
                // A failed ASSERT leaves the lambda and not the test, and it compiles here because
                // the lambda returns nothing.
                ASSERT_EQ(removed.size(), 1u);
                DropReferences(scene["objects"], removed);
            });
        }
        const fs::path out = Out(seller ? "sells" : "waits");
        // Ten minutes on 16 tiles give the board time to fill.
        const auto run = Balance({"--sessions", "2", "--minutes", "10", "--jobs", "2", "--out", out}, Content());
        ASSERT_EQ(run.ExitCode, 0) << Describe(run);
        const std::string report = TestSupport::ReadFile(out / "report.md");
        // One comparison for both rounds: the sentence must be in the report exactly when the
        // seller is missing.
        EXPECT_EQ(report.find("The game scene has no sell button") != std::string::npos, !seller) << report;
        for (const Json& session : ReadLines(out / "sessions.jsonl")) {
            for (const char* play : Plays) {
                SCOPED_TRACE(play);
                const Json& record = session[play];
                // Shows that the board did fill up; without that the checks on selling would prove
                // nothing.
                EXPECT_GT(record["share_of_time_board_full"], 0.0);
                EXPECT_EQ(record["game_sells_items"], seller);
                if (seller) {
                    // Through the info panel's sell button, which the state dump's "sell" places.
                    EXPECT_GT(record["items_sold"], 0);
                    EXPECT_EQ(record["ineffective_actions"].value("sell", 0), 0);
                } else {
                    EXPECT_EQ(record["items_sold"], 0);
                    EXPECT_GT(record["minutes_stuck_on_a_full_board"], 0.0);
                }
            }
        }
    }
}

TEST_F(BalanceTool, ThePlottingScriptReadsTheLinesAndWritesEveryPicture) {
    const std::string python = PythonWithMatplotlib();
    // Skipped and not failed, because matplotlib is optional: the report is also written without
    // pictures.
    if (python.empty()) {
        GTEST_SKIP() << "matplotlib is not installed (Debian: python3-matplotlib): the pictures cannot be drawn";
    }
    // Balance leaves the pictures out by default, so those found below were drawn by the script.
    const auto run = Balance({"--sessions", "3", "--minutes", "2", "--jobs", "2", "--out", Out("run")});
    ASSERT_EQ(run.ExitCode, 0) << Describe(run);
    const std::string script = fs::path(MB_TEST_SOURCE_DIR).parent_path() / "tools" / "balance" / "plot.py";
    const auto drawn = AppTests::Run(python, {script, "--out", Out("run").string()});
    ASSERT_EQ(drawn.ExitCode, 0) << Describe(drawn);
    for (const char* picture : Pictures) {
        EXPECT_TRUE(IsPng(Out("run") / picture)) << picture;
    }
    // Beside an earlier report's medians.
    fs::copy(Out("run"), Out("again"), fs::copy_options::recursive);
    // The copied folder already holds every picture. With this one deleted, finding it again shows
    // that the second call drew it.
    fs::remove(Out("again") / "energy.png");
    const auto compared =
        AppTests::Run(python, {script, "--out", Out("again").string(), "--compare", Out("run").string()});
    ASSERT_EQ(compared.ExitCode, 0) << Describe(compared);
    EXPECT_TRUE(IsPng(Out("again") / "energy.png"));

    // A line that is no session is named.
    std::ofstream(Out("run") / "sessions.jsonl", std::ios::app) << "{\"session\": 3}\n";
    const auto bad = AppTests::Run(python, {script, "--out", Out("run").string()});
    EXPECT_EQ(bad.ExitCode, 2) << Describe(bad);
    EXPECT_NE(bad.Err.find("sessions.jsonl line 4: not a session"), std::string::npos) << bad.Err;
}

// Holds on any machine, since Balance points the tool at an interpreter that does not exist.
TEST_F(BalanceTool, WithoutMatplotlibTheReportIsTheTableAndOneLineSayingSo) {
    const auto run = Balance({"--sessions", "2", "--minutes", "1", "--jobs", "2", "--out", Out("run")});
    ASSERT_EQ(run.ExitCode, 0) << Describe(run);
    const std::string report = TestSupport::ReadFile(Out("run") / "report.md");
    EXPECT_NE(report.find("| Missions per 10 minutes | "), std::string::npos) << report;
    EXPECT_NE(report.find("No pictures: python3 with matplotlib is not on this machine"), std::string::npos) << report;
    // This is the tail of a Markdown image link: the report must not refer to a picture that was
    // not drawn.
    EXPECT_EQ(report.find("](resources.png)"), std::string::npos);
    EXPECT_NE(run.Err.find("no pictures"), std::string::npos) << run.Err;
    for (const char* picture : Pictures) {
        EXPECT_FALSE(fs::exists(Out("run") / picture)) << picture;
    }
}

TEST_F(BalanceTool, CompareAddsTheOldFiguresAndTheChangeToTheTableAndThePictures) {
    const auto old = Balance({"--sessions", "3", "--minutes", "2", "--jobs", "2", "--out", Out("old")});
    ASSERT_EQ(old.ExitCode, 0) << Describe(old);
    // The table is checked on every machine, the pictures where they can be drawn.
    const bool pictures = !PythonWithMatplotlib().empty();
    // Two sessions against the old run's three, so the "3 sessions of 2 minutes" expected below
    // can only describe the earlier report.
    const auto now = Balance({"--sessions", "2", "--minutes", "2", "--seed", "5", "--jobs", "2", "--out", Out("new"),
                              "--compare", Out("old")},
                             MB_CONTENT_DIR, pictures);
    ASSERT_EQ(now.ExitCode, 0) << Describe(now);
    const std::string report = TestSupport::ReadFile(Out("new") / "report.md");
    EXPECT_NE(report.find("| Figure | Without the video | before | change | With the video | before | change |"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Compared with the report in `" + Out("old").string() + "` (3 sessions of 2 minutes)"),
              std::string::npos)
        << report;
    // Every row has its seven cells; a figure that is the same before and after changes by 0.
    const std::size_t row = report.find("| Player level reached |");
    ASSERT_NE(row, std::string::npos);
    const std::string line = report.substr(row, report.find('\n', row) - row);
    // Seven cells are enclosed by eight bars: the label, then value, before and change for each of
    // the two plays.
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 8) << line;
    // The play without the video watches none in either run, which makes this a row whose numbers
    // are known beforehand.
    const std::size_t videos = report.find("| Videos watched | 0 (0–0) | 0 (0–0) | 0 |");
    EXPECT_NE(videos, std::string::npos) << report;
    if (pictures) {
        EXPECT_NE(report.find("the earlier report's median dashed"), std::string::npos) << report;
        for (const char* picture : Pictures) {
            EXPECT_TRUE(IsPng(Out("new") / picture)) << picture;
        }
    }

    // Into the folder of the report compared with: "before" is the report that was there.
    const auto cell = [](const std::string& text, const std::string& label, int index) {
        // Starts at the bar before the label and moves on index + 1 bars: index 0 gives the value
        // without the video, index 1 its "before". The " |" after the label keeps "Merges" from
        // matching "Merges making level 2". The spaces around a cell are returned with it.
        std::size_t at = text.find("| " + label + " |");
        for (int i = 0; i <= index && at != std::string::npos; ++i) {
            at = text.find('|', at + 1);
        }
        return text.substr(at + 1, text.find('|', at + 1) - at - 1);
    };
    // Read now, because the next run writes its report over this one.
    const std::string first = TestSupport::ReadFile(Out("new") / "report.md");
    // The same folder is both output and comparison, so the tool has to take in the old figures
    // before it replaces them.
    const auto again = Balance({"--sessions", "2", "--minutes", "2", "--seed", "9", "--jobs", "2", "--out", Out("new"),
                                "--compare", Out("new")},
                               MB_CONTENT_DIR, pictures);
    ASSERT_EQ(again.ExitCode, 0) << Describe(again);
    const std::string second = TestSupport::ReadFile(Out("new") / "report.md");
    for (const char* label : {"Merges", "XP earned per hour"}) {
        // What the first report showed as its own value must come back in the second as "before".
        EXPECT_EQ(cell(second, label, 1), cell(first, label, 0)) << label << "\n" << second;
    }
    if (pictures) {
        // Drawn beside a copy of the lines that were replaced.
        EXPECT_NE(second.find("the earlier report's median dashed"), std::string::npos) << second;
    }
}

TEST_F(BalanceTool, BadOptionsExitTwoNamingTheOption) {
    // Its text is compared at the end, to show that an --out that names a file leaves the file
    // alone.
    const fs::path file = dir.Write("a-file", "not a folder");
    const fs::path noReport = dir.Path() / "no-report";
    // A folder that exists but holds no report, as distinct from "nowhere" below, which does not
    // exist.
    fs::create_directories(noReport);
    // Numbers are tried beyond both ends: 0 and 100001 sessions, 0 and 1441 minutes, 0 and 257
    // jobs. The other cases are a word for a number, a negative seed and unusable folders.
    const struct {
        std::vector<std::string> Options;
        const char* Named;
    } cases[] = {
        {{"--sessions", "0"}, "--sessions"},
        {{"--sessions", "100001"}, "--sessions"},
        {{"--minutes", "0"}, "--minutes"},
        {{"--minutes", "1441"}, "--minutes"},
        {{"--minutes", "half"}, "--minutes"},
        {{"--jobs", "0"}, "--jobs"},
        {{"--jobs", "257"}, "--jobs"},
        {{"--seed", "-1"}, "--seed"},
        {{"--out", file.string()}, "--out"},
        {{"--out", (file / "below").string()}, "--out"},
        {{"--compare", noReport.string()}, "--compare"},
        {{"--compare", (dir.Path() / "nowhere").string()}, "--compare"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options = c.Options;
        // The other cases get a usable --out, so that the refusal can only concern the option
        // under test. A case about --out brings its own.
        if (std::string(c.Named) != "--out") {
            options.insert(options.end(), {"--out", Out("out").string()});
        }
        const auto result = Balance(options);
        SCOPED_TRACE(c.Options[0] + " " + c.Options[1]);
        EXPECT_EQ(result.ExitCode, 2) << Describe(result);
        EXPECT_NE(result.Err.find(c.Named), std::string::npos) << result.Err;
        // No lines may be there: the options are refused before any session is written.
        EXPECT_FALSE(fs::exists(Out("out") / "sessions.jsonl"));
    }
    EXPECT_EQ(TestSupport::ReadFile(file), "not a folder");
}

TEST_F(BalanceTool, AContentFolderTheGameCannotLoadExitsOneWithTheLoadersMessage) {
    const fs::path scene = CopyContent() / "scenes" / "Game.scene.json";
    const std::string text = TestSupport::ReadFile(scene);
    // The text was read before this, since opening with trunc empties the file. Half of a JSON
    // document leaves its brackets open and cannot parse.
    std::ofstream(scene, std::ios::trunc) << text.substr(0, text.size() / 2);
    const auto result = Balance({"--sessions", "3", "--minutes", "1", "--out", Out("out")}, Content());
    EXPECT_EQ(result.ExitCode, 1) << Describe(result);
    EXPECT_NE(result.Err.find("Game.scene.json"), std::string::npos) << result.Err;
    // Said once, not once a play.
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    EXPECT_FALSE(fs::exists(Out("out") / "sessions.jsonl"));

    // A content folder that does not exist ends with 1 as well, like one that does not load, and
    // not with the 2 of a refused option.
    const auto missing = Balance({"--sessions", "1", "--minutes", "1", "--out", Out("out")}, dir.Path() / "nowhere");
    EXPECT_EQ(missing.ExitCode, 1) << Describe(missing);
    EXPECT_NE(missing.Err.find("nowhere"), std::string::npos) << missing.Err;
}

}  // namespace
