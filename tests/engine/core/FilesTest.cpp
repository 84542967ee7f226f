// The file module: bounded reads, atomic replacement under faults and kill -9, and setting a
// file aside without ever overwriting one.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "engine/core/Files.h"

namespace {

using Engine::Files;
namespace fs = std::filesystem;

/// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a temporary folder of its own to work in.
class FilesTest : public ::testing::Test {
protected:
    // The injected fault belongs to Files as a whole and not to one test. It is switched off here,
    // which also happens when an assertion ends a test early, so that it cannot fail the writes of
    // later tests.
    void TearDown() override { Files::FailWritesForTests(Files::WriteStep::None, 0); }
    TestSupport::TempDir dir;
};

TEST_F(FilesTest, AReadIsBoundedAndEachFailureNamesTheFile) {
    const fs::path file = dir.Write("a.json", "12345");
    // A bound equal to the size is enough: 5 bytes pass with a limit of 5, while the case below
    // with a limit of 4 is refused.
    auto read = Files::Read(file, 5);
    ASSERT_TRUE(read) << read.Error().what();
    EXPECT_EQ(*read, "12345");
    // An empty file is a successful read of no bytes, even when the bound is 0.
    EXPECT_EQ(*Files::Read(dir.Write("empty", ""), 0), "");

    fs::create_directories(dir.Path() / "folder");
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe").c_str(), 0600), 0);
    // Message holds only the part that must appear somewhere in the error. The full path at its
    // start is checked on its own in the loop.
    struct Case {
        fs::path File;
        std::uintmax_t Most;
        Files::ReadProblem Problem;
        std::string Message;
    };
    // The last path goes through a plain file as if it were a folder. That counts as unreadable
    // and not as missing, because the system gives a different error for it.
    const std::vector<Case> cases = {
        {dir.Path() / "missing", 10, Files::ReadProblem::Missing, "missing: the file does not exist"},
        {file, 4, Files::ReadProblem::TooLarge, "a.json: the file is 5 bytes, more than the 4 it may have"},
        {dir.Path() / "folder", 10, Files::ReadProblem::NotAFile, "folder: the file cannot be read: it is a folder"},
        // A pipe in a file's place is refused at once, not waited on for a writer.
        {dir.Path() / "pipe", 10, Files::ReadProblem::NotAFile,
         "pipe: the file cannot be read: it is not a regular file"},
        {file / "below", 10, Files::ReadProblem::Unreadable, "below: the file cannot be read: Not a directory"},
    };
    for (const Case& c : cases) {
        auto failed = Files::Read(c.File, c.Most);
        ASSERT_FALSE(failed) << c.File;
        EXPECT_EQ(failed.Error().Problem(), c.Problem) << c.File;
        const std::string message = failed.Error().what();
        // Searching backwards from position 0 can match only at the very start, so 0 means that
        // the message begins with the path.
        EXPECT_EQ(message.rfind(c.File.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.Message), std::string::npos) << message;
    }
    // The error carries the file's real size, 5, and not the bound it went over.
    EXPECT_EQ(Files::Read(file, 4).Error().Size(), 5u);

    // The size is known before anything is read: a sparse file far past the bound costs nothing.
    const fs::path huge = dir.Write("huge", "");
    // Stretches the empty file to 2^40 bytes without writing any data, against a bound of 2^20.
    fs::resize_file(huge, std::uintmax_t{1} << 40);
    EXPECT_EQ(Files::Read(huge, 1 << 20).Error().Problem(), Files::ReadProblem::TooLarge);
}

TEST_F(FilesTest, AnAtomicWriteReplacesTheFileKeepsItsModeAndLeavesNothingBehind) {
    const fs::path file = dir.Path() / "save.json";
    ASSERT_TRUE(Files::WriteAtomically(file, "first"));
    EXPECT_EQ(TestSupport::ReadFile(file), "first");
    // The mode is checked because a write that swaps in a temporary file could leave that file's
    // own mode behind.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));

    fs::permissions(file, fs::perms(0600));
    // What a killed write left behind is cleared; a file that only looks alike is not touched.
    dir.Write(".save.json.Ab12Cd", "half");
    // The name above ends in six characters, as mkstemp makes them, and this one in four. The next
    // has the right ending but belongs to another file, so only the first may be cleared.
    dir.Write(".save.json.keep", "not ours");
    dir.Write(".other.json.Ab12Cd", "another file's");
    ASSERT_TRUE(Files::WriteAtomically(file, std::string(100000, 'x')));
    EXPECT_EQ(TestSupport::ReadFile(file), std::string(100000, 'x'));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600)) << "a private file stays private";
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{".other.json.Ab12Cd", ".save.json.keep", "save.json"}));

    // A missing parent folder is not made on the way: the write fails, and its message names the
    // full path.
    const auto missing = Files::WriteAtomically(dir.Path() / "no" / "file.json", "x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(std::string(missing.Error().what())
                  .rfind("Cannot write '" + (dir.Path() / "no" / "file.json").string() + "': ", 0),
              0u)
        << missing.Error().what();
}

