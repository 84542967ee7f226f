#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/FolderWatcher.h"

namespace Engine {

/// A folder's changes gathered until the folder has been quiet for a while, then handed over as
/// one batch: an editor's save (a temporary file renamed over the file, or the file deleted and
/// written again) and a burst of saves are one batch, read once.
///
/// Every change under the folder counts as activity and starts the quiet wait again, also the
/// changes of files that are no content: hidden files (an editor's temporaries and swap files,
/// an atomic writer's .NAME.XXXXXX), backups (NAME~), autosaves (#NAME#). Those are left out of
/// the batch. Main thread; the watcher may report from any thread.
class WatchedFolder {
public:
    /// Seconds, from any steady clock (the runner's, or a test's fake one).
    using Clock = std::function<double()>;
    /// How long the folder must stay quiet before a batch is handed over.
    static constexpr double QuietSeconds = 0.2;

    WatchedFolder(std::unique_ptr<FolderWatcher> watcher, Clock clock, double quietSeconds = QuietSeconds);

    /// Takes what the watcher reported (each frame). Takes no memory when nothing was reported.
    void Poll();
    /// The files changed since the last batch, in the order first seen, once the folder has been
    /// quiet for the quiet time; nothing before that (or when nothing changed).
    std::vector<std::string> TakeBatch();
    /// Seconds until the waiting batch is due (0 once it is), or a negative number while nothing
    /// waits.
    double SecondsUntilDue() const;
    /// Puts files back to wait for the next batch (a batch that could not be read now), with the
    /// quiet wait started again.
    void PutBack(const std::vector<std::string>& files);
    /// What the watcher said may go unseen, since the last call.
    std::vector<std::string> TakeProblems();

    /// Whether a changed path is an editor's or a writer's leftover rather than content.
    static bool IsLeftover(std::string_view relativePath);

private:
    void Add(const std::string& path);

    std::unique_ptr<FolderWatcher> watcher;
    Clock clock;
    double quietSeconds;
    double lastActivity = 0.0;
    bool active = false;
    std::vector<std::string> pending;
    std::unordered_set<std::string> pendingSet;
    std::vector<std::string> problems;
};

}  // namespace Engine
