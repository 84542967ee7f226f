// The picture cache on its own: entries written and read back, and everything a folder on a
// player's disk may hold instead (stale, cut short, foreign entries, links) or be (not a folder,
// another user's, full).

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/frontend/PictureCache.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Engine::PictureCache;

/// Sets an environment variable for the scope, restoring it after.
class ScopedVariable {
public:
    // No value means that the variable is unset for the scope. The name is kept as a pointer and
    // read again in the destructor, so it must outlive the object, as a string literal does.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name(name) {
        if (const char* old = std::getenv(name)) {
            // The old value is copied into a string because the pointer from getenv may become
            // invalid once setenv changes the variable.
            this->old = old;
        }
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old ? ::setenv(name, old->c_str(), 1) : ::unsetenv(name); }

private:
    const char* name;
    std::optional<std::string> old;
};

TEST(PictureCacheFolder, IsUnderXdgCacheHomeElseUnderHomesCacheAndARelativeValueIsIgnored) {
    struct Case {
        std::optional<std::string> Xdg;
        std::optional<std::string> Home;
        fs::path Expected;
    };
    // Of the values for XDG_CACHE_HOME only the absolute one is used; every other case with a home
    // falls back to .cache below it.
    const Case cases[] = {
        {"/x/cache", "/home/p", "/x/cache/merge-board"},
        {"relative/cache", "/home/p", "/home/p/.cache/merge-board"},
        {"", "/home/p", "/home/p/.cache/merge-board"},
        {std::nullopt, "/home/p", "/home/p/.cache/merge-board"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Both variables are restored at the end of each round, in reverse order, so no case sees
        // the values of the one before.
        ScopedVariable xdg("XDG_CACHE_HOME", c.Xdg);
        ScopedVariable home("HOME", c.Home);
        EXPECT_EQ(PictureCache::DefaultFolder(), c.Expected) << c.Xdg.value_or("(unset)");
    }
}

// The helpers share one folder on disk but build a new PictureCache for each call. A hit therefore
// proves that the picture came from the disk and not from the memory of the object that wrote it.
class PictureCacheTest : public ::testing::Test {
protected:
    static constexpr int Width = 4;
    static constexpr int Height = 2;

    // The path is the same for every key made here, so two keys differ only by content or size.
    PictureCache::Key KeyOf(const std::string& content, int width = Width, int height = Height) const {
        return PictureCache::KeyFor("/content/items/gem_0.svg", content.data(), content.size(), width, height);
    }
    // Makes 4 * 2 * 4 = 32 bytes, byte i being seed + 7 * i modulo 256. Pixels(1) runs 1, 8, 15 up
    // to 218, and another seed used here changes every byte, so a mix-up of two pictures cannot go
    // unseen.
    static std::vector<std::uint8_t> Pixels(std::uint8_t seed) {
        std::vector<std::uint8_t> pixels(Width * Height * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = static_cast<std::uint8_t>(seed + i * 7);
        }
        return pixels;
    }
    /// Reads the key through a fresh cache (a later run), into a buffer of the right size.
    bool ReadBack(const PictureCache::Key& key, std::vector<std::uint8_t>* into = nullptr,
                  const std::string& version = "v1") const {
        PictureCache cache(folder, version);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(key.Width * key.Height * 4));
        // Read is given a bare pointer and no length, so the buffer must already hold Width *
        // Height * 4 bytes for this key.
        const bool hit = cache.Read(key, pixels.data());
        if (into) {
            *into = pixels;
        }
        return hit;
    }
    bool Store(const PictureCache::Key& key, const std::vector<std::uint8_t>& pixels,
               const std::string& version = "v1") const {
        PictureCache cache(folder, version);
        return cache.Write(key, pixels.data());
    }
    // Counts only warnings that name this folder, which leaves out anything else that was logged.
    std::size_t Warnings(const TestSupport::LogCapture& log) const {
        return log.Count(LogLevel::Warning, "Picture cache '" + folder.string() + "'");
    }
    static std::string Bytes(const fs::path& file) { return TestSupport::ReadFile(file); }
    static void Overwrite(const fs::path& file, const std::string& bytes) {
        // The stream is a temporary, so the bytes are flushed and the file closed by the end of
        // this statement.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    TestSupport::TempDir dir;
    // Has to be declared after dir, from which it is initialised. The fixture does not create it,
    // so a test begins without any cache folder.
    const fs::path folder = dir.Path() / "cache" / "merge-board";
};

TEST_F(PictureCacheTest, APictureStoredColdIsReadBackWarmInAPrivateFolder) {
    TestSupport::LogCapture log;
    const auto key = KeyOf("<svg/>");
    EXPECT_FALSE(ReadBack(key)) << "cold";
    ASSERT_TRUE(Store(key, Pixels(1)));
    std::vector<std::uint8_t> read;
    ASSERT_TRUE(ReadBack(key, &read)) << "warm";
    EXPECT_EQ(read, Pixels(1));
    // An entry is the header followed by the raw size of the pixels, here 32 bytes, with no
    // compression or padding.
    EXPECT_EQ(Bytes(PictureCache(folder, "v1").EntryFile(key)).size(), PictureCache::HeaderBytes + read.size());
    // Owner rights only (0700), so other users of the machine can neither read nor plant entries.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // Nothing but the entry is left: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << log.All();
}

TEST_F(PictureCacheTest, AStaleEntryIsAMissWithoutAWarningAndIsReplaced) {
    struct Case {
        const char* Name;
        PictureCache::Key Key;
        std::string Version;
        bool SameEntry;  // whether it takes the old entry's place (content and version do)
    };
    // The picture's path and size decide which file an entry goes to, while content and version
    // are checked inside it. New content or a new version thus overwrites the old file, whereas 2
    // x 4 instead of 4 x 2 gets a file of its own.
    const Case cases[] = {
        {"the picture changed", KeyOf("<svg></svg>"), "v1", true},
        {"drawn at another size", KeyOf("<svg/>", Height, Width), "v1", false},
        {"another version of the program", KeyOf("<svg/>"), "v2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(folder);
        TestSupport::LogCapture log;
        const auto old = KeyOf("<svg/>");
        ASSERT_TRUE(Store(old, Pixels(1)));
        EXPECT_FALSE(ReadBack(c.Key, nullptr, c.Version));
        ASSERT_TRUE(Store(c.Key, Pixels(2), c.Version));
        std::vector<std::uint8_t> read;
        EXPECT_TRUE(ReadBack(c.Key, &read, c.Version));
        EXPECT_EQ(read, Pixels(2));
        // The old key is read with version v1. After the v2 case the file holds a v2 entry, so
        // this must miss; after the other size the v1 entry must still hit.
        EXPECT_EQ(ReadBack(old), !c.SameEntry) << "the old entry is replaced, not kept beside";
        EXPECT_EQ(Warnings(log), 0u) << log.All();
    }
}

TEST_F(PictureCacheTest, ACutShortOrForeignEntryIsAMissWithOneWarningAndIsRewritten) {
    const auto key = KeyOf("<svg/>");
    const fs::path outside = dir.Path() / "outside.pic";
    struct Case {
        const char* Name;
        std::function<void(const fs::path& entry)> Damage;
        const char* Says;
    };
    // Each case damages a valid entry in one way and names the words that the warning must
    // contain. The pipe is the delicate one: an ordinary open for reading would block until a
    // writer appears, so the kind of file has to be found out without waiting.
    const Case cases[] = {
        {"cut short", [](const fs::path& e) { fs::resize_file(e, fs::file_size(e) - 1); }, "cut short"},
        {"cut in its header", [](const fs::path& e) { fs::resize_file(e, 10); }, "cut short"},
        {"too long", [](const fs::path& e) { std::ofstream(e, std::ios::binary | std::ios::app) << "x"; }, "too long"},
        {"garbage", [](const fs::path& e) { Overwrite(e, std::string(fs::file_size(e), 'x')); }, "not a picture entry"},
        {"wrong magic",
         [](const fs::path& e) {
             std::string bytes = Bytes(e);
             bytes[1] = 'X';
             Overwrite(e, bytes);
         },
         "not a picture entry"},
        {"damaged pixels",
         [](const fs::path& e) {
             std::string bytes = Bytes(e);
             // Flips one bit in the last byte. The length stays right, so the damage can only be
             // noticed by checking the content.
             bytes.back() = static_cast<char>(bytes.back() ^ 1);
             Overwrite(e, bytes);
         },
         "damaged"},
        {"another size's entry under its name",
         [&](const fs::path& e) {
             // 2 x 4 and 4 x 2 both take 32 bytes, so the length gives nothing away and the size
             // recorded in the entry must be compared with the key.
             const auto other = KeyOf("<svg/>", Height, Width);  // as many pixels
             ASSERT_TRUE(Store(other, Pixels(3)));
             fs::rename(PictureCache(folder, "v1").EntryFile(other), e);
         },
         "of another size"},
        {"a link out of the folder",
         [&](const fs::path& e) {
             fs::rename(e, outside);  // a valid entry, but outside the folder
             fs::create_symlink(outside, e);
         },
         "is a link"},
        {"a pipe", [](const fs::path& e) { fs::remove(e), ::mkfifo(e.c_str(), 0600); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(folder);
        fs::remove(outside);
        ASSERT_TRUE(Store(key, Pixels(1)));
        const fs::path entry = PictureCache(folder, "v1").EntryFile(key);
        c.Damage(entry);
        // Read after the damage was done. The outside file exists only in the link case, so for
        // the others this stays empty and the comparison further down is skipped.
        const std::string outsideBefore = fs::exists(outside) ? Bytes(outside) : "";

        TestSupport::LogCapture log;
        // One cache object serves both reads, because "reported once" is something the object
        // remembers. The log starts after the damage, so it holds only what this cache says.
        PictureCache cache(folder, "v1");
        std::vector<std::uint8_t> pixels(Width * Height * 4);
        EXPECT_FALSE(cache.Read(key, pixels.data()));
        EXPECT_FALSE(cache.Read(key, pixels.data())) << "still a miss, and not reported again";
        EXPECT_EQ(Warnings(log), 1u) << log.All();
        EXPECT_TRUE(log.Contains(c.Says)) << log.All();

        // The cache that reported the bad entry must still be able to write: one spoilt file does
        // not rule out the folder.
        ASSERT_TRUE(cache.Write(key, Pixels(2).data()));
        std::vector<std::uint8_t> read;
        EXPECT_TRUE(ReadBack(key, &read)) << "rewritten";
        EXPECT_EQ(read, Pixels(2));
        // symlink_status looks at the entry itself and does not follow a link, so this proves that
        // the link was replaced by a real file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
        if (!outsideBefore.empty()) {
            EXPECT_EQ(Bytes(outside), outsideBefore) << "nothing outside the folder is written";
        }
        EXPECT_EQ(Warnings(log), 1u) << log.All();
    }
}

TEST_F(PictureCacheTest, AFolderThatCannotBeUsedIsReportedOnceAndKeepsNothing) {
    const auto key = KeyOf("<svg/>");
    const fs::path elsewhere = dir.Path() / "elsewhere";
    struct Case {
        const char* Name;
        std::function<bool()> Make;  // false: cannot be set up here
        const char* Says;
    };
    const Case cases[] = {
        {"a file where the folder should be",
         [&] {
             fs::create_directories(folder.parent_path());
             Overwrite(folder, "not a folder");
             return true;
         },
         "not a folder"},
        {"a file where the cache home should be",
         [&] {
             Overwrite(folder.parent_path(), "not a folder");
             return true;
         },
         "cannot make the folder"},
        {"a link to another folder",
         [&] {
             fs::create_directories(elsewhere);
             fs::create_directories(folder.parent_path());
             fs::create_directory_symlink(elsewhere, folder);
             return true;
         },
         "not a folder"},
        {"another user's folder",
         [&] {
             fs::create_directories(folder);
             return ::chown(folder.c_str(), 65534, 65534) == 0;  // only root may give it away
         },
         "another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // remove_all deletes a link without following it, so the folder that the link case points
        // to has to be cleared separately.
        fs::remove_all(dir.Path() / "cache");
        fs::remove_all(elsewhere);
        if (!c.Make()) {
            // Without root rights chown fails, and the case about another user's folder is passed
            // over without a failure.
            continue;
        }
        TestSupport::LogCapture log;
        PictureCache cache(folder, "v1");
        std::vector<std::uint8_t> pixels(Width * Height * 4);
        // One read, two writes and the question whether the folder is usable all meet the same
        // fault, yet together they may log a single warning.
        EXPECT_FALSE(cache.Read(key, pixels.data()));
        EXPECT_FALSE(cache.Write(key, Pixels(1).data()));
        EXPECT_FALSE(cache.Write(key, Pixels(1).data()));
        EXPECT_FALSE(cache.Usable());
        EXPECT_EQ(Warnings(log), 1u) << log.All();
        EXPECT_TRUE(log.Contains(c.Says)) << log.All();
        EXPECT_FALSE(fs::exists(elsewhere) && !fs::is_empty(elsewhere)) << "nothing written through the link";
    }
}

TEST_F(PictureCacheTest, AFullDiskFailsTheWriteOnceAndLeavesNoTemporaryFile) {
    // A file size limit makes the write fail part way, as a full disk does.
    const auto key = PictureCache::KeyFor("/content/ui/background.svg", "b", 1, 64, 64);
    // 64 * 64 * 4 = 16384 bytes of pixels, far above the limit of 1000 set below, so the write
    // must break off midway.
    std::vector<std::uint8_t> pixels(64 * 64 * 4, 7);
    TestSupport::LogCapture log;
    PictureCache cache(folder, "v1");
    // Asked before the limit is lowered, so that a later failure belongs to the write and not to
    // the folder.
    ASSERT_TRUE(cache.Usable());
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write call returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool written = cache.Write(key, pixels.data());
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler are back in place before the first EXPECT, since the limit holds for the
    // whole process, test output included.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // The limit is gone by now, so this write fails only because the cache remembers the earlier
    // failure.
    EXPECT_FALSE(cache.Write(key, pixels.data())) << "no more writes this run";
    EXPECT_EQ(Warnings(log), 1u) << log.All();
    EXPECT_TRUE(fs::is_empty(folder)) << "the temporary file is removed";
    EXPECT_TRUE(ReadBack(key) == false);
}

TEST_F(PictureCacheTest, TemporaryFilesOfKilledRunsAreRemovedOnlyWhenTheirRunIsGone) {
    // The child ends at once, by _exit so that it runs none of the parent's cleanup. Waiting for
    // it also removes its zombie, which would still count as an existing process, and leaves a
    // process number whose run is over.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    fs::create_directories(folder);
    // The number after "tmp-" is the process that wrote the file: child 4321 gives
    // ".a.pic.tmp-4321-1".
    const fs::path gone = folder / (".a.pic.tmp-" + std::to_string(child) + "-1");
    const fs::path running = folder / (".b.pic.tmp-" + std::to_string(::getpid()) + "-1");
    Overwrite(gone, "half");
    Overwrite(running, "half");
    // An ordinary store has to set off the cleaning; no separate call asks for it.
    ASSERT_TRUE(Store(KeyOf("<svg/>"), Pixels(1)));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(running));
}

}  // namespace