// A full disk, or any step failing, keeps the old file whole and leaves no temporary file.
TEST_F(FilesTest, AWriteThatFailsAtAnyStepKeepsTheOldFileWhole) {
    const fs::path file = dir.Path() / "progress.json";
    // Old and new text differ in both letter and length, so a partly replaced file could not pass
    // for the old one.
    const std::string old(50000, 'o');
    ASSERT_TRUE(Files::WriteAtomically(file, old));
    struct Case {
        Files::WriteStep Step;
        int Error;
        const char* Reason;
    };
    // The reasons end in the system's own words for the error number: ENOSPC gives "No space left
    // on device" and EIO gives "Input/output error".
    const std::vector<Case> cases = {
        {Files::WriteStep::Create, ENOSPC, "cannot make a temporary file in its folder: No space left on device"},
        {Files::WriteStep::Write, ENOSPC, "No space left on device"},
        {Files::WriteStep::Sync, EIO, "cannot flush it to the disk: Input/output error"},
        {Files::WriteStep::Rename, EIO, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        Files::FailWritesForTests(c.Step, c.Error);
        const auto written = Files::WriteAtomically(file, std::string(80000, 'n'));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.Error().Reason(), c.Reason);
        // The same error offers the bare reason and a full message that puts the path in front of
        // it.
        EXPECT_EQ(std::string(written.Error().what()), "Cannot write '" + file.string() + "': " + c.Reason);
        EXPECT_EQ(TestSupport::ReadFile(file), old);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"progress.json"});
    }
    // A folder that cannot be flushed after the rename: the new file is there, and the caller is told.
    Files::FailWritesForTests(Files::WriteStep::SyncFolder, EIO);
    const auto unsure = Files::WriteAtomically(file, "new");
    // An error here does not mean that nothing changed. The rename has already happened, so a
    // caller must not assume that the old content is still there.
    ASSERT_FALSE(unsure);
    EXPECT_NE(unsure.Error().Reason().find("the new file is in place"), std::string::npos) << unsure.Error().what();
    EXPECT_EQ(TestSupport::ReadFile(file), "new");
    Files::FailWritesForTests(Files::WriteStep::None, 0);
    // With the fault switched off a normal write works again, so the failed ones left nothing that
    // blocks it.
    EXPECT_TRUE(Files::WriteAtomically(file, "again"));
    EXPECT_EQ(TestSupport::ReadFile(file), "again");
}

// A process writing one of two large texts over and over, killed at random moments: the file is
// always one of them, whole, and the next write clears what the killed one left.
TEST_F(FilesTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
    const fs::path file = dir.Path() / "dump.json";
    // Texts of 2 and 3 MiB take a while to write, which gives the kill time to land in the middle.
    // Their different letters and lengths make any mixture visible.
    const std::string first(2 << 20, 'a');
    const std::string second(3 << 20, 'b');
    ASSERT_TRUE(Files::WriteAtomically(file, first));
    // The fixed seed gives the same delays on each run. Where in a write the kill lands still
    // depends on the machine's timing.
    std::mt19937 random(7);
    // Microseconds, so the child gets at most 30 ms before it is killed.
    std::uniform_int_distribution<int> moment(0, 30000);
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot run on into the parent's part of the
            // test. Only the kill ends it.
            for (int i = 0;; ++i) {
                (void)Files::WriteAtomically(file, i % 2 == 0 ? second : first);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Read only after waitpid has collected the child, when it can no longer change the file.
        const std::string left = TestSupport::ReadFile(file);
        EXPECT_TRUE(left == first || left == second) << "round " << round << ": " << left.size() << " bytes";
    }
    ASSERT_TRUE(Files::WriteAtomically(file, "done"));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"dump.json"});
}

