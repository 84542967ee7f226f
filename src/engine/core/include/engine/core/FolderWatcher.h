#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace Engine {

/// Changes under a folder as the platform reports them: on Linux through inotify, one watch for
/// the folder and one for each folder below it (folders made later are watched as they appear;
/// links are not followed, so nothing outside the folder is watched). The platform reports on a
/// thread of its own; Take hands over what it reported since the last call.
class FolderWatcher {
public:
    /// What the platform reported since the last Take.
    struct Report {
        /// Paths relative to the folder ('/' between parts) of the files and folders that were
        /// made, written, moved in or out, deleted or changed in kind, each once, in the order
        /// first seen. A folder that appears brings every file already in it.
        std::vector<std::string> Changed;
        /// Why changes may go unseen (the system's watch limit reached, the platform's queue run
        /// over, the folder itself moved or deleted): sentences naming the folder.
        std::vector<std::string> Problems;

        bool Empty() const { return Changed.empty() && Problems.empty(); }
    };

    virtual ~FolderWatcher() = default;

    /// What was reported since the last call. Thread-safe; takes no memory when nothing was.
    virtual Report Take() = 0;

    /// Watches `folder` and everything below it. `wake` runs on the watcher's thread each time a
    /// report arrives (the main loop's wake: World::WakeMainThread). The error names the folder
    /// and says why it cannot be watched; a folder partly watched (the watch limit reached on the
    /// way down) opens, and its first report says what is not seen.
    static Result<std::unique_ptr<FolderWatcher>> Open(const std::filesystem::path& folder, std::function<void()> wake);

    /// For tests: the most watches a watcher opened from now on may hold, as if the system's
    /// limit (fs.inotify.max_user_watches) were that low; a negative number lifts the limit.
    static void LimitWatchesForTests(int most);
};

}  // namespace Engine
