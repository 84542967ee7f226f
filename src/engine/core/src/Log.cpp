/*
 * Turns messages into lines for standard error, for a size-bounded file and for registered sinks.
 * The level functions feed Write, which formats and writes the line under the mutex, then passes
 * the bare text to copies of the sinks once the lock is released. The settings and the open file
 * live in one state object guarded by that mutex, while the error count is a separate atomic that
 * needs no lock. Nothing goes to the file until OpenFile has succeeded, and FileLine writes there
 * alone, without echo or sinks.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <vector>

#include "engine/core/Files.h"

namespace Engine {
namespace {

struct LogState {
    std::mutex Mutex;
    std::ofstream File;
    std::string Path;
    std::size_t Cap = Log::DefaultFileCap;
    // Running byte count of File, kept so that AppendToFile can test the cap without asking the
    // file system for each line.
    std::size_t Size = 0;
    std::vector<std::pair<int, Log::Sink>> Sinks;
    int NextSinkId = 1;
    bool Echo = true;
};

LogState& State() {
    // Built on first use, so logging also works from static initializers in other files; the
    // language makes this first construction thread-safe.
    static LogState state;
    return state;
}

std::atomic<std::size_t> errorCount{0};

std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the part below one second: 1700000000123 ms gives 123, printed as
    // ".123Z".
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buffer;
}

/// Keeps the newer half of the cap (from a line start), so the log of many runs stays bounded.
/// Only that tail is read, and it replaces the file atomically.
void DropOlderHalf(const std::string& path, std::size_t cap) {
    // Opening at the end makes tellg below return the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return;
    }
    const std::streamoff size = in.tellg();
    // With a cap of 1000 and a file of 1200 bytes, keep is 500 and reading starts at byte 700.
    const std::streamoff keep = std::min<std::streamoff>(size, static_cast<std::streamoff>(cap / 2));
    std::string tail(static_cast<std::size_t>(std::max<std::streamoff>(keep, 0)), '\0');
    in.seekg(size - keep);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!in) {
        return;
    }
    in.close();
    // The cut can land inside a line, so everything through the first newline goes. A tail without
    // a newline is dropped whole, which leaves an empty file.
    const std::size_t newline = tail.find('\n');
    const std::size_t from = newline == std::string::npos ? tail.size() : newline + 1;
    (void)Files::WriteAtomically(path, std::string_view(tail).substr(from));
}

// Called with the mutex held.
void AppendToFile(LogState& state, const std::string& line) {
    if (!state.File.is_open()) {
        return;
    }
    // Tested before writing: with a cap of 1000 and Size 990, a 10-byte line still fits, while a
    // 20-byte line trims the file first.
    if (state.Size + line.size() > state.Cap) {
        // The stream must be closed before the file is replaced, or it would go on writing to the
        // old file instead of the new one at the path.
        state.File.close();
        DropOlderHalf(state.Path, state.Cap);
        state.File.clear();
        state.File.open(state.Path, std::ios::app | std::ios::binary);
        std::error_code error;
        const auto size = std::filesystem::file_size(state.Path, error);
        state.Size = error ? 0 : static_cast<std::size_t>(size);
        if (!state.File.is_open()) {
            return;
        }
    }
    state.File << line << std::flush;
    state.Size += line.size();
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    if (level == LogLevel::Error) {
        ++errorCount;
    }
    std::string text(message);
    std::vector<Sink> sinks;
    {
        // One lock spans the echo and the file, so lines from several threads neither mix nor
        // appear in a different order in the two.
        std::lock_guard lock(State().Mutex);
        const std::string line = std::string("[") + LevelName(level) + "] " + text + "\n";
        if (State().Echo) {
            std::cerr << line << std::flush;
        }
        AppendToFile(State(), Timestamp() + line);
        for (auto& entry : State().Sinks) {
            sinks.push_back(entry.second);
        }
    }
    // Sinks run outside the lock so that a sink may itself log or add sinks.
    for (auto& sink : sinks) {
        sink(level, text);
    }
}

std::size_t Log::ErrorCount() { return errorCount.load(); }
void Log::ResetErrorCount() { errorCount = 0; }

bool Log::OpenFile(const std::string& path, std::size_t capBytes) {
    {
        std::lock_guard lock(State().Mutex);
        LogState& state = State();
        // Closing a stream that is not open sets its fail bit, hence the clear that follows.
        state.File.close();
        state.File.clear();
        state.Path = path;
        state.Cap = capBytes;
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (!error && size >= capBytes) {
            DropOlderHalf(path, capBytes);
        }
        state.File.open(path, std::ios::app | std::ios::binary);
        const auto opened = std::filesystem::file_size(path, error);
        state.Size = error ? 0 : static_cast<std::size_t>(opened);
        if (state.File.is_open()) {
            return true;
        }
    }
    // Warning takes the same non-recursive mutex, so it has to come after the block that holds the
    // lock.
    Warning("Cannot open the log file '" + path + "'; logging to standard error only.");
    return false;
}

void Log::FileLine(std::string_view text) {
    std::lock_guard lock(State().Mutex);
    AppendToFile(State(), Timestamp() + std::string(text) + "\n");
}

void Log::CloseFile() {
    std::lock_guard lock(State().Mutex);
    State().File.close();
}

void Log::SetEchoToStandardError(bool echo) {
    std::lock_guard lock(State().Mutex);
    State().Echo = echo;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().Mutex);
    // Ids are not reused, so removing an old id cannot hit a newer sink.
    const int id = State().NextSinkId++;
    State().Sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().Mutex);
    auto& sinks = State().Sinks;
    // An unknown id changes nothing. A Write that has already copied the list may still call the
    // removed sink once.
    std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace Engine
