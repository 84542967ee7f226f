/*
 * Watches a folder tree through inotify and gathers changed paths and problems until someone takes
 * them. Open resolves the folder, makes the inotify and stop descriptors and passes both to the
 * watcher, whose thread then turns events into report entries and calls wake after each batch. The
 * owner calls Take, on its own thread if it likes, to empty the report. A mutex guards the report
 * and its set of seen paths; the table of watches belongs to the thread alone once that runs.
 */
#include "engine/core/FolderWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Engine {
namespace {

// A negative value means no limit. Each watcher copies it when it is built, so a later change does
// not reach watchers already open.
std::atomic<int> watchLimitForTests{-1};

// What a file's editing can look like: written in place, written to a temporary and renamed over,
// deleted and written again, replaced by a folder or a link, or changed in mode. A folder's own
// watch is gone when it is deleted (IN_IGNORED follows).
constexpr std::uint32_t WatchedEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW |
                                        IN_ONLYDIR;

// Paths are kept relative to the root, whose own name is the empty string; joining with it must
// not give a leading slash.
std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// Owns both descriptors and the thread. One inotify descriptor serves the whole tree, with one
// watch for each folder, since inotify does not look into subfolders by itself.
class InotifyFolderWatcher final : public FolderWatcher {
public:
    InotifyFolderWatcher(std::filesystem::path root, int inotify, int stop, std::function<void()> wake)
        : root(std::move(root)),
          inotify(inotify),
          stop(stop),
          wake(std::move(wake)),
          limit(watchLimitForTests.load()) {}

    // Stops the thread before closing what it reads: the write makes the stop descriptor readable,
    // which ends the endless poll, and join waits for the thread to leave. Closing first would let
    // the thread use a descriptor number that may be in use elsewhere. The wake callback must not
    // destroy the watcher, for the thread would then join itself.
    ~InotifyFolderWatcher() override {
        const std::uint64_t one = 1;
        if (::write(stop, &one, sizeof one) < 0) {
            // The thread also ends when the descriptors close; nothing else can be done here.
        }
        if (thread.joinable()) {
            thread.join();
        }
        ::close(inotify);
        ::close(stop);
    }

    /// Watches the root and its folders; false only when the root itself cannot be watched.
    bool Begin(std::string& error) {
        if (!AddTree("", error)) {
            return false;
        }
        // Started after the first walk, so the table of watches needs no lock.
        thread = std::thread([this] { Run(); });
        return true;
    }

    Report Take() override {
        std::lock_guard lock(mutex);
        Report taken;
        if (report.Empty()) {
            return taken;
        }
        std::swap(taken, report);
        // The set holds the paths listed in the report and is emptied along with it; otherwise a
        // file changed again after this call would never be listed again.
        seen.clear();
        return taken;
    }

private:
    /// Watches `relative` (a folder) and every folder below it, and reports the files found in
    /// folders that appeared after the watch began (they may have been written before their folder
    /// was watched). False with `error` when `relative` itself cannot be watched.
    bool AddTree(const std::string& relative, std::string& error, bool reportFiles = false) {
        const std::filesystem::path folder = relative.empty() ? root : root / relative;
        // Imitates the system's own limit with the same error. With a limit of 2 the root and one
        // subfolder are watched, and each further folder gives a problem.
        if (limit >= 0 && static_cast<int>(folders.size()) >= limit) {
            errno = ENOSPC;
            error = WatchError(relative, errno);
            return false;
        }
        // The watch comes before the listing. A file made in between then shows up as an event, in
        // the listing or in both, and AddChange drops the repeat; in the other order it could be
        // missed.
        const int watch = ::inotify_add_watch(inotify, folder.c_str(), WatchedEvents);
        if (watch < 0) {
            error = WatchError(relative, errno);
            return false;
        }
        // inotify gives the same number for a folder it already watches, so adding a folder again
        // just renews its path.
        folders[watch] = relative;
        std::error_code listError;
        for (auto it = std::filesystem::directory_iterator(folder, listError);
             !listError && it != std::filesystem::directory_iterator(); it.increment(listError)) {
            const std::string child = Join(relative, it->path().filename().string());
            std::error_code kindError;
            // Links are not followed: a linked folder may lie outside the resources folder.
            if (it->is_directory(kindError) && !it->is_symlink(kindError)) {
                std::string childError;
                if (!AddTree(child, childError, reportFiles)) {
                    // A subfolder that cannot be watched becomes a problem in the report while its
                    // siblings are still tried, so only the folder named in the call can make the
                    // call fail.
                    AddProblem(childError);
                }
            } else if (reportFiles) {
                AddChange(child);
            }
        }
        return true;
    }

    std::string WatchError(const std::string& relative, int code) const {
        const std::string where = "'" + (relative.empty() ? root : root / relative).string() + "'";
        if (code == ENOSPC) {
            return "The system's limit of folder watches (fs.inotify.max_user_watches) is reached: changes in " +
                   where + " and below are not seen; raise the limit (sysctl fs.inotify.max_user_watches=N) " +
                   "or watch a smaller folder";
        }
        return "Changes in " + where + " are not seen: " + std::strerror(code);
    }

