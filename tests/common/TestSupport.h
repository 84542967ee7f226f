#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace TestSupport {

/// The message of a failed result, empty for one that holds its value: for assertion output.
template <class R>
std::string ErrorText(const R& result) {
    return result.Ok() ? std::string() : std::string(result.Error().what());
}

/// Captures the engine log while alive and keeps expected errors off standard error.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Entry {
        Engine::LogLevel Level;
        std::string Message;
    };
    const std::vector<Entry>& Entries() const { return entries; }
    /// Messages at this level that contain `text`.
    std::size_t Count(Engine::LogLevel level, const std::string& text = "") const;
    bool Contains(const std::string& text) const;
    std::string All() const;

private:
    std::vector<Entry> entries;
    int sink;
};

/// A fresh directory under the system's temporary folder, removed with its content at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }
    /// Writes a file (creating folders) and returns its full path.
    std::filesystem::path Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path;
};

std::string ReadFile(const std::filesystem::path& path);

/// The XDG_CACHE_HOME every test program gets (a fresh temporary folder, set at its start).
const std::filesystem::path& CacheHome();

}  // namespace TestSupport
