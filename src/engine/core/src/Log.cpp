#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <vector>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSinkId = 1;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

std::atomic<std::size_t> errorCount{0};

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
        std::lock_guard lock(State().mutex);
        const std::string line = std::string("[") + LevelName(level) + "] " + text + "\n";
        if (State().echo) {
            std::cerr << line << std::flush;
        }
        if (State().file.is_open()) {
            State().file << line << std::flush;
        }
        for (auto& entry : State().sinks) {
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

bool Log::OpenFile(const std::string& path) {
    {
        std::lock_guard lock(State().mutex);
        State().file.close();
        State().file.clear();
        State().file.open(path, std::ios::app);
        if (State().file.is_open()) {
            return true;
        }
    }
    Warning("Cannot open the log file '" + path + "'; logging to standard error only.");
    return false;
}

void Log::CloseFile() {
    std::lock_guard lock(State().mutex);
    State().file.close();
}

void Log::SetEchoToStandardError(bool echo) {
    std::lock_guard lock(State().mutex);
    State().echo = echo;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    const int id = State().nextSinkId++;
    State().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace Engine
