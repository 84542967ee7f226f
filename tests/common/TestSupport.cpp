#include "common/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace TestSupport {

namespace {

// Each test program keeps the pictures it rasterizes (its own front ends', and those of the runners
// it starts, which inherit the environment) in a cache folder made fresh for it and removed at its
// end: no test reads or writes the user's ~/.cache, and none depends on a warm cache.
struct FreshCacheHome {
    FreshCacheHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mb-test-cache-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            path = pattern;
            ::setenv("XDG_CACHE_HOME", path.c_str(), 1);
        }
    }
    ~FreshCacheHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};
const FreshCacheHome freshCacheHome;

}  // namespace

const std::filesystem::path& CacheHome() { return freshCacheHome.path; }

LogCapture::LogCapture(bool echo) {
    Engine::Log::SetEchoToStandardError(echo);
    sink_ = Engine::Log::AddSink(
        [this](Engine::LogLevel level, const std::string& message) { entries_.push_back({level, message}); });
}

LogCapture::~LogCapture() {
    Engine::Log::RemoveSink(sink_);
    Engine::Log::SetEchoToStandardError(true);
}

std::size_t LogCapture::Count(Engine::LogLevel level, const std::string& text) const {
    std::size_t count = 0;
    for (const auto& entry : entries_) {
        if (entry.level == level && entry.message.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

bool LogCapture::Contains(const std::string& text) const {
    for (const auto& entry : entries_) {
        if (entry.message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string LogCapture::All() const {
    std::string all;
    for (const auto& entry : entries_) {
        all += std::string(Engine::Log::LevelName(entry.level)) + ": " + entry.message + "\n";
    }
    return all;
}

TempDir::TempDir() {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("mb-test-" + std::to_string(device()));
        if (std::filesystem::create_directory(path_)) {
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& content) const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace TestSupport
