// The runner tests' way to run a program: a run that the leak checker itself broke is made once
// more, and nothing else is.

#include <gtest/gtest.h>

#include <string>

#include "RunnerProcess.h"
#include "common/TestSupport.h"

namespace {

// A shell script that fails its first run the way stated, and succeeds once its mark is there.
AppTests::ProcessResult RunTwiceScript(const TestSupport::TempDir& dir, const std::string& firstFailure) {
    const std::string mark = (dir.Path() / "ran").string();
    const std::string script =
        "if [ -e '" + mark + "' ]; then echo second; exit 0; fi; touch '" + mark + "'; " + firstFailure;
    return AppTests::Run("/bin/sh", {"-c", script});
}

TEST(RunnerProcess, ARunTheLeakCheckerItselfBrokeIsMadeOnceMoreAndNothingElseIs) {
    struct Case {
        const char* What;
        const char* FirstFailure;
        int ExitCode;
        const char* Out;
    };
    const Case cases[] = {
        {"the checker's own fault", "echo '==1==LeakSanitizer has encountered a fatal error' >&2; exit 1", 0,
         "second\n"},
        {"a leak it found", "echo '==1==ERROR: LeakSanitizer: detected memory leaks' >&2; exit 23", 23, ""},
        {"any other failure", "echo 'failed' >&2; exit 3", 3, ""},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        const AppTests::ProcessResult result = RunTwiceScript(dir, c.FirstFailure);
        EXPECT_EQ(result.ExitCode, c.ExitCode) << c.What;
        EXPECT_EQ(result.Out, c.Out) << c.What;
    }
}

}  // namespace
