/*
 * Collects the paths a folder watcher reports as changed and releases them as one batch once the
 * folder has been quiet for quietSeconds. Poll feeds reports into pending, TakeBatch hands the
 * paths out when SecondsUntilDue reaches zero, and PutBack queues files again and restarts the
 * wait. pending keeps the order of first report while pendingSet drops duplicates, so the two must
 * change together.
 */
#include "engine/core/WatchedFolder.h"

#include <utility>

namespace Engine {

WatchedFolder::WatchedFolder(std::unique_ptr<FolderWatcher> watcher, Clock clock, double quietSeconds)
    : watcher(std::move(watcher)), clock(std::move(clock)), quietSeconds(quietSeconds) {}

// Tests each part between slashes, so one matching folder rejects everything beneath it:
// "a/.tmp/b" stops at ".tmp". An empty part matches too, which covers an empty path, a doubled
// slash and a trailing one.
bool WatchedFolder::IsLeftover(std::string_view relativePath) {
    std::size_t start = 0;
    while (start <= relativePath.size()) {
        const std::size_t end = std::min(relativePath.find('/', start), relativePath.size());
        const std::string_view part = relativePath.substr(start, end - start);
        if (part.empty() || part.front() == '.' || part.front() == '#' || part.back() == '~' ||
            part.find("___jb_") != std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

void WatchedFolder::Add(const std::string& path) {
    if (!IsLeftover(path) && pendingSet.insert(path).second) {
        pending.push_back(path);
    }
}

void WatchedFolder::Poll() {
    if (!watcher) {
        return;
    }
    FolderWatcher::Report report = watcher->Take();
    if (report.Empty()) {
        return;
    }
    for (const std::string& path : report.Changed) {
        Add(path);
    }
    for (std::string& problem : report.Problems) {
        problems.push_back(std::move(problem));
    }
    // The test is on the raw report, so paths that Add dropped still restart the wait, while a
    // report holding just problems does not.
    if (!report.Changed.empty()) {
        lastActivity = clock();
        active = true;
    }
}

std::vector<std::string> WatchedFolder::TakeBatch() {
    if (pending.empty() || SecondsUntilDue() > 0.0) {
        return {};
    }
    std::vector<std::string> batch = std::move(pending);
    pending.clear();
    pendingSet.clear();
    active = false;
    return batch;
}

double WatchedFolder::SecondsUntilDue() const {
    if (pending.empty()) {
        // Negative means nothing is pending, which a caller must keep apart from 0, due now.
        return -1.0;
    }
    const double waited = active ? clock() - lastActivity : quietSeconds;
    // A microsecond short is due: sums of frame times rarely land on the quiet time exactly, and
    // a frame for what is left would be one more for nothing.
    const double left = quietSeconds - waited;
    return left <= 1e-6 ? 0.0 : left;
}

void WatchedFolder::PutBack(const std::vector<std::string>& files) {
    for (const std::string& path : files) {
        Add(path);
    }
    if (!pending.empty()) {
        lastActivity = clock();
        active = true;
    }
}

std::vector<std::string> WatchedFolder::TakeProblems() { return std::exchange(problems, {}); }

}  // namespace Engine
