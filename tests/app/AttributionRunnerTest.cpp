// The attribution start-up through the runner: connects at start and at every resume, the key
// taken from the configuration and never shown, one warning without one.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

using Json = nlohmann::json;

// Each test starts the headless runner as a separate process with a replay script, then judges it
// by its exit code, state dump, log and console output. Run gathers these into an Outcome, and the
// tests compare the dump's connect count with the starts and resumes in the script. The key
// reaches the runner through an environment variable or a file in the data directory, and the
// output is searched for pieces of it.
const std::string Key = "Q7W3ZK2M9XPL4RT8VB6NC1YD5HJ0SFGA";

class AttributionRunner : public ::testing::Test {
protected:
    struct Outcome {
        AppTests::ProcessResult Process;
        Json Dump;
        std::string Log;
        std::string DumpText;
    };

    // Removes the previous dump and log first, so a test that runs several scripts never reads
    // stale results. The rest of the data directory stays, which lets a test place files there
    // beforehand.
    Outcome Run(const std::string& script, const std::optional<std::string>& environmentKey) {
        const std::filesystem::path data = dir.Path() / "data";
        const std::filesystem::path dump = dir.Path() / "dump.json";
        std::filesystem::remove(dump);
        std::filesystem::remove(data / "merge-board.log");
        Outcome outcome;
        outcome.Process = AppTests::RunRunner(
            {"--headless", "--data-dir", data.string(), "--dump-state", dump.string(), "--replay",
             dir.Write("script.txt", script).string()},
            {{"MB_ATTRIBUTION_KEY", environmentKey}});
        EXPECT_EQ(outcome.Process.ExitCode, 0) << outcome.Process.Err;
        outcome.DumpText = TestSupport::ReadFile(dump);
        // An empty dump gives a null Json here instead of a parse exception.
        outcome.Dump = outcome.DumpText.empty() ? Json() : Json::parse(outcome.DumpText);
        outcome.Log = TestSupport::ReadFile(data / "merge-board.log");
        return outcome;
    }

    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    static std::size_t Occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    TestSupport::TempDir dir;
};

TEST_F(AttributionRunner, ConnectsAtStartAndAtEachResumeButNotWhenPausing) {
    struct Case {
        const char* Script;
        int Connects;
    };
    // One connect for the start plus one per resume: the last script resumes twice, giving 3,
    // while the second ends paused and stays at 1.
    for (const Case c : {Case{"wait 2\n", 1}, Case{"wait 2\npause\nwait 2\n", 1},
                         Case{"wait 2\npause\nwait 2\nresume\nwait 2\n", 2},
                         Case{"pause\nwait 1\nresume\nwait 1\npause\nwait 1\nresume\nwait 1\n", 3}}) {
        SCOPED_TRACE(c.Script);
        const Outcome outcome = Run(c.Script, Key);
        EXPECT_EQ(outcome.Dump["attribution"], (Json{{"connects", c.Connects}}));
        for (const std::string* text :
             {&outcome.Log, &outcome.DumpText, &outcome.Process.Out, &outcome.Process.Err}) {
            // Searching for the first 12 characters also catches a shortened key.
            EXPECT_EQ(text->find(Key.substr(0, 12)), std::string::npos) << "the key was shown";
        }
        EXPECT_EQ(Occurrences(outcome.Log, "Tenjin"), 0u) << outcome.Log;
    }
}

TEST_F(AttributionRunner, WithoutAKeyOneWarningAndNoConnect) {
    const Outcome outcome = Run("wait 2\npause\nwait 1\nresume\nwait 2\n", std::nullopt);
    EXPECT_EQ(outcome.Dump["attribution"], (Json{{"connects", 0}}));
    EXPECT_EQ(Occurrences(outcome.Log, "[warning] Tenjin: no attribution API key is configured"), 1u) << outcome.Log;
    // Together with the line above, this shows that the warning is the only mention and that the
    // resume does not repeat it.
    EXPECT_EQ(Occurrences(outcome.Log, "Tenjin"), 1u) << outcome.Log;
}

TEST_F(AttributionRunner, AMalformedKeyIsRefusedWithOneWarningThatDoesNotShowIt) {
    // One character short, one too many, lower case, and the right length with a hyphen in it.
    for (const std::string& bad : std::vector<std::string>{Key.substr(0, 31), Key + "A", "q7w3zk2m9xpl4rt8vb6nc1yd5hj0sfga",
                                  "Q7W3ZK2M9XPL4RT8VB6NC1YD5HJ0SF-A"}) {
        const Outcome outcome = Run("wait 2\nresume\nwait 1\n", bad);
        EXPECT_EQ(outcome.Dump["attribution"], (Json{{"connects", 0}}));
        EXPECT_EQ(Occurrences(outcome.Log, "is not 32 characters of upper-case letters and digits"), 1u)
            << outcome.Log;
        EXPECT_EQ(outcome.Log.find(bad.substr(0, 10)), std::string::npos);
        EXPECT_EQ(outcome.Process.Err.find(bad.substr(0, 10)), std::string::npos);
    }
}

TEST_F(AttributionRunner, TheKeyMayComeFromAFileInTheDataDirectory) {
    // The newline at the end of the file must not count as part of the key, or its length would be
    // wrong.
    dir.Write("data/attribution.key", Key + "\n");
    const Outcome outcome = Run("wait 2\npause\nwait 1\nresume\nwait 1\n", std::nullopt);
    EXPECT_EQ(outcome.Dump["attribution"], (Json{{"connects", 2}}));
    EXPECT_EQ(outcome.Log.find(Key.substr(0, 12)), std::string::npos);
}

}  // namespace
