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
            Path = pattern;
            ::setenv("XDG_CACHE_HOME", Path.c_str(), 1);
        }
    }
    ~FreshCacheHome() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::filesystem::path Path;
};
const FreshCacheHome FreshCacheHome;

}  // namespace

const std::filesystem::path& CacheHome() { return FreshCacheHome.Path; }

LogCapture::LogCapture(bool echo) {
    Engine::Log::SetEchoToStandardError(echo);
    sink = Engine::Log::AddSink(
        [this](Engine::LogLevel level, const std::string& message) { entries.push_back({level, message}); });
}

LogCapture::~LogCapture() {
    Engine::Log::RemoveSink(sink);
    Engine::Log::SetEchoToStandardError(true);
}

std::size_t LogCapture::Count(Engine::LogLevel level, const std::string& text) const {
    std::size_t count = 0;
    for (const auto& entry : entries) {
        if (entry.Level == level && entry.Message.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

bool LogCapture::Contains(const std::string& text) const {
    for (const auto& entry : entries) {
        if (entry.Message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string LogCapture::All() const {
    std::string all;
    for (const auto& entry : entries) {
        all += std::string(Engine::Log::LevelName(entry.Level)) + ": " + entry.Message + "\n";
    }
    return all;
}

TempDir::TempDir() {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path = base / ("mb-test-" + std::to_string(device()));
        if (std::filesystem::create_directory(path)) {
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& content) const {
    const auto full = path / relative;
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