TEST_F(FilesTest, SettingAsideTakesTheFirstFreeNumberAndNeverOverwrites) {
    const fs::path file = dir.Path() / "progress.json";
    dir.Write("progress.json.bad-1", "older");
    dir.Write("progress.json.bad-3", "oldest");
    // A dangling link holds its name as a file does.
    fs::create_symlink(dir.Path() / "nowhere", dir.Path() / "progress.json.bad-2");

    std::vector<std::string> went;
    // Numbers 1 to 3 are taken, 2 of them by the link, so the two files become 4 and 5.
    for (const char* content : {"one", "two"}) {
        dir.Write("progress.json", content);
        auto moved = Files::SetAside(file, "bad");
        ASSERT_TRUE(moved) << moved.Error().what();
        went.push_back(moved->filename().string());
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(went, (std::vector<std::string>{"progress.json.bad-4", "progress.json.bad-5"}));
    EXPECT_EQ(TestSupport::ReadFile(dir.Path() / "progress.json.bad-1"), "older");
    EXPECT_EQ(TestSupport::ReadFile(dir.Path() / "progress.json.bad-3"), "oldest");
    // An exists check would follow the dangling link and answer no, so the link itself is tested.
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "progress.json.bad-2"));
    EXPECT_EQ(TestSupport::ReadFile(dir.Path() / "progress.json.bad-4"), "one");

    // Each label counts on its own; a gap is filled; a folder is set aside too.
    dir.Write("progress.json", "replaced");
    // The numbers used for "bad" do not matter to "old", which starts at 1.
    EXPECT_EQ(Files::SetAside(file, "old")->filename(), "progress.json.old-1");
    fs::remove(dir.Path() / "progress.json.bad-1");
    // The file was just moved away, so its name is free for a folder, here with something inside
    // to show that the contents move along.
    fs::create_directories(file / "inside");
    // Number 1 was freed above and is taken again, although 2 to 5 are still in use.
    EXPECT_EQ(Files::SetAside(file, "bad")->filename(), "progress.json.bad-1");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "progress.json.bad-1" / "inside"));

    // The folder has been moved as well, so nothing is left at the path and the call reports the
    // system's error.
    const auto nothing = Files::SetAside(file, "bad");
    ASSERT_FALSE(nothing);
    EXPECT_NE(std::string(nothing.Error().what()).find("No such file or directory"), std::string::npos);
}

TEST_F(FilesTest, AnAppenderPutsEachPieceInTheFileAtOnce) {
    const fs::path file = dir.Path() / "rec.txt";
    dir.Write("rec.txt", "an older recording");
    auto created = Files::Appender::Create(file);
    ASSERT_TRUE(created) << created.Error().what();
    Files::Appender appender = std::move(created).Value();
    EXPECT_EQ(TestSupport::ReadFile(file), "") << "started empty";
    ASSERT_TRUE(appender.Append("wait 3\n"));
    // Read back through a separate open while the appender is still open, so text waiting in a
    // buffer of the process would be missing here.
    EXPECT_EQ(TestSupport::ReadFile(file), "wait 3\n") << "on disk before the close";
    ASSERT_TRUE(appender.Append("quit\n"));
    ASSERT_TRUE(appender.Close());
    EXPECT_FALSE(appender.IsOpen());
    // An append after the close fails and adds nothing, as the final content shows.
    EXPECT_FALSE(appender.Append("late\n"));
    EXPECT_EQ(TestSupport::ReadFile(file), "wait 3\nquit\n");

    // Create does not make a missing folder either. It fails, and the error names the file.
    const auto nowhere = Files::Appender::Create(dir.Path() / "no" / "rec.txt");
    ASSERT_FALSE(nowhere);
    EXPECT_NE(std::string(nowhere.Error().what()).find("rec.txt"), std::string::npos);
}

}  // namespace
