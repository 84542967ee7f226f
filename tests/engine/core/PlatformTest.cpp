/*
 * Checks the process-wide answers of Platform: its identifier, data directory, screen and
 * clipboard. As these are static state, the fixture resets them before and after each test, and a
 * scoped helper restores the environment variables that the data directory depends on. Temporary
 * folders stand for the user's home, so the real one is not touched. Refused or failed calls are
 * checked twice, by the value that remains and by the warning in the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/TestSupport.h"
#include "engine/core/Platform.h"

using Engine::Platform;
namespace fs = std::filesystem;

namespace {

/// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    // The old value is copied before Apply runs, since setenv may invalidate the pointer that
    // getenv returned.
    ScopedEnvironment(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) {
            this->old = old;
        }
        Apply(value);
    }
    // A variable that was unset before is unset again, not left as an empty string. Nested scopes
    // unwind in reverse order.
    ~ScopedEnvironment() { Apply(old ? old->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Null means unset, which the tests need to tell a missing variable from one with a value.
    void Apply(const char* value) {
        if (value) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    // A copy, because the destructor needs the name after the constructor's argument may be gone.
    std::string name;
    // Empty when the variable was not set at construction.
    std::optional<std::string> old;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::Reset(); }
    void TearDown() override { Platform::Reset(); }
};

}  // namespace

TEST_F(PlatformTest, IdentifiesTheRunningPlatform) {
#if defined(__ANDROID__)
    EXPECT_EQ(Platform::Identifier(), "Android");
#else
    EXPECT_EQ(Platform::Identifier(), "Linux");
#endif
}

TEST_F(PlatformTest, TheDataDirectoryFollowsTheUsersDataHome) {
    TestSupport::TempDir home;
    TestSupport::TempDir dataHome;
    ScopedEnvironment homeVariable("HOME", home.Path().c_str());
    {
        // No reset happens between the three scopes, so the directory has to follow the
        // environment at each call and not the first answer.
        ScopedEnvironment xdg("XDG_DATA_HOME", dataHome.Path().c_str());
        EXPECT_EQ(Platform::DataDirectory(), dataHome.Path() / "merge-board");
        EXPECT_TRUE(fs::is_directory(dataHome.Path() / "merge-board")) << "created on demand";
    }
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(Platform::DataDirectory(), home.Path() / ".local" / "share" / "merge-board");
    }
    {
        // A relative path is passed over as if the variable were unset, and the folder under HOME
        // is used.
        ScopedEnvironment xdg("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(Platform::DataDirectory(), home.Path() / ".local" / "share" / "merge-board");
    }
}

TEST_F(PlatformTest, ASetDataDirectoryWinsUntilCleared) {
    TestSupport::TempDir dataHome;
    ScopedEnvironment xdg("XDG_DATA_HOME", dataHome.Path().c_str());
    TestSupport::TempDir chosen;
    Platform::SetDataDirectory(chosen.Path() / "run");
    EXPECT_EQ(Platform::DataDirectory(), chosen.Path() / "run");
    EXPECT_TRUE(fs::is_directory(chosen.Path() / "run"));
    // An empty path clears the choice, and the environment decides again.
    Platform::SetDataDirectory({});
    EXPECT_EQ(Platform::DataDirectory(), dataHome.Path() / "merge-board");
}

TEST_F(PlatformTest, ADataDirectoryThatCannotBeMadeIsLogged) {
    TestSupport::TempDir dir;
    dir.Write("file", "a file where a folder should be");
    // A regular file stands where a parent folder is needed, so creating the directory must fail.
    // The path is still returned as set, and the failure shows only as a warning.
    Platform::SetDataDirectory(dir.Path() / "file" / "data");
    TestSupport::LogCapture capture;
    EXPECT_EQ(Platform::DataDirectory(), dir.Path() / "file" / "data");
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning, "Cannot create the data directory"), 1u) << capture.All();
}

TEST_F(PlatformTest, TheScreenDefaultsToAPortraitPhoneAndTakesWhatTheFrontEndSays) {
    EXPECT_EQ(Platform::ScreenWidth(), 1080);
    EXPECT_EQ(Platform::ScreenHeight(), 1920);
    EXPECT_EQ(Platform::ScreenDensity(), 160.0f);

    Platform::SetScreenSize(1920, 1080);
    Platform::SetScreenDensity(401.5f);
    EXPECT_EQ(Platform::ScreenWidth(), 1920);
    EXPECT_EQ(Platform::ScreenHeight(), 1080);
    EXPECT_EQ(Platform::ScreenDensity(), 401.5f);

    TestSupport::LogCapture capture;
    // One side that is zero or negative refuses the whole size, so the valid 500 in either call is
    // not taken over.
    Platform::SetScreenSize(0, 500);
    Platform::SetScreenSize(500, -1);
    EXPECT_EQ(Platform::ScreenWidth(), 1920) << "a screen without area is refused";
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning, "must be positive"), 2u);
    // Unlike a bad size, a negative density does not keep the old 401.5 but is stored as 0.
    Platform::SetScreenDensity(-5.0f);
    EXPECT_EQ(Platform::ScreenDensity(), 0.0f) << "unknown density";
}

TEST_F(PlatformTest, TheClipboardIsHeldInMemoryWithoutAWindow) {
    EXPECT_EQ(Platform::GetClipboardText(), "");
    Platform::SetClipboardText("Shell\nLevel 2");
    EXPECT_EQ(Platform::GetClipboardText(), "Shell\nLevel 2");
}

TEST_F(PlatformTest, TheFrontEndsClipboardHooksReachTheSystemClipboard) {
    std::string system = "from the system";
    bool readable = true;
    bool writable = true;
    // Both hooks refer to locals of this test, so they must be cleared before it returns; TearDown
    // would run too late for that.
    Platform::SetClipboardHooks(
        [&]() -> std::optional<std::string> {
            if (!readable) {
                return std::nullopt;
            }
            return system;
        },
        [&](const std::string& text) {
            if (writable) {
                system = text;
            }
            return writable;
        });
    EXPECT_EQ(Platform::GetClipboardText(), "from the system");
    Platform::SetClipboardText("copied");
    EXPECT_EQ(system, "copied");

    TestSupport::LogCapture capture;
    // The write hook now reports failure. The text must still be kept in memory, with one warning.
    writable = false;
    Platform::SetClipboardText("kept in memory");
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning, "system clipboard could not be set"), 1u);
    // With nothing to read from the system, the answer falls back to the text held in memory.
    readable = false;
    EXPECT_EQ(Platform::GetClipboardText(), "kept in memory");

    // Taking the hooks away leaves the text in memory as it was.
    Platform::SetClipboardHooks(nullptr, nullptr);
    EXPECT_EQ(Platform::GetClipboardText(), "kept in memory");
}
