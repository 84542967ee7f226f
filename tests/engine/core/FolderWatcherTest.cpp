// The platform's folder watcher (inotify) on a real folder, and the quiet wait on top of it with a
// fake clock: what editors do to files is seen, a folder made later is watched, links are not
// followed, and a watch limit reached is said rather than silently missing changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/TestSupport.h"
#include "engine/core/FolderWatcher.h"
#include "engine/core/WatchedFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Engine::FolderWatcher;

// The stream is a temporary that dies at the end of the statement, so the file is flushed and
// closed before the function returns and a test can rename or delete it at once. A failed open
// goes unreported, so the parent folder must exist first.
void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

/// What the watcher reports until `wanted` is among the changes (or two seconds pass).
FolderWatcher::Report TakeUntil(FolderWatcher& watcher, const std::string& wanted) {
    // Gathers every report taken on the way, so a caller can also check what came before the
    // wanted path, or that something never came. On a timeout it returns what it has without
    // failing, so the caller must test for the path itself.
    FolderWatcher::Report all;
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
        FolderWatcher::Report report = watcher.Take();
        all.Changed.insert(all.Changed.end(), report.Changed.begin(), report.Changed.end());
        all.Problems.insert(all.Problems.end(), report.Problems.begin(), report.Problems.end());
        if (std::find(all.Changed.begin(), all.Changed.end(), wanted) != all.Changed.end()) {
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    return all;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

struct Watched {
    explicit Watched(const fs::path& folder) {
        // The callback holds `this`, so the struct has to stay where it was built. It may run as
        // soon as the folder is open, which is why it touches only an atomic that is initialised
        // before the constructor body.
        auto opened = FolderWatcher::Open(folder, [this] { ++Wakes; });
        // A fatal assertion cannot be used in a constructor, so a failed open leaves `Watcher`
        // null and each test asserts on it before use.
        EXPECT_TRUE(opened) << TestSupport::ErrorText(opened);
        if (opened) {
            Watcher = std::move(*opened);
        }
    }
    // Declared before `Watcher` and so destroyed after it: a wake during the watcher's destruction
    // still finds the counter.
    std::atomic<int> Wakes{0};
    std::unique_ptr<FolderWatcher> Watcher;
};

TEST(FolderWatcherThread, SeesWhatEditorsDoToFilesAndWakesTheLoop) {
    TestSupport::TempDir dir;
    fs::create_directories(dir.Path() / "data");
    WriteFile(dir.Path() / "data/a.asset.json", "{}");
    WriteFile(dir.Path() / "data/b.asset.json", "{}");
    Watched watched(dir.Path());
    ASSERT_TRUE(watched.Watcher);
    // Files that were there before the watch began are no changes. This also gives the steps below
    // an empty start.
    EXPECT_TRUE(watched.Watcher->Take().Empty());

    // Written in place.
    WriteFile(dir.Path() / "data/a.asset.json", "{\"x\": 1}");
    EXPECT_TRUE(Has(TakeUntil(*watched.Watcher, "data/a.asset.json").Changed, "data/a.asset.json"));
    // Only "more than none" is checked, because one save can raise several events.
    EXPECT_GT(watched.Wakes.load(), 0);

    // Deleted and written again.
    fs::remove(dir.Path() / "data/b.asset.json");
    WriteFile(dir.Path() / "data/b.asset.json", "{\"y\": 2}");
    FolderWatcher::Report report = TakeUntil(*watched.Watcher, "data/b.asset.json");
    // `TakeUntil` stops at the first report that has the path, so a count of 2 could only come
    // from a repeat within that one report, although the file was both removed and written.
    EXPECT_EQ(std::count(report.Changed.begin(), report.Changed.end(), "data/b.asset.json"), 1)
        << "each path once a report";

    // Written to a temporary and renamed over.
    WriteFile(dir.Path() / "data/.a.tmp", "{\"x\": 3}");
    // The target is never opened for writing here; the rename is the only event that carries its
    // name.
    fs::rename(dir.Path() / "data/.a.tmp", dir.Path() / "data/a.asset.json");
    EXPECT_TRUE(Has(TakeUntil(*watched.Watcher, "data/a.asset.json").Changed, "data/a.asset.json"));

    // A folder made later is watched, and the files already in it are reported.
    fs::create_directories(dir.Path() / "more/deeper");
    WriteFile(dir.Path() / "more/deeper/c.asset.json", "{}");
    // The result is dropped on purpose. This call uses up the report of the file's creation, so
    // that the next one has to come from the second write, through a watch on the new folder.
    TakeUntil(*watched.Watcher, "more/deeper/c.asset.json");
    WriteFile(dir.Path() / "more/deeper/c.asset.json", "{\"z\": 1}");
    EXPECT_TRUE(Has(TakeUntil(*watched.Watcher, "more/deeper/c.asset.json").Changed, "more/deeper/c.asset.json"));
}

TEST(FolderWatcherThread, FollowsNoLinkOutOfTheFolder) {
    TestSupport::TempDir dir;
    TestSupport::TempDir outside;
    WriteFile(outside.Path() / "x.asset.json", "{}");
    fs::create_directory_symlink(outside.Path(), dir.Path() / "linked");
    Watched watched(dir.Path());
    ASSERT_TRUE(watched.Watcher);
    WriteFile(outside.Path() / "x.asset.json", "{\"a\": 1}");
    // Written after the file behind the link, so it marks the end of the wait: had the link been
    // followed, the earlier change would be expected by the time this one is reported.
    WriteFile(dir.Path() / "marker.json", "{}");
    const FolderWatcher::Report report = TakeUntil(*watched.Watcher, "marker.json");
    EXPECT_FALSE(Has(report.Changed, "linked/x.asset.json"));
    EXPECT_TRUE(report.Problems.empty());
}

TEST(FolderWatcherThread, AWatchLimitReachedIsSaidAndTheRestStillWatched) {
    TestSupport::TempDir dir;
    fs::create_directories(dir.Path() / "a");
    fs::create_directories(dir.Path() / "b");
    // With no watch to give, not even the folder itself can be watched, so opening fails as a
    // whole.
    FolderWatcher::LimitWatchesForTests(0);
    auto none = FolderWatcher::Open(dir.Path(), {});
    ASSERT_FALSE(none);
    EXPECT_NE(std::string(none.Error().what()).find("fs.inotify.max_user_watches"), std::string::npos)
        << none.Error().what();

    // Three folders need a watch: the root, `a` and `b`. Two are allowed, so one goes without and
    // exactly one problem is reported.
    FolderWatcher::LimitWatchesForTests(2);
    Watched watched(dir.Path());
    // The limit belongs to the class, not to one watcher, so it is put back before the next
    // assertion can leave the test early.
    FolderWatcher::LimitWatchesForTests(-1);
    ASSERT_TRUE(watched.Watcher);
    const FolderWatcher::Report first = watched.Watcher->Take();
    ASSERT_EQ(first.Problems.size(), 1u);
    EXPECT_NE(first.Problems.front().find("fs.inotify.max_user_watches"), std::string::npos) << first.Problems.front();
    WriteFile(dir.Path() / "top.json", "{}");
    EXPECT_TRUE(Has(TakeUntil(*watched.Watcher, "top.json").Changed, "top.json"));
}

TEST(FolderWatcherThread, AFolderThatIsNoneCannotBeWatched) {
    TestSupport::TempDir dir;
    WriteFile(dir.Path() / "file", "x");
    for (const fs::path& folder : {dir.Path() / "missing", dir.Path() / "file"}) {
        auto opened = FolderWatcher::Open(folder, {});
        ASSERT_FALSE(opened) << folder;
        EXPECT_NE(std::string(opened.Error().what()).find(folder.string()), std::string::npos) << opened.Error().what();
    }
}

/// Reports what the test pushes.
class PushedWatcher final : public FolderWatcher {
public:
    explicit PushedWatcher(Report* next) : next(next) {}
    // The exchange leaves an empty report behind, so each push is handed over once. The report
    // belongs to the test and must outlive this object.
    Report Take() override { return std::exchange(*next, {}); }

private:
    Report* next;
};

TEST(WatchedFolder, HandsOverOneBatchOnceTheFolderIsQuiet) {
    FolderWatcher::Report next;
    double now = 10.0;
    Engine::WatchedFolder folder(std::make_unique<PushedWatcher>(&next), [&] { return now; });
    EXPECT_LT(folder.SecondsUntilDue(), 0.0);
    folder.Poll();
    EXPECT_TRUE(folder.TakeBatch().empty());

    // Saves every 0.1 s: the wait starts again each time; leftovers count as activity only.
    const std::vector<std::vector<std::string>> saves = {
        {"data/a.asset.json"}, {"data/.a.asset.json.swp"}, {"data/a.asset.json", "data/b.asset.json"}, {"data/a.asset.json~"}};
    // Each round polls at the save and again 0.1 s later, when nothing new has come. That second
    // poll must neither restart the wait nor release the batch.
    for (const auto& save : saves) {
        next.Changed = save;
        folder.Poll();
        now += 0.1;
        folder.Poll();
        EXPECT_TRUE(folder.TakeBatch().empty());
    }
    // The clock stands at 10.4 and the last activity was at 10.3, a leftover that restarted the
    // wait. With 0.1 s gone and 0.1 s left, the quiet time is 0.2 s.
    EXPECT_NEAR(folder.SecondsUntilDue(), 0.1, 1e-9);
    now += 0.1;
    // `a` was saved in two rounds but comes once, and the two leftover names are dropped.
    EXPECT_EQ(folder.TakeBatch(), (std::vector<std::string>{"data/a.asset.json", "data/b.asset.json"}));
    EXPECT_TRUE(folder.TakeBatch().empty());
    EXPECT_LT(folder.SecondsUntilDue(), 0.0);

    // Put back: waits the quiet time again.
    folder.PutBack({"data/a.asset.json"});
    EXPECT_TRUE(folder.TakeBatch().empty());
    now += 0.2;
    EXPECT_EQ(folder.TakeBatch(), (std::vector<std::string>{"data/a.asset.json"}));

    next.Problems = {"limit reached"};
    folder.Poll();
    // Problems skip the quiet time: the clock has not moved since the poll.
    EXPECT_EQ(folder.TakeProblems(), (std::vector<std::string>{"limit reached"}));
    EXPECT_TRUE(folder.TakeProblems().empty());
}

TEST(WatchedFolder, LeftoversOfEditorsAreNoContent) {
    // The `.git/index` row shows that the whole path counts: its file name is ordinary, and only
    // the folder is hidden.
    const struct {
        const char* Path;
        bool Leftover;
    } cases[] = {
        {"data/shell.asset.json", false},     {"data/.shell.asset.json.swp", true},
        {"data/shell.asset.json~", true},     {"data/#shell.asset.json#", true},
        {".git/index", true},                 {"data/.goutputstream-ABC", true},
        {"items/shell_0.svg", false},         {"data/shell.asset.json___jb_tmp___", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::WatchedFolder::IsLeftover(c.Path), c.Leftover) << c.Path;
    }
}

}  // namespace
