/*
 * Checks a static registry of named start-up functions: registering, running each once, and
 * handling failures. The hooks count their runs, register or run further hooks, or throw, and the
 * tests read the counters, HasRun and captured log entries after RunAll. Registry and counters
 * outlive a single test, so the fixture resets them. An ordinary exception is logged and absorbed,
 * while the first ContentError is held back until the pass ends and then reaches the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/ContentError.h"

using Engine::LogLevel;
using Engine::StartupHooks;

namespace {

// Hooks are plain static operations, so what they did is kept in statics.
int catalogueRuns = 0;
int timerRuns = 0;
int lateRuns = 0;

void LoadCatalogue() { ++catalogueRuns; }
void StartTimers() { ++timerRuns; }
void Late() { ++lateRuns; }
// Changes the registry while RunAll is going through it, so the pass cannot work on a list fixed
// at its start.
void RegistersLate() { StartupHooks::Register("Late", &Late); }
void Fails() { throw std::runtime_error("no advert settings"); }
// This and the next hook throw different texts, so a test can tell which error was rethrown and
// which was logged.
void MissingItems() { throw Engine::ContentError("content/items: no item type assets"); }
void MissingResources() { throw Engine::ContentError("content/PlayerResourceDataAsset.json: missing"); }
void RunsAllAgain() { StartupHooks::RunAll(); }

class StartupHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing before as well as after gives each test an empty registry whatever was
        // registered earlier; the exact comparison of Names depends on it.
        StartupHooks::Clear();
        catalogueRuns = timerRuns = lateRuns = 0;
    }
    void TearDown() override { StartupHooks::Clear(); }
};

}  // namespace

TEST_F(StartupHooksTest, EachHookRunsOnce) {
    StartupHooks::Register("Catalogue", &LoadCatalogue);
    StartupHooks::Register("Timers", &StartTimers);
    EXPECT_FALSE(StartupHooks::HasRun("Catalogue"));
    StartupHooks::RunAll();
    StartupHooks::RunAll();
    EXPECT_EQ(catalogueRuns, 1);
    EXPECT_EQ(timerRuns, 1);
    EXPECT_TRUE(StartupHooks::HasRun("Catalogue"));
    // Asking about a name that was never registered gives false rather than an error.
    EXPECT_FALSE(StartupHooks::HasRun("Unknown"));
}

TEST_F(StartupHooksTest, AHookRegisteredLaterRunsAtTheNextRunAll) {
    StartupHooks::Register("Catalogue", &LoadCatalogue);
    StartupHooks::RunAll();
    StartupHooks::Register("Timers", &StartTimers);
    StartupHooks::RunAll();
    EXPECT_EQ(catalogueRuns, 1);
    EXPECT_EQ(timerRuns, 1);
}

TEST_F(StartupHooksTest, AHookMayRegisterAnotherWhichRunsInTheSamePass) {
    StartupHooks::Register("Registrar", &RegistersLate);
    StartupHooks::RunAll();
    EXPECT_EQ(lateRuns, 1);
}

// The nested call comes while the outer pass is still running. A count of 1 shows that Catalogue
// is neither skipped nor run twice because of it.
TEST_F(StartupHooksTest, RunAllFromInsideAHookDoesNothingMore) {
    StartupHooks::Register("Reentrant", &RunsAllAgain);
    StartupHooks::Register("Catalogue", &LoadCatalogue);
    StartupHooks::RunAll();
    EXPECT_EQ(catalogueRuns, 1);
}

TEST_F(StartupHooksTest, RegisteringANameTwice) {
    TestSupport::LogCapture capture;
    StartupHooks::Register("Catalogue", &LoadCatalogue);
    StartupHooks::Register("Catalogue", &LoadCatalogue);
    EXPECT_EQ(capture.Entries().size(), 0u) << "the same hook again is harmless";
    // The same name with a different function warns and keeps the first one, which is why
    // timerRuns stays 0 below.
    StartupHooks::Register("Catalogue", &StartTimers);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "'Catalogue'"), 1u) << capture.All();
    // A null function is refused with a warning, and its name does not enter the registry.
    StartupHooks::Register("Nothing", nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "'Nothing' has no operation"), 1u) << capture.All();
    EXPECT_EQ(StartupHooks::Names(), (std::vector<std::string>{"Catalogue"}));
    StartupHooks::RunAll();
    EXPECT_EQ(catalogueRuns, 1);
    EXPECT_EQ(timerRuns, 0);
}

TEST_F(StartupHooksTest, AFailingHookIsLoggedAndTheOthersRun) {
    TestSupport::LogCapture capture;
    StartupHooks::Register("Adverts", &Fails);
    StartupHooks::Register("Catalogue", &LoadCatalogue);
    EXPECT_NO_THROW(StartupHooks::RunAll());
    EXPECT_EQ(catalogueRuns, 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Start-up hook 'Adverts' failed: no advert settings"), 1u)
        << capture.All();
    // A hook that threw still counts as run, so a later RunAll does not try it again.
    EXPECT_TRUE(StartupHooks::HasRun("Adverts"));
}

TEST_F(StartupHooksTest, TheFirstMissingContentIsRethrownUnloggedTheOthersRunAndAreLogged) {
    TestSupport::LogCapture capture;
    StartupHooks::Register("Items", &MissingItems);
    StartupHooks::Register("Catalogue", &LoadCatalogue);
    StartupHooks::Register("Resources", &MissingResources);
    // Stays empty if RunAll throws nothing, which then fails the candidate check below.
    std::string rethrown;
    try {
        StartupHooks::RunAll();
    } catch (const Engine::ContentError& error) {
        rethrown = error.what();
    }
    // The good hook ran although an error was thrown, so RunAll finishes the whole pass before
    // rethrowing.
    EXPECT_EQ(catalogueRuns, 1);
    // No order among hooks is promised; the error is one of the two, and the other is logged.
    const std::vector<std::string> candidates = {"content/items: no item type assets",
                                                 "content/PlayerResourceDataAsset.json: missing"};
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), rethrown), candidates.end()) << rethrown;
    // The caller reports the rethrown one: the player reads each message once.
    EXPECT_EQ(capture.Count(LogLevel::Error, rethrown), 0u) << capture.All();
    // Two hooks fail but only one entry is expected, as the other error went to the caller.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u) << capture.All();
    // If the items error was rethrown, the log must hold "failed:
    // content/PlayerResourceDataAsset.json: missing", and the other way round.
    const std::string other = rethrown == candidates[0] ? candidates[1] : candidates[0];
    EXPECT_EQ(capture.Count(LogLevel::Error, "failed: " + other), 1u) << capture.All();
    // The held error is thrown once only; a second call does not repeat it.
    EXPECT_NO_THROW(StartupHooks::RunAll()) << "nothing is left to run";
}
