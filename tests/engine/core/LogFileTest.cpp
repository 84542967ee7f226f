/*
 * Writes a log into a temporary folder, closes it and reads the text back to check its form and
 * size. One test pins the format of a line; the other overfills a small cap, then opens the file
 * again with a smaller one. The log is static state, so each test opens and closes its own file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "common/TestSupport.h"
#include "engine/core/Log.h"

namespace {

using Engine::Log;

TEST(LogFile, EachLineStartsWithItsUtcTimeAndAHeaderLineIsNotEchoedNorCounted) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "run.log";
    TestSupport::LogCapture quiet;
    Log::ResetErrorCount();
    ASSERT_TRUE(Log::OpenFile(file.string()));
    Log::FileLine("merge-board 1.0 run: seed 3");
    Log::Error("a fault");
    Log::CloseFile();
    EXPECT_EQ(Log::ErrorCount(), 1u);
    EXPECT_FALSE(quiet.Contains("seed 3"));
    const std::string text = TestSupport::ReadFile(file);
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (merge-board 1\.0 run: seed 3|\[error\] a fault)\n)");
    std::smatch found;
    std::string rest = text;
    int lines = 0;
    // A match must start at position 0 and is then cut off, so a stray byte before or after a line
    // ends the loop and stays in rest.
    while (std::regex_search(rest, found, line) && found.position() == 0) {
        ++lines;
        rest = found.suffix();
    }
    EXPECT_EQ(lines, 2) << text;
    EXPECT_TRUE(rest.empty()) << text;
}

TEST(LogFile, AFileReachingItsCapKeepsItsNewerHalf) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "run.log";
    TestSupport::LogCapture quiet;
    constexpr std::size_t Cap = 4000;
    ASSERT_TRUE(Log::OpenFile(file.string(), Cap));
    // A stamped line takes about 40 bytes, so 500 of them come to about 20000, five times the cap,
    // and the early ones have to go.
    for (int i = 0; i < 500; ++i) {
        Log::Info("line " + std::to_string(i));
    }
    Log::CloseFile();
    const std::string text = TestSupport::ReadFile(file);
    EXPECT_LE(text.size(), Cap);
    EXPECT_GE(text.size(), Cap / 4);
    EXPECT_NE(text.find("line 499\n"), std::string::npos);
    EXPECT_EQ(text.find("line 0\n"), std::string::npos);
    EXPECT_NE(text.front(), ' ') << "a line is never cut in the middle";
    EXPECT_EQ(text.substr(0, 2), "20") << text.substr(0, 40);

    // Opened again past its cap (a log of many runs), it is trimmed first.
    ASSERT_TRUE(Log::OpenFile(file.string(), 1000));
    Log::CloseFile();
    EXPECT_LE(std::filesystem::file_size(file), 1000u);
}

}  // namespace