    // The thread's loop. It sleeps until there are events or a stop, handles a whole buffer of
    // events and wakes the owner once for the lot. It ends on a stop request or on an error it
    // cannot retry, and in the second case leaves a problem in the report.
    void Run() {
        alignas(inotify_event) char buffer[16 * 1024];
        pollfd waits[2] = {{inotify, POLLIN, 0}, {stop, POLLIN, 0}};
        for (;;) {
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                AddProblem(std::string("The watch of '") + root.string() + "' stopped: " + std::strerror(errno));
                Wake();
                return;
            }
            // Looked at before the events, so a busy folder cannot delay the shutdown.
            if (waits[1].revents != 0) {
                return;
            }
            const ssize_t count = ::read(inotify, buffer, sizeof buffer);
            if (count <= 0) {
                // The descriptor does not block, so a read may find nothing; that and an
                // interruption just lead back to poll.
                if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
                    continue;
                }
                AddProblem("The watch of '" + root.string() + "' stopped: " +
                           (count < 0 ? std::strerror(errno) : "the platform closed it"));
                Wake();
                return;
            }
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                Handle(*event);
                // Events vary in size: the name follows the fixed part, and len counts it with its
                // padding. A 16-byte header with a len of 16 puts the next event 32 bytes on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            Wake();
        }
    }

    void Handle(const inotify_event& event) {
        // An overflow event belongs to no watch, so it has to be handled before the lookup by
        // watch number.
        if (event.mask & IN_Q_OVERFLOW) {
            AddProblem("Too many changes in '" + root.string() +
                       "' at once: the platform dropped some, so a changed file may go unseen; save it again");
            return;
        }
        const auto folder = folders.find(event.wd);
        // Events still queued for a folder that Forget removed end here, as does the IN_IGNORED
        // that its removal causes.
        if (folder == folders.end()) {
            return;
        }
        if (event.mask & IN_IGNORED) {
            folders.erase(folder);
            return;
        }
        const std::string at = folder->second;
        // Only the root reports its own loss, since no watched parent does so for it.
        if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) && at.empty()) {
            AddProblem("The resources folder '" + root.string() +
                       "' was moved or deleted: its changes are no longer seen");
            return;
        }
        if (event.len == 0) {
            return;  // about the watched folder itself: its parent reports it by name
        }
        const std::string path = Join(at, event.name);
        AddChange(path);
        if (!(event.mask & IN_ISDIR)) {
            return;
        }
        // A folder renamed inside the tree leaves under its old name and then arrives under the
        // new one. Dropping the old watches here lets the arrival add them again with the new
        // paths; kept, they would report changes under the old name.
        if (event.mask & (IN_MOVED_FROM | IN_DELETE)) {
            Forget(path);
        } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            std::string error;
            // Files may have been written into the new folder before its watch existed, so those
            // found now are reported as changed.
            if (!AddTree(path, error, true)) {
                AddProblem(error);
            }
        }
    }

    /// Stops watching a folder that left (moved out or away) and everything below it.
    void Forget(const std::string& relative) {
        // The slash keeps neighbours apart: forgetting "art" drops "art/icons" but leaves
        // "artwork" alone.
        const std::string below = relative + "/";
        for (auto it = folders.begin(); it != folders.end();) {
            if (it->second == relative || it->second.rfind(below, 0) == 0) {
                ::inotify_rm_watch(inotify, it->first);
                it = folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    void AddChange(const std::string& path) {
        std::lock_guard lock(mutex);
        // An editor's save can cause several events for one file; the path is listed once until
        // the next Take.
        if (seen.insert(path).second) {
            report.Changed.push_back(path);
        }
    }

    void AddProblem(const std::string& problem) {
        std::lock_guard lock(mutex);
        report.Problems.push_back(problem);
    }

    // Runs on the watcher's thread with the mutex free, so the callback may call Take itself.
    void Wake() {
        if (wake) {
            wake();
        }
    }

    // The fixed members are set before the thread starts and never change, so both threads read
    // them without a lock.
    const std::filesystem::path root;
    const int inotify;
    const int stop;
    const std::function<void()> wake;
    const int limit;
    // Only the thread touches the watches once it runs (Begin fills them before it starts).
    std::unordered_map<int, std::string> folders;
    std::thread thread;

    std::mutex mutex;
    Report report;
    std::unordered_set<std::string> seen;
};

}  // namespace

Result<std::unique_ptr<FolderWatcher>> FolderWatcher::Open(const std::filesystem::path& folder,
                                                           std::function<void()> wake) {
    using Outcome = Result<std::unique_ptr<FolderWatcher>>;
    std::error_code error;
    // Resolved once, so a link given as the folder works although watches refuse links, and a
    // later change of the working directory does not matter.
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error || !std::filesystem::is_directory(root, error)) {
        return Outcome::Failure("Cannot watch '" + folder.string() + "': " +
                                (error ? error.message() : std::string("not a folder")));
    }
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0) {
        const std::string why = errno == EMFILE ? "the system's limit of watchers (fs.inotify.max_user_instances) is reached"
                                                : std::strerror(errno);
        return Outcome::Failure("Cannot watch '" + folder.string() + "': " + why);
    }
    const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0) {
        const std::string why = std::strerror(errno);
        ::close(inotify);
        return Outcome::Failure("Cannot watch '" + folder.string() + "': " + why);
    }
    // From here the watcher owns both descriptors, so the failure below needs no close calls:
    // destroying the watcher closes them.
    auto watcher = std::make_unique<InotifyFolderWatcher>(root, inotify, stop, std::move(wake));
    std::string why;
    if (!watcher->Begin(why)) {
        return Outcome::Failure(why);
    }
    return Outcome(std::unique_ptr<FolderWatcher>(std::move(watcher)));
}

void FolderWatcher::LimitWatchesForTests(int most) { watchLimitForTests.store(most); }

}  // namespace Engine
