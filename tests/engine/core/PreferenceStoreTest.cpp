/*
 * Runs the static PreferenceStore against a real file in a temporary folder and checks what is in
 * memory, on disk and in the log. A typical test sets values, calls Reload to drop what is in
 * memory, and reads again, so that the answer must come from the file. The store reads its file at
 * the first use after a Reload, not in Reload itself, which lets tests place a file afterwards.
 * Other tests make writes fail, plant bad files or offer values the file cannot hold.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include "common/TestSupport.h"
#include "engine/core/Files.h"
#include "engine/core/Platform.h"
#include "engine/core/PreferenceStore.h"

using Engine::LogLevel;
using Engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty store in a folder of its own. The store and the platform are static, so
// both have to be redirected before a test and released after it.
class PreferenceStoreTest : public ::testing::Test {
protected:
    // The directory is set first, so that whatever is loaded after the Reload comes from this
    // test's folder.
    void SetUp() override {
        Engine::Platform::SetDataDirectory(dir.Path());
        PreferenceStore::Reload();
    }
    // Without the second Reload, values of this test would stay in memory and answer in the next
    // one. The folder itself is removed later, with the fixture.
    void TearDown() override {
        Engine::Platform::Reset();
        PreferenceStore::Reload();
    }
    fs::path StoreFile() const { return dir.Path() / "preferences.json"; }

    TestSupport::TempDir dir;
};

}  // namespace

TEST_F(PreferenceStoreTest, ValuesOfEachKindSurviveAReload) {
    PreferenceStore::SetInt("level", 12);
    PreferenceStore::SetFloat("volume", 0.1f);
    PreferenceStore::SetString("name", "Ada \xc3\xa9");
    EXPECT_EQ(PreferenceStore::FilePath(), StoreFile());
    EXPECT_TRUE(fs::exists(StoreFile())) << "written through at once";

    PreferenceStore::Reload();
    EXPECT_EQ(PreferenceStore::GetInt("level"), 12);
    // Exact equality is meant: 0.1f has no exact decimal or binary form, yet the text in the file
    // must lead back to the same float.
    EXPECT_EQ(PreferenceStore::GetFloat("volume"), 0.1f);
    EXPECT_EQ(PreferenceStore::GetString("name"), "Ada \xc3\xa9");
    EXPECT_TRUE(PreferenceStore::HasKey("level"));
    EXPECT_FALSE(PreferenceStore::HasKey("missing"));
}

TEST_F(PreferenceStoreTest, MissingKeysAnswerTheDefault) {
    TestSupport::LogCapture capture;
    EXPECT_EQ(PreferenceStore::GetInt("missing"), 0);
    EXPECT_EQ(PreferenceStore::GetInt("missing", -4), -4);
    EXPECT_EQ(PreferenceStore::GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(PreferenceStore::GetString("missing"), "");
    EXPECT_EQ(PreferenceStore::GetString("missing", "none"), "none");
    // A missing key is an ordinary case and logs nothing, unlike a key that holds another kind.
    EXPECT_TRUE(capture.Entries().empty()) << capture.All();
    EXPECT_FALSE(fs::exists(StoreFile())) << "reading writes nothing";
}

TEST_F(PreferenceStoreTest, ExtremeValuesRoundTripExactly) {
    // These include the lowest float, the smallest one above zero and one that needs many digits,
    // where a short decimal form would lose bits.
    const std::vector<float> floats = {0.1f, -3.4028235e38f, 1.4e-45f, 123456.789f, -0.0f};
    for (std::size_t i = 0; i < floats.size(); ++i) {
        PreferenceStore::SetFloat("f" + std::to_string(i), floats[i]);
    }
    PreferenceStore::SetInt("min", std::numeric_limits<std::int32_t>::min());
    PreferenceStore::SetInt("max", std::numeric_limits<std::int32_t>::max());
    PreferenceStore::SetString("empty", "");
    PreferenceStore::SetString("quotes", "a \"quoted\"\nline\\");
    PreferenceStore::Reload();
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // The default 9 is not among the values, so a key that was lost cannot pass for one that
        // was kept.
        EXPECT_EQ(PreferenceStore::GetFloat("f" + std::to_string(i), 9.0f), floats[i]) << i;
    }
    EXPECT_EQ(PreferenceStore::GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(PreferenceStore::GetInt("max"), std::numeric_limits<std::int32_t>::max());
    // A stored empty string is a value, so the default "x" must not replace it.
    EXPECT_EQ(PreferenceStore::GetString("empty", "x"), "");
    EXPECT_EQ(PreferenceStore::GetString("quotes"), "a \"quoted\"\nline\\");
}

TEST_F(PreferenceStoreTest, AKeyOfAnotherKindAnswersTheDefaultWithAWarning) {
    PreferenceStore::SetString("text", "hello");
    PreferenceStore::SetInt("number", 3);
    PreferenceStore::SetFloat("real", 1.5f);
    TestSupport::LogCapture capture;
    EXPECT_EQ(PreferenceStore::GetInt("text", 7), 7);
    // Numbers are not converted between kinds: the integer 3 asked for as a float gives the
    // default 2, and below, 1.5 asked for as an integer gives -1, not 1.
    EXPECT_EQ(PreferenceStore::GetFloat("number", 2.0f), 2.0f);
    EXPECT_EQ(PreferenceStore::GetString("real", "d"), "d");
    EXPECT_EQ(PreferenceStore::GetInt("real", -1), -1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "'text' holds a string, not an integer"), 1u) << capture.All();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "'number' holds an integer, not a float"), 1u) << capture.All();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "'real' holds a float, not a string"), 1u) << capture.All();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "'real' holds a float, not an integer"), 1u) << capture.All();
}

TEST_F(PreferenceStoreTest, SettingAnotherKindReplacesTheValue) {
    PreferenceStore::SetInt("key", 1);
    // The integer has to leave its section when the string arrives. A key in two sections would
    // make the file a bad one at the next load.
    PreferenceStore::SetString("key", "now text");
    PreferenceStore::Reload();
    EXPECT_EQ(PreferenceStore::GetString("key"), "now text");
    TestSupport::LogCapture capture;
    EXPECT_EQ(PreferenceStore::GetInt("key", 5), 5);
}

TEST_F(PreferenceStoreTest, DeletingKeysIsPersisted) {
    PreferenceStore::SetInt("a", 1);
    PreferenceStore::SetInt("b", 2);
    PreferenceStore::SetString("c", "three");
    PreferenceStore::DeleteKey("a");
    // Deleting an unknown key is harmless and leaves the other keys alone.
    PreferenceStore::DeleteKey("never there");
    PreferenceStore::Reload();
    EXPECT_FALSE(PreferenceStore::HasKey("a"));
    EXPECT_EQ(PreferenceStore::GetInt("b"), 2);

    PreferenceStore::DeleteAll();
    PreferenceStore::Reload();
    EXPECT_FALSE(PreferenceStore::HasKey("b"));
    EXPECT_FALSE(PreferenceStore::HasKey("c"));
}

TEST_F(PreferenceStoreTest, TheFileListsEachKindInItsOwnSectionWithSortedKeys) {
    PreferenceStore::SetString("zeta", "z");
    PreferenceStore::SetInt("beta", 2);
    // Set after "beta" on purpose, so the expected text proves sorting and not the order of the
    // calls.
    PreferenceStore::SetInt("alpha", 1);
    PreferenceStore::SetFloat("half", 0.5f);
    // The whole file is compared byte for byte, so a change of indentation, section order or final
    // newline fails here.
    const std::string expected =
        "{\n"
        "  \"floats\": {\n    \"half\": 0.5\n  },\n"
        "  \"ints\": {\n    \"alpha\": 1,\n    \"beta\": 2\n  },\n"
        "  \"strings\": {\n    \"zeta\": \"z\"\n  }\n"
        "}\n";
    EXPECT_EQ(TestSupport::ReadFile(StoreFile()), expected);
}

TEST_F(PreferenceStoreTest, AFailedWriteKeepsThePreviousFileAndTheChangeInMemory) {
    // Each step of the write failing as a full or broken disk makes it fail.
    const std::vector<std::pair<Engine::Files::WriteStep, int>> faults = {
        {Engine::Files::WriteStep::Create, ENOSPC},
        {Engine::Files::WriteStep::Write, ENOSPC},
        {Engine::Files::WriteStep::Sync, EIO},
        {Engine::Files::WriteStep::Rename, EIO},
    };
    // Rounds start at 10, 20, 30 and 40, so each one writes a number that no earlier round left in
    // the file.
    int coins = 10;
    for (const auto& [step, error] : faults) {
        SCOPED_TRACE(static_cast<int>(step));
        PreferenceStore::SetInt("coins", coins);
        // Taken while writes still work, so it holds the last good file that the failed write must
        // not damage.
        const std::string before = TestSupport::ReadFile(StoreFile());
        // The fault stays in force until it is cleared, so both the SetInt below and the later
        // Save run into it.
        Engine::Files::FailWritesForTests(step, error);

        TestSupport::LogCapture capture;
        PreferenceStore::SetInt("coins", coins + 1);
        // The one error names the file as well as the system's reason, and it is counted before
        // Save fails again.
        EXPECT_EQ(capture.Count(LogLevel::Error, StoreFile().string()), 1u) << capture.All();
        EXPECT_EQ(capture.Count(LogLevel::Error, std::strerror(error)), 1u) << capture.All();
        EXPECT_EQ(TestSupport::ReadFile(StoreFile()), before);
        // Memory is now ahead of the disk: in the first round it holds 11 while the file still
        // says 10.
        EXPECT_EQ(PreferenceStore::GetInt("coins"), coins + 1);
        EXPECT_FALSE(PreferenceStore::Save());

        Engine::Files::FailWritesForTests(Engine::Files::WriteStep::None, 0);
        // Once writing works, Save alone brings the pending change to disk; the value need not be
        // set again.
        EXPECT_TRUE(PreferenceStore::Save());
        // Looks for leftovers of the failed attempts as well as of the good one.
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            EXPECT_EQ(entry.path().filename(), "preferences.json") << "no temporary file is left";
        }
        PreferenceStore::Reload();
        EXPECT_EQ(PreferenceStore::GetInt("coins"), coins + 1);
        coins += 10;
    }
}

TEST_F(PreferenceStoreTest, ABadStoreFileIsReportedAndSetAside) {
    struct Case {
        const char* Content;
        const char* Problem;
    };
    // The numbers sit just outside one type at a time: 3000000000 is above the 32-bit maximum of
    // 2147483647, and 1e300 fits a double but not a float. 1e400 does not even fit a double, so
    // the parser refuses it before the store looks at its section.
    const std::vector<Case> cases = {
        {"", "is not valid JSON"},
        {"{\"ints\": {\"a\": 1}", "is not valid JSON"},
        {"[1, 2]", "does not hold a JSON object"},
        {"{\"colours\": {}}", "unknown section \"colours\""},
        {"{\"ints\": 5}", "section \"ints\" that is not an object"},
        {"{\"ints\": {\"a\": \"x\"}}", "the key 'a' in \"ints\" that is not a 32-bit integer"},
        {"{\"ints\": {\"a\": 1.5}}", "not a 32-bit integer"},
        {"{\"ints\": {\"a\": 3000000000}}", "not a 32-bit integer"},
        {"{\"ints\": {\"a\": -3000000000}}", "not a 32-bit integer"},
        {"{\"floats\": {\"a\": \"x\"}}", "the key 'a' in \"floats\" that is not a finite float"},
        {"{\"floats\": {\"a\": 1e300}}", "not a finite float"},
        {"{\"floats\": {\"a\": 1e400}}", "is not valid JSON"},
        {"{\"strings\": {\"a\": 1}}", "the key 'a' in \"strings\" that is not a string"},
        {"{\"ints\": {\"a\": 1}, \"strings\": {\"a\": \"b\"}}", "also in another section"},
        {"{\"strings\": {\"a\": \"\xff\"}}", "is not valid JSON"},
        // A key twice: the reader says where, and the file is bad as any other.
        {"{\"ints\": {\"a\": 1, \"a\": 2}}", "is not valid JSON (line 1, column 19: the key \"a\" appears twice"},
        {"{\"ints\": {\"a\": 1},\n \"ints\": {}}", "line 2, column 2: the key \"ints\" appears twice"},
        // Out of range for a double: an error of the parse other than a parse_error.
        {"{\"ints\": {\"coins\": 500}, \"floats\": {\"f\": 1e400}}", "is not valid JSON"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Content);
        // A folder for each case keeps the name ending in bad-1 free; in a shared one the second
        // case would get bad-2.
        TestSupport::TempDir caseDir;
        Engine::Platform::SetDataDirectory(caseDir.Path());
        PreferenceStore::Reload();
        const fs::path file = caseDir.Path() / "preferences.json";
        // Written after the Reload and still found, because the file is read only when GetInt
        // asks.
        caseDir.Write("preferences.json", test.Content);

        TestSupport::LogCapture capture;
        // A bad file is dropped as a whole. Several cases hold a readable "a" of 1, and yet the
        // default 9 must come back.
        EXPECT_EQ(PreferenceStore::GetInt("a", 9), 9);
        // This has to stop the test on failure, since the next line takes the first entry and
        // there must be one.
        ASSERT_EQ(capture.Count(LogLevel::Error), 1u) << capture.All();
        const std::string& message = capture.Entries().front().Message;
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(test.Problem), std::string::npos) << message;
        EXPECT_NE(message.find("preferences.json.bad-1"), std::string::npos) << message;
        // The bad content is moved and not rewritten, so the user's data can still be looked at
        // byte for byte.
        EXPECT_EQ(TestSupport::ReadFile(caseDir.Path() / "preferences.json.bad-1"), test.Content);
        EXPECT_FALSE(fs::exists(file));

        // The name is free again, so the next change starts a new file and leaves the one set
        // aside alone.
        PreferenceStore::SetInt("a", 1);
        PreferenceStore::Reload();
        EXPECT_EQ(PreferenceStore::GetInt("a", 9), 1) << "a fresh store replaces it";
        EXPECT_EQ(TestSupport::ReadFile(caseDir.Path() / "preferences.json.bad-1"), test.Content);
    }
}

TEST_F(PreferenceStoreTest, AValueNestedDeepIsSetAsideAndQuotedOnlyInPart) {
    const fs::path file = dir.Path() / "preferences.json";
    // The value is 40000 characters long, so a message below 400 cannot have quoted it in full.
    const std::string nested = std::string(20000, '[') + std::string(20000, ']');
    dir.Write("preferences.json", "{\"ints\": {\"a\": " + nested + "}}");
    PreferenceStore::Reload();
    TestSupport::LogCapture capture;
    EXPECT_EQ(PreferenceStore::GetInt("a", 9), 9);
    ASSERT_EQ(capture.Count(LogLevel::Error), 1u);
    const std::string& message = capture.Entries().front().Message;
    EXPECT_NE(message.find("nested deeper than 512 levels"), std::string::npos) << message.substr(0, 400);
    EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
    EXPECT_TRUE(fs::exists(dir.Path() / "preferences.json.bad-1"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PreferenceStoreTest, EachBadFileGetsAPlaceOfItsOwn) {
    dir.Write("preferences.json.bad-1", "older bad file");
    dir.Write("preferences.json", "not json");
    TestSupport::LogCapture capture;
    // The first use here is a write. It has to load the file before it stores anything, or the bad
    // content would be overwritten instead of set aside.
    PreferenceStore::SetInt("a", 1);
    // With bad-1 taken, the next free number is used, so an earlier bad file is not lost.
    EXPECT_EQ(TestSupport::ReadFile(dir.Path() / "preferences.json.bad-1"), "older bad file");
    EXPECT_EQ(TestSupport::ReadFile(dir.Path() / "preferences.json.bad-2"), "not json");
    EXPECT_EQ(capture.Count(LogLevel::Error, "preferences.json.bad-2"), 1u) << capture.All();
}

TEST_F(PreferenceStoreTest, AnUnreadableStoreIsReportedAndSetAside) {
    // A folder in the place of the file cannot be read as one. The folder inside it shows that the
    // whole tree is moved.
    fs::create_directories(StoreFile() / "inside");
    TestSupport::LogCapture capture;
    EXPECT_FALSE(PreferenceStore::HasKey("a"));
    EXPECT_EQ(capture.Count(LogLevel::Error, "cannot be read"), 1u) << capture.All();
    EXPECT_TRUE(fs::is_directory(dir.Path() / "preferences.json.bad-1" / "inside"));
    PreferenceStore::SetInt("a", 1);
    // Moving the folder away is what makes room for a regular file of the same name.
    EXPECT_TRUE(fs::is_regular_file(StoreFile()));
}

TEST_F(PreferenceStoreTest, ValuesTheFileCannotHoldAreRefused) {
    PreferenceStore::SetFloat("f", 1.0f);
    PreferenceStore::SetString("s", "ok");
    // The capture starts after the two good values, so it counts only what the refusals log.
    TestSupport::LogCapture capture;
    PreferenceStore::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    PreferenceStore::SetFloat("f", std::numeric_limits<float>::infinity());
    PreferenceStore::SetFloat("g", -std::numeric_limits<float>::infinity());
    PreferenceStore::SetString("s", "bad \xff byte");
    PreferenceStore::SetString("bad key \xfe", "value");
    // Two of the three float refusals concern "f" and one "g". The two texts are refused for a bad
    // value and for a bad key.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "only finite floats"), 3u) << capture.All();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "not UTF-8"), 2u) << capture.All();
    PreferenceStore::Reload();
    // A refused value leaves the earlier one in place, while "g", which had none, stays missing.
    EXPECT_EQ(PreferenceStore::GetFloat("f"), 1.0f);
    EXPECT_FALSE(PreferenceStore::HasKey("g"));
    EXPECT_EQ(PreferenceStore::GetString("s"), "ok");
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u) << capture.All();
}

// Whatever the game stores reads back as it was, and no store file it wrote is ever set aside.
TEST_F(PreferenceStoreTest, AFileTheStoreWroteAlwaysReadsBack) {
    // The text with a NUL is built with its length of 3, because a plain literal would end at the
    // NUL and the case would test only "a".
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"", "the empty key"},
        {"nul", std::string("a\0b", 3)},
        {"controls", "\x01\x1f\x7f\t\r\n\b\f"},
        {"escapes", "\\u0041 \\ \" / \\\""},
        {"unicode", "\xe2\x80\xa8 \xf0\x9f\x8d\x90 \xef\xbf\xbf \xef\xbb\xbf"},
        {"\xe6\x97\xa5\xe6\x9c\xac", "a key of two characters"},
        {"long", std::string(200000, 'x')},
    };
    for (const auto& [key, value] : texts) {
        PreferenceStore::SetString(key, value);
    }
    PreferenceStore::SetInt("ints in \"quotes\"", -7);
    PreferenceStore::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    PreferenceStore::SetFloat("huge", std::numeric_limits<float>::max());
    // From here on only the Reload and the reads are logged, so any entry would mean that the
    // store finds fault with its own file.
    TestSupport::LogCapture capture;
    PreferenceStore::Reload();
    for (const auto& [key, value] : texts) {
        // No stored value equals "missing", so a lost key shows up as a difference.
        EXPECT_EQ(PreferenceStore::GetString(key, "missing"), value) << key;
    }
    EXPECT_EQ(PreferenceStore::GetInt("ints in \"quotes\""), -7);
    EXPECT_EQ(PreferenceStore::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(PreferenceStore::GetFloat("huge"), std::numeric_limits<float>::max());
    EXPECT_TRUE(capture.Entries().empty()) << capture.All();
    EXPECT_FALSE(fs::exists(dir.Path() / "preferences.json.bad-1"));
}

// A key that is not UTF-8 cannot go into the file whatever kind its value is; storing one left it
// in memory and made every later write of the store fail.
TEST_F(PreferenceStoreTest, KeysThatAreNotUtf8AreRefusedForEveryKind) {
    PreferenceStore::SetInt("good", 1);
    TestSupport::LogCapture capture;
    PreferenceStore::SetInt("bad \xff", 2);
    PreferenceStore::SetFloat("bad \xc0\x80", 2.0f);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "not UTF-8"), 2u) << capture.All();
    // The message shows the bad byte as the four visible characters \xff, so the log itself stays
    // valid text.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "'bad \\xff'"), 1u) << "quoted escaped: " << capture.All();
    EXPECT_FALSE(PreferenceStore::HasKey("bad \xff"));
    // This write must succeed, which it could not if a refused key were still in memory.
    PreferenceStore::SetInt("later", 3);
    PreferenceStore::Reload();
    EXPECT_EQ(PreferenceStore::GetInt("later"), 3);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u) << capture.All();
}

// The store reads files up to its bound, so it never writes one past it.
TEST_F(PreferenceStoreTest, AValueThatWouldMakeTheFileTooLargeToReadIsRefused) {
    PreferenceStore::SetString("kept", "before");
    const std::string before = TestSupport::ReadFile(StoreFile());
    TestSupport::LogCapture capture;
    // The text alone is as long as the whole file may be, so with quotes, key and braces around it
    // the file would pass the bound.
    PreferenceStore::SetString("kept", std::string(PreferenceStore::MaxFileBytes, 'x'));
    PreferenceStore::SetString("new", std::string(PreferenceStore::MaxFileBytes, 'x'));
    EXPECT_EQ(capture.Count(LogLevel::Warning, "more than the 16777216 it may have"), 2u) << capture.All();
    // A refusal differs from a failed write: here memory keeps the old value too, so it still
    // agrees with the file.
    EXPECT_EQ(PreferenceStore::GetString("kept"), "before");
    EXPECT_FALSE(PreferenceStore::HasKey("new"));
    EXPECT_EQ(TestSupport::ReadFile(StoreFile()), before);

    // A file past the bound (not one of ours) is a bad file.
    dir.Write("preferences.json", "{}");
    // Growing the file fills it with zero bytes to one byte past the bound. The expected message
    // is about the size, not about the JSON.
    fs::resize_file(StoreFile(), PreferenceStore::MaxFileBytes + 1);
    PreferenceStore::Reload();
    EXPECT_FALSE(PreferenceStore::HasKey("kept"));
    EXPECT_EQ(capture.Count(LogLevel::Error, "is 16777217 bytes, more than the 16777216"), 1u) << capture.All();
    EXPECT_TRUE(fs::exists(dir.Path() / "preferences.json.bad-1"));
}

TEST_F(PreferenceStoreTest, TheDataDirectoryIsCreatedOnDemand) {
    const fs::path nested = dir.Path() / "nested" / "deeper";
    // Neither of the two folder levels exists yet, so the write has to create both.
    Engine::Platform::SetDataDirectory(nested);
    PreferenceStore::Reload();
    PreferenceStore::SetString("where", "here");
    EXPECT_TRUE(fs::is_regular_file(nested / "preferences.json"));
}

TEST_F(PreferenceStoreTest, ThreadsMayUseTheStoreAtOnce) {
    constexpr int Sets = 20;
    // Each thread writes keys of its own, so no set may be lost to the other thread, while both
    // share one store and one file.
    auto writer = [](const std::string& prefix) {
        for (int i = 0; i < Sets; ++i) {
            PreferenceStore::SetInt(prefix + std::to_string(i), i);
            (void)PreferenceStore::GetInt(prefix + "0");
        }
    };
    std::thread first(writer, "first");
    std::thread second(writer, "second");
    first.join();
    second.join();
    // The answers must come from the file. If the last write had used an older state of the store,
    // the final key of one thread would be missing.
    PreferenceStore::Reload();
    EXPECT_EQ(PreferenceStore::GetInt("first19"), 19);
    EXPECT_EQ(PreferenceStore::GetInt("second19"), 19);
}
